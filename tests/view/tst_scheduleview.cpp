/*
 * Runs a shown ScheduleView against a small week and checks selection, menus, commands and
 * painting. init() creates two lectures and one course; the view reaches them through a callback
 * and reads settings_ through a pointer, so a test edits either directly. Input goes to the grid,
 * which selects a lecture and may open a menu; the choice is posted to commandSink or, without
 * one, run by the view. For painting, FreshPicture() repeats the path from databases over blocks
 * and layout to pixels, and the widget's cached or prepared picture has to equal it after each
 * change.
 */
#include "TimetableFixture.h"
#include "common/Seams.h"
#include "res/CommandIds.h"
#include "view/ScheduleView.h"
#include "view/TimetableBlocks.h"
#include "view/TimetablePainter.h"
#include "view/TimetableWidget.h"

#include <QContextMenuEvent>
#include <QTest>

using Change = std::function<void()>;
// Lets QtTest store a std::function in a data column; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Change)

namespace {

// Monday 9-10 lies at 13..54 x 36..63 in portrait on the fixed 8-18 axis.
constexpr QPoint kOnMonday(30, 50);
// Two pixels right of Monday's column, which ends at 54, and level with its lecture: only x
// decides that nothing is hit.
constexpr QPoint kInGap(56, 50);

} // namespace

class ScheduleViewTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tapSelectsAndTapBesideClears();
    void holdOpensMenuAndPostsChoice();
    void holdOnNothingOpensNoMenu();
    void rightClickAndMenuKeyCountAsHold();
    void landscapeTapMapsBack();
    void postedCommandWithoutSinkChecksItsRule();
    void selectionNeverOutlivesItsLecture();
    void paintsTheTimetable();
    void paintFollowsEveryChange_data();
    void paintFollowsEveryChange();
    void pictureAheadIsTheWeekAtItsPaint_data();
    void pictureAheadIsTheWeekAtItsPaint();

private:
    // The week as painted from scratch, without the widget's cache.
    QImage FreshPicture() const;

    // Sits at the view's origin, so one point serves both as a position in the grid and in view_.
    QWidget *grid() const { return view_->TimetableView(); }

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ScheduleView> view_;
    AppSettings settings_;
    Lecture *monday_ = nullptr;
    Lecture *tuesday_ = nullptr;
    Course *course_ = nullptr;
    // The points the recognizer was asked about, to show when the view does not ask at all.
    QList<QPoint> holdsAsked_;
    bool holdResult_ = false;
    QList<int> posted_;
    std::optional<Seams::HoldRecognizer> hold_;
    std::optional<Seams::Popups> popups_;
};

void ScheduleViewTest::init()
{
    db_ = std::make_unique<TestDatabase>();
    course_ = db_->AddCourse(QStringLiteral("Physics"));
    // No course is named Chemistry, so this lecture has no course to open, unlike Tuesday's.
    monday_ = db_->AddLecture(Monday, 9, 10, QStringLiteral("Chemistry"));
    tuesday_ = db_->AddLecture(Tuesday, 9, 10, QStringLiteral("Physics"));
    settings_ = AppSettings();
    view_ = std::make_unique<ScheduleView>();
    view_->SetSettings(&settings_);
    // Reads db_ at each call, so a test can replace the whole database under a living view.
    view_->SetDatabaseSource([this] { return std::vector<ScheduleDatabase *>{db_.get()}; });
    view_->resize(view_->sizeHint());
    view_->show();
    QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
    view_->RefreshView();
    holdsAsked_.clear();
    posted_.clear();
    holdResult_ = false;
    hold_.emplace([this](QWidget *, QPoint p) {
        holdsAsked_ << p;
        return holdResult_;
    });
    popups_.emplace();
}

void ScheduleViewTest::cleanup()
{
    popups_.reset();
    hold_.reset();
    // The view goes before the database whose lectures it points at.
    view_.reset();
    db_.reset();
}

void ScheduleViewTest::tapSelectsAndTapBesideClears()
{
    QCOMPARE(view_->sizeHint(), QSize(240, 270));
    QCOMPARE(view_->Mode(), ScheduleView::Timetable);
    QTest::mouseClick(grid(), Qt::LeftButton, {}, kOnMonday);
    QCOMPARE(view_->SelectedLecture(), monday_);
    QCOMPARE(holdsAsked_, QList<QPoint>{kOnMonday});
    QVERIFY(!popups_->TakeLast(nullptr));
    QTest::mouseClick(grid(), Qt::LeftButton, {}, QPoint(80, 40));
    QCOMPARE(view_->SelectedLecture(), tuesday_);
    QTest::mouseClick(grid(), Qt::LeftButton, {}, kInGap);
    QCOMPARE(view_->SelectedLecture(), nullptr);
    QCOMPARE(holdsAsked_.size(), 2); // not asked beside the blocks
}

void ScheduleViewTest::holdOpensMenuAndPostsChoice()
{
    view_->commandSink = [this](int id) { posted_ << id; };
    holdResult_ = true;
    popups_->Choose(ID_COURSE_INFO);
    // The hold is decided inside the press, so the menu has come and gone before the release is
    // sent.
    QTest::mousePress(grid(), Qt::LeftButton, {}, kOnMonday);
    QCOMPARE(view_->SelectedLecture(), monday_); // selected before the menu
    PopupSeam::Tracked tracked{};
    QVERIFY(popups_->TakeLast(&tracked));
    QCOMPARE(tracked.anchor, view_->mapToGlobal(QPoint(30, 70)));
    QCOMPARE(tracked.menuItems, 8); // "Context1": six commands, two separators
    QVERIFY(posted_.isEmpty());     // posted, not run inside the handler
    QTRY_COMPARE(posted_, QList<int>{ID_COURSE_INFO});
    QTest::mouseRelease(grid(), Qt::LeftButton, {}, kOnMonday);

    // Choosing nothing posts nothing.
    popups_->Choose(0);
    QTest::mousePress(grid(), Qt::LeftButton, {}, kOnMonday);
    QVERIFY(popups_->TakeLast(nullptr));
    // Gives a wrongly posted command time to arrive before the count is checked.
    QTest::qWait(10);
    QCOMPARE(posted_.size(), 1);
    QTest::mouseRelease(grid(), Qt::LeftButton, {}, kOnMonday);
}

void ScheduleViewTest::holdOnNothingOpensNoMenu()
{
    holdResult_ = true;
    view_->TimetableView()->SelectLecture(monday_);
    // The first press clears the selection; the others must leave it empty, and none may reach the
    // hold recognizer.
    for (QPoint p : {QPoint(30, 5), QPoint(5, 50), kInGap}) { // header, time column, gap
        QTest::mousePress(grid(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(grid(), Qt::LeftButton, {}, p);
        QCOMPARE(view_->SelectedLecture(), nullptr);
    }
    QVERIFY(holdsAsked_.isEmpty());
    QVERIFY(!popups_->TakeLast(nullptr));
}

void ScheduleViewTest::rightClickAndMenuKeyCountAsHold()
{
    view_->commandSink = [this](int id) { posted_ << id; };
    popups_->Choose(ID_ITEM_INFO);
    QContextMenuEvent click(QContextMenuEvent::Mouse, kOnMonday, view_->mapToGlobal(kOnMonday));
    QCoreApplication::sendEvent(grid(), &click);
    QCOMPARE(view_->SelectedLecture(), monday_);
    PopupSeam::Tracked tracked{};
    QVERIFY(popups_->TakeLast(&tracked));
    QCOMPARE(tracked.anchor, view_->mapToGlobal(QPoint(30, 70)));
    // A right-click is already a hold, so the recognizer is not consulted.
    QVERIFY(holdsAsked_.isEmpty());

    // The key opens the menu at the selected block's centre: (13+54)/2, (36+63)/2.
    popups_->Choose(ID_ITEM_INFO);
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), view_->mapToGlobal(QPoint(0, 0)));
    QCoreApplication::sendEvent(grid(), &key);
    QVERIFY(popups_->TakeLast(&tracked));
    // Whole-number halves: 67 / 2 is 33 and 99 / 2 is 49; the 20 is the same offset as for a
    // press.
    QCOMPARE(tracked.anchor, view_->mapToGlobal(QPoint(33, 49 + 20)));
    QTRY_COMPARE(posted_, (QList<int>{ID_ITEM_INFO, ID_ITEM_INFO}));
}

void ScheduleViewTest::landscapeTapMapsBack()
{
    settings_.LeftHand = LandscapeLeft;
    view_->RefreshView();
    // Monday 9-10 is (12, 33, 58, 57) -> device x 34..58, y 208..254.
    QTest::mouseClick(grid(), Qt::LeftButton, {}, QPoint(40, 230));
    // Device y is 266 - x and device x is y + 1, so the tap maps back to (36, 39), inside the
    // block.
    QCOMPARE(view_->SelectedLecture(), monday_);
    QTest::mouseClick(grid(), Qt::LeftButton, {}, QPoint(40, 50)); // y -> x 216: Friday, empty
    QCOMPARE(view_->SelectedLecture(), nullptr);
}

void ScheduleViewTest::postedCommandWithoutSinkChecksItsRule()
{
    QList<QPair<int, ScheduleItem *>> opened;
    // With commandSink unset the view runs posted commands itself and reaches the editor through
    // this hook.
    view_->showItemEditor = [&](int kind, ScheduleItem *item) { opened.append({kind, item}); };
    QVERIFY(view_->HandlesCommand(ID_ITEM_INFO));
    QVERIFY(view_->HandlesCommand(ID_COURSE_INFO));
    QVERIFY(view_->HandlesCommand(ID_VIEW_TIMETABLE));
    QVERIFY(view_->HandlesCommand(ID_DELETE));
    QVERIFY(!view_->HandlesCommand(ID_FILE_NEW)); // the application's
    QVERIFY(view_->IsCommandChecked(ID_VIEW_TIMETABLE));
    QVERIFY(!view_->IsCommandEnabled(ID_ITEM_INFO));
    QVERIFY(!view_->IsCommandEnabled(ID_COURSE_INFO));

    view_->TimetableView()->SelectLecture(monday_); // its course "Chemistry" does not exist
    QVERIFY(view_->IsCommandEnabled(ID_ITEM_INFO));
    QVERIFY(!view_->IsCommandEnabled(ID_COURSE_INFO));
    // Disabled, so it must be dropped when its turn comes. It is posted first: had it run, it
    // would be opened[0].
    view_->PostCommand(ID_COURSE_INFO);
    view_->PostCommand(ID_ITEM_INFO);
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened[0], (QPair<int, ScheduleItem *>{0, monday_}));

    view_->TimetableView()->SelectLecture(tuesday_);
    QVERIFY(view_->IsCommandEnabled(ID_COURSE_INFO));
    view_->PostCommand(ID_COURSE_INFO);
    QTRY_COMPARE(opened.size(), 2);
    QCOMPARE(opened[1], (QPair<int, ScheduleItem *>{1, course_}));

    // Outside the timetable, Info on a lecture is disabled; Course info still follows the selection.
    view_->SetViewMode(ScheduleView::CourseList);
    QVERIFY(!view_->IsCommandEnabled(ID_ITEM_INFO));
    QVERIFY(view_->IsCommandEnabled(ID_COURSE_INFO));
    QVERIFY(!view_->IsCommandChecked(ID_VIEW_TIMETABLE));
    view_->PostCommand(ID_VIEW_TIMETABLE);
    QTRY_COMPARE(view_->Mode(), ScheduleView::Timetable);
}

void ScheduleViewTest::selectionNeverOutlivesItsLecture()
{
    view_->TimetableView()->SelectLecture(monday_);
    db_->active = false;
    view_->RefreshView();
    QCOMPARE(view_->SelectedLecture(), nullptr);
    QVERIFY(view_->TimetableView()->Blocks().empty());
    db_->active = true;
    view_->RefreshView();

    view_->TimetableView()->SelectLecture(tuesday_);
    tuesday_->Delete(); // by other means than the view
    tuesday_ = nullptr;
    // Asked before any repaint or refresh, so the view has to notice by itself that the selected
    // lecture is gone.
    QVERIFY(!view_->IsCommandEnabled(ID_COURSE_INFO));
    view_->repaint();
    QCOMPARE(view_->SelectedLecture(), nullptr);
    QCOMPARE(view_->TimetableView()->Blocks().size(), size_t(1));

    view_->TimetableView()->SelectLecture(monday_);
    view_->ClearSelection();
    QCOMPARE(view_->SelectedLecture(), nullptr);
    // ClearSelection() also empties the block list, which the "catalogue rebuilt" case relies on
    // before it replaces the database.
    QVERIFY(view_->TimetableView()->Blocks().empty());
}

void ScheduleViewTest::paintsTheTimetable()
{
    view_->TimetableView()->SelectLecture(monday_);
    const QImage image = view_->grab().toImage();
    // Setting the alpha byte makes the comparison independent of the grabbed image's format.
    QCOMPARE(image.pixel(13, 100) | 0xFF000000, 0xFF000000u);  // Monday's frame
    QCOMPARE(image.pixel(20, 100) | 0xFF000000, 0xFFC0C0C0u);  // silver column
    QCOMPARE(image.pixel(14, 37) | 0xFF000000, 0xFF7F7F7Fu);   // selected white block: half frame
    QCOMPARE(image.pixel(50, 60) | 0xFF000000, 0xFFBFBFBFu);   // three-quarter fill
    QVERIFY(grid()->testAttribute(Qt::WA_OpaquePaintEvent));
    QVERIFY(!grid()->autoFillBackground());

    // A new orientation gives a new, rotated picture at the next paint.
    settings_.LeftHand = LandscapeLeft;
    // No RefreshView() here: the paint itself has to see the changed setting.
    const QImage rotated = view_->grab().toImage();
    QCOMPARE(rotated.pixel(11, 230) | 0xFF000000, 0xFF000000u); // Monday's frame along the left edge
    QCOMPARE(rotated.pixel(13, 100) | 0xFF000000, 0xFFFFFFFFu); // a gap between columns

    // Other views leave the area to the list or the web page.
    view_->SetViewMode(ScheduleView::TaskList);
    const QImage other = view_->grab().toImage();
    QCOMPARE(QColor(other.pixel(13, 100)), view_->palette().color(QPalette::Base));
    QVERIFY(!view_->autoFillBackground());
}

QImage ScheduleViewTest::FreshPicture() const
{
    const std::vector<ScheduleDatabase *> dbs{db_.get()};
    std::vector<TimetableBlock> blocks = BuildBlocks(dbs, settings_.ShowOnlyCurrent, Clock::Now());
    // The time range comes from the blocks, since autoscaling depends on them, so they are built
    // first, placed by the layout and only then painted.
    TimetableLayout layout(settings_.LeftHand, settings_.DayCount, ComputeTimeRange(blocks, settings_));
    layout.LayOutBlocks(blocks);
    QImage image(TimetableLayout::kBitmapWidth, TimetableLayout::kBitmapHeight, QImage::Format_RGB32);
    PaintTimetable(image, {settings_, layout, blocks, view_->SelectedLecture()});
    return image;
}

// The widget lays the week out only when something that places a block
// changed; every change must still show at the next paint, without a refresh.
void ScheduleViewTest::paintFollowsEveryChange_data()
{
    // The rows are built before init() creates the lectures. The lambdas therefore capture this
    // and read monday_ and the rest only when the test runs them.
    QTest::addColumn<Change>("change");
    QTest::addColumn<QPoint>("tap");      // where a tap then lands
    QTest::addColumn<int>("hitLecture"); // 0 none, 1 Monday's, 2 Tuesday's, 3 another
    const auto add = [](const char *name, Change change, QPoint tap, int hit) {
        QTest::newRow(name) << change << tap << hit;
    };
    // 11 to 13 leaves the old place at 9 to 10 empty, so the tap there hits nothing.
    add("lecture moved later", [this] { monday_->start = Hours(11); monday_->end = Hours(13); }, kOnMonday, 0);
    add("lecture moved to Wednesday", [this] { monday_->weekday = 2; }, QPoint(120, 50), 1);
    add("location edited", [this] { monday_->location = QStringLiteral("R1"); }, kOnMonday, 1);
    add("course abbreviation edited", [this] { course_->abbreviation = QStringLiteral("Ph"); }, QPoint(80, 50), 2);
    add("colour edited", [this] { monday_->colorIndex = 3; }, kOnMonday, 1);
    add("lecture deleted", [this] { monday_->Delete(); monday_ = nullptr; }, kOnMonday, 0);
    add("lecture pasted beside another", [this] {
        TestDatabase carrier;
        carrier.AddLecture(Monday, 9, 10, QStringLiteral("Maths"));
        db_->MergeFrom(carrier);
        // The carrier ends with this lambda, so it gives up its items first; the merged lecture
        // must stay valid in db_.
        carrier.DetachAll();
    }, QPoint(50, 50), 3); // Monday is split: the pasted lecture takes the right half
    add("catalogue rebuilt", [this] {
        // Must come before the old database is destroyed: it makes the view let go of lectures
        // that are about to vanish.
        view_->ClearSelection();
        db_ = std::make_unique<TestDatabase>();
        db_->AddLecture(Monday, 9, 10, QStringLiteral("Maths"));
        db_->AddLecture(Monday, 9, 10, QStringLiteral("Art"));
        monday_ = tuesday_ = nullptr;
        course_ = nullptr;
    }, QPoint(20, 50), 3);
    add("database deactivated", [this] { db_->active = false; }, kOnMonday, 0);
    add("seven days", [this] { settings_.DayCount = 7; }, QPoint(20, 50), 1);
    add("landscape", [this] { settings_.LeftHand = LandscapeRight; }, kOnMonday, 0);
    // Monday's block starts at y 36 on an axis from 8; from 9 it moves up to the top, where the
    // tap at y 30 finds it.
    add("fixed axis moved", [this] { settings_.Time1 = 9; }, QPoint(30, 30), 1);
    // The axis shrinks to fit the lectures from 9 to 10, so the block stretches down past y = 200.
    add("autoscale", [this] { settings_.Autoscale = true; }, QPoint(30, 200), 1);
    add("only current courses", [this] {
        settings_.ShowOnlyCurrent = true;
        // Both dates lie far before the present, so the course counts as over.
        course_->startDate = 1;
        course_->endDate = 2; // Physics is over: Tuesday's lecture goes
    }, QPoint(80, 50), 0);
}

void ScheduleViewTest::paintFollowsEveryChange()
{
    QFETCH(Change, change);
    QFETCH(QPoint, tap);
    QFETCH(int, hitLecture);
    view_->TimetableView()->SelectLecture(monday_);
    // Fills the widget's cache with the old week, so that the next comparison fails if a stale
    // picture is kept.
    QCOMPARE(grid()->grab().toImage().convertToFormat(QImage::Format_RGB32), FreshPicture());

    change();
    QCOMPARE(grid()->grab().toImage().convertToFormat(QImage::Format_RGB32), FreshPicture());

    // Tests hit testing after the change, which has to use the new layout as well.
    QTest::mouseClick(grid(), Qt::LeftButton, {}, tap);
    Lecture *hit = view_->SelectedLecture();
    switch (hitLecture) {
    case 0: QCOMPARE(hit, nullptr); break;
    case 1: QCOMPARE(hit, monday_); break;
    case 2: QCOMPARE(hit, tuesday_); break;
    default: QVERIFY(hit && hit != monday_ && hit != tuesday_); break;
    }
    QCOMPARE(grid()->grab().toImage().convertToFormat(QImage::Format_RGB32), FreshPicture());
}

// A week of many blocks may be painted on a thread before its first paint;
// that paint shows the week as it is then, whatever changed in between.
void ScheduleViewTest::pictureAheadIsTheWeekAtItsPaint_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("nothing") << Change([] {});
    QTest::newRow("lecture selected") << Change([this] { view_->TimetableView()->SelectLecture(monday_); });
    QTest::newRow("lecture moved") << Change([this] { monday_->start = Hours(15); monday_->end = Hours(17); });
    QTest::newRow("location edited") << Change([this] { monday_->location = QStringLiteral("R1"); });
    QTest::newRow("colour edited") << Change([this] { monday_->colorIndex = 3; });
    QTest::newRow("seven days") << Change([this] { settings_.DayCount = 7; });
    QTest::newRow("twenty-four hours") << Change([this] { settings_.TwelveHourClock = false; });
    QTest::newRow("settings handed again") << Change([this] {
        settings_.Color = false;
        // The same pointer again, with changed contents: the view cannot rely on the address to
        // see the change.
        view_->SetSettings(&settings_);
    });
}

void ScheduleViewTest::pictureAheadIsTheWeekAtItsPaint()
{
    QFETCH(Change, change);
    // Spreads 150 one-hour lectures over five days and nine starting hours: i = 16 gives Tuesday,
    // 15 to 16. The number matters, as painting ahead is meant for weeks of many blocks.
    for (int i = 0; i < 150; ++i)
        db_->AddLecture(i % 5, 8 + i % 9, 9 + i % 9, QStringLiteral("Course %1").arg(i));
    view_->RefreshView();
    view_->TimetableView()->PaintAhead();
    QVERIFY(view_->TimetableView()->HasPictureAhead());
    // Comes after the picture was requested, so a picture of the old week must not reach the
    // screen.
    change();
    QCOMPARE(grid()->grab().toImage().convertToFormat(QImage::Format_RGB32), FreshPicture());
    // One paint uses up or discards the prepared picture.
    QVERIFY(!view_->TimetableView()->HasPictureAhead());

    // Smoothed text is painted as usual.
    settings_.ClearType = true;
    view_->TimetableView()->PaintAhead();
    QVERIFY(!view_->TimetableView()->HasPictureAhead());
}

QTEST_MAIN(ScheduleViewTest)
#include "tst_scheduleview.moc"
