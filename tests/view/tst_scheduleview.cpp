#include "TimetableFixture.h"
#include "common/Seams.h"
#include "res/CommandIds.h"
#include "view/ScheduleView.h"
#include "view/TimetableWidget.h"

#include <QContextMenuEvent>
#include <QTest>

namespace {

// Monday 9-10 lies at 13..54 x 36..63 in portrait on the fixed 8-18 axis.
constexpr QPoint kOnMonday(30, 50);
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

private:
    QWidget *grid() const { return view_->TimetableView(); }

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ScheduleView> view_;
    AppSettings settings_;
    Lecture *monday_ = nullptr;
    Lecture *tuesday_ = nullptr;
    Course *course_ = nullptr;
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
    monday_ = db_->AddLecture(Monday, 9, 10, QStringLiteral("Chemistry"));
    tuesday_ = db_->AddLecture(Tuesday, 9, 10, QStringLiteral("Physics"));
    settings_ = AppSettings();
    view_ = std::make_unique<ScheduleView>();
    view_->SetSettings(&settings_);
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
    QTest::qWait(10);
    QCOMPARE(posted_.size(), 1);
    QTest::mouseRelease(grid(), Qt::LeftButton, {}, kOnMonday);
}

void ScheduleViewTest::holdOnNothingOpensNoMenu()
{
    holdResult_ = true;
    view_->TimetableView()->SelectLecture(monday_);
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
    QVERIFY(holdsAsked_.isEmpty());

    // The key opens the menu at the selected block's centre: (13+54)/2, (36+63)/2.
    popups_->Choose(ID_ITEM_INFO);
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), view_->mapToGlobal(QPoint(0, 0)));
    QCoreApplication::sendEvent(grid(), &key);
    QVERIFY(popups_->TakeLast(&tracked));
    QCOMPARE(tracked.anchor, view_->mapToGlobal(QPoint(33, 49 + 20)));
    QTRY_COMPARE(posted_, (QList<int>{ID_ITEM_INFO, ID_ITEM_INFO}));
}

void ScheduleViewTest::landscapeTapMapsBack()
{
    settings_.LeftHand = LandscapeLeft;
    view_->RefreshView();
    // Monday 9-10 is (12, 33, 58, 57) -> device x 34..58, y 208..254.
    QTest::mouseClick(grid(), Qt::LeftButton, {}, QPoint(40, 230));
    QCOMPARE(view_->SelectedLecture(), monday_);
    QTest::mouseClick(grid(), Qt::LeftButton, {}, QPoint(40, 50)); // y -> x 216: Friday, empty
    QCOMPARE(view_->SelectedLecture(), nullptr);
}

void ScheduleViewTest::postedCommandWithoutSinkChecksItsRule()
{
    QList<QPair<int, ScheduleItem *>> opened;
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
    QVERIFY(!view_->IsCommandEnabled(ID_COURSE_INFO));
    view_->repaint();
    QCOMPARE(view_->SelectedLecture(), nullptr);
    QCOMPARE(view_->TimetableView()->Blocks().size(), size_t(1));

    view_->TimetableView()->SelectLecture(monday_);
    view_->ClearSelection();
    QCOMPARE(view_->SelectedLecture(), nullptr);
    QVERIFY(view_->TimetableView()->Blocks().empty());
}

void ScheduleViewTest::paintsTheTimetable()
{
    view_->TimetableView()->SelectLecture(monday_);
    const QImage image = view_->grab().toImage();
    QCOMPARE(image.pixel(13, 100) | 0xFF000000, 0xFF000000u);  // Monday's frame
    QCOMPARE(image.pixel(20, 100) | 0xFF000000, 0xFFC0C0C0u);  // silver column
    QCOMPARE(image.pixel(14, 37) | 0xFF000000, 0xFF7F7F7Fu);   // selected white block: half frame
    QCOMPARE(image.pixel(50, 60) | 0xFF000000, 0xFFBFBFBFu);   // three-quarter fill
    QVERIFY(grid()->testAttribute(Qt::WA_OpaquePaintEvent));
    QVERIFY(!grid()->autoFillBackground());

    // A new orientation gives a new, rotated picture at the next paint.
    settings_.LeftHand = LandscapeLeft;
    const QImage rotated = view_->grab().toImage();
    QCOMPARE(rotated.pixel(11, 230) | 0xFF000000, 0xFF000000u); // Monday's frame along the left edge
    QCOMPARE(rotated.pixel(13, 100) | 0xFF000000, 0xFFFFFFFFu); // a gap between columns

    // Other views leave the area to the list or the web page.
    view_->SetViewMode(ScheduleView::TaskList);
    const QImage other = view_->grab().toImage();
    QCOMPARE(QColor(other.pixel(13, 100)), view_->palette().color(QPalette::Base));
    QVERIFY(!view_->autoFillBackground());
}

QTEST_MAIN(ScheduleViewTest)
#include "tst_scheduleview.moc"
