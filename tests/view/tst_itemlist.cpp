/*
 * Drives a real ItemListCtrl with synthetic mouse, key and context-menu events, then checks its
 * selection, its signals and the pixels it draws. init() builds the list, one database, settings
 * and the seams for clock, hold and popup; a test adds its courses or tasks, calls Show() to fill
 * the rows of one kind, and grabs or clicks the viewport. The list asks a callback for databases_
 * and points to settings_, so a test changes either before Show(). Rows refer to the database's
 * own items, so the list has to be emptied before a database is destroyed.
 */
#include "common/Seams.h"
#include "common/TestDatabase.h"
#include "platform/AppSettings.h"
#include "platform/gui/Fonts.h"
#include "res/CommandIds.h"
#include "storage/FileDatabase.h"
#include "view/ItemListCtrl.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QColor kBase(255, 255, 255);
const QColor kText(0, 0, 0);
const QColor kHighlight(0, 0, 128);
// One step off white in blue, so that a scan for highlighted text never matches the kBase
// background beside it.
const QColor kHighlightText(255, 255, 254);
const QColor kGrey(128, 128, 128);
// Red and blue are not set in RowPalette(); the scans expect them for an overdue task's due text
// and for a web address.
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

// Wednesday 2025-01-15 12:00 local time.
DateTime Noon() { return MakeLocalDateTime(2025, 1, 15, 12, 0, 0); }

QPalette RowPalette()
{
    QPalette p;
    p.setColor(QPalette::Base, kBase);
    p.setColor(QPalette::Text, kText);
    p.setColor(QPalette::Highlight, kHighlight);
    p.setColor(QPalette::HighlightedText, kHighlightText);
    // Set after the plain Text above, which writes its colour into each colour group and would
    // overwrite this one.
    p.setColor(QPalette::Disabled, QPalette::Text, kGrey);
    return p;
}

// The leftmost column in [x0, x1) x [y0, y1) holding a pixel of colour, or -1.
int LeftmostOf(const QImage &image, const QColor &colour, int x0, int x1, int y0, int y1)
{
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y)
            if (image.pixelColor(x, y) == colour)
                return x;
    return -1;
}

// QRect's right() and bottom() are inclusive, hence <= in both loops: QRect(0, 29, 226, 1) covers
// x 0 to 225 on pixel row 29 alone. An empty rectangle gives true.
bool AllOf(const QImage &image, const QColor &colour, const QRect &area)
{
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (image.pixelColor(x, y) != colour)
                return false;
    return true;
}

bool NoneOf(const QImage &image, const QColor &colour, const QRect &area)
{
    return LeftmostOf(image, colour, area.left(), area.right() + 1, area.top(), area.bottom() + 1) < 0;
}

// The icon as it must appear at (2, 2) of a row on background.
bool ShowsIcon(const QImage &image, QPoint rowTopLeft, int icon, int size, const QColor &background)
{
    // Filling with the background first lets the icon's transparent pixels blend as they do in the
    // row. Both sides end up as RGB32, since images of different formats do not compare equal.
    QImage expected(size, size, QImage::Format_RGB32);
    expected.fill(background);
    // The temporary painter is destroyed at the end of this statement, so the drawing is complete
    // before the comparison.
    QPainter(&expected).drawPixmap(0, 0, QPixmap(QStringLiteral(":/icons/status-%1-%2.png").arg(icon).arg(size)));
    return image.copy(QRect(rowTopLeft + QPoint(2, 2), QSize(size, size))).convertToFormat(QImage::Format_RGB32)
           == expected;
}

} // namespace

class ItemListTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void courseRowsStandWhereTheyBelong_data();
    void courseRowsStandWhereTheyBelong();
    void selectedRowIsHighlightedWithoutLine();
    void taskRowsStandWhereTheyBelong();
    void taskWithoutSubjectKeepsItsLowerLineEmpty();
    void rowsComeLastDatabaseFirst();
    void taskRowTexts_data();
    void taskRowTexts();
    void tickOffSavesTheFileAndSelectsNothing();
    void tapsSelectAndBelowTheRowsClear();
    void webPageLineAsksForTheHomepage();
    void holdOpensTheRowsMenu_data();
    void holdOpensTheRowsMenu();
    void keysMoveTheCurrentRow();

private:
    void Show(int mode);
    QImage Grab() { return list_->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The list holds a pointer to this object, so init() resets it by assignment and a test can
    // change a field later.
    AppSettings settings_;
    std::unique_ptr<TestDatabase> db_;
    // Not owned: points at db_ or at a test's local databases, and is copied out at each call of
    // the source callback.
    std::vector<ScheduleDatabase *> databases_;
    std::unique_ptr<ItemListCtrl> list_;
    // What the hold recognizer answers; true makes the next press count as a hold.
    bool holdResult_ = false;
    std::optional<Seams::FixedClock> clock_;
    std::optional<Seams::HoldRecognizer> hold_;
    std::optional<Seams::Popups> popups_;
};

void ItemListTest::init()
{
    clock_.emplace(Noon());
    settings_ = AppSettings();
    db_ = std::make_unique<TestDatabase>(QStringLiteral("home"));
    databases_ = {db_.get()};
    list_ = std::make_unique<ItemListCtrl>();
    list_->setPalette(RowPalette());
    list_->SetSettings(&settings_);
    list_->SetDatabaseSource([this] { return databases_; });
    // The pixel checks depend on this size: the rows' column is 226 wide, which leaves a strip of
    // 14 at the right.
    list_->resize(240, 270);
    holdResult_ = false;
    // Reads holdResult_ when asked, so a test can set it after init().
    hold_.emplace([this](QWidget *, QPoint) { return holdResult_; });
    popups_.emplace();
}

void ItemListTest::cleanup()
{
    // The list goes before the database, because its rows point at the database's items; the seams
    // stay in place until the list is gone.
    list_.reset();
    db_.reset();
    popups_.reset();
    hold_.reset();
    clock_.reset();
}

void ItemListTest::Show(int mode)
{
    // The mode decides which rows Fill() builds, so it is set first; waiting for exposure makes
    // sure the viewport has its geometry before a grab or click.
    list_->SetListMode(mode);
    list_->Fill();
    list_->show();
    QVERIFY(QTest::qWaitForWindowExposed(list_.get()));
}

void ItemListTest::courseRowsStandWhereTheyBelong_data()
{
    QTest::addColumn<bool>("ext");
    QTest::addColumn<int>("height");
    // Each text line takes 15 pixels: two lines make 30, the third for the web page makes 45.
    QTest::newRow("two lines") << false << 30;
    QTest::newRow("with the web page line") << true << 45;
}

void ItemListTest::courseRowsStandWhereTheyBelong()
{
    QFETCH(bool, ext);
    QFETCH(int, height);
    settings_.ExtCourseView = ext;
    auto *algebra = db_->Add<Course>();
    algebra->name = QStringLiteral("Linear Algebra");
    algebra->code = QStringLiteral("TDA123");
    algebra->url = QStringLiteral("http://127.0.0.1/la");
    auto *lecture = db_->Add<Lecture>(); // gives the first row a next lecture and its icon
    // Lectures find their course by name, so this string must equal the course's.
    lecture->course = algebra->name;
    lecture->start = 14 * 3600;
    lecture->end = 15 * 3600;
    db_->Add<Course>()->name = QStringLiteral("Art");
    Show(ItemListCtrl::CourseRows);
    QCOMPARE(list_->RowHeight(), height);
    QCOMPARE(list_->visualRect(list_->model()->index(1, 0)), QRect(0, height, 226, height));

    const QImage image = Grab();
    for (int row = 0; row < 2; ++row) {
        const int top = row * height, last = top + height - 1;
        QVERIFY(AllOf(image, kGrey, QRect(0, last, 226, 1)));      // the line along the last pixel row
        QCOMPARE(image.pixelColor(226, last), kBase);              // and not beyond the column
        // Starts at x = 18 because the 16-pixel icon drawn at x = 2 ends at 17. The name is
        // expected from 22; up to two pixels of blank before the first glyph are allowed.
        const int name = LeftmostOf(image, kText, 18, 226, top, top + 15);
        QVERIFY2(name >= 22 && name <= 24, qPrintable(QString::number(name)));
    }
    QVERIFY(ShowsIcon(image, QPoint(0, 0), 158, 16, kBase));
    QVERIFY(AllOf(image, kBase, QRect(0, height, 22, height - 1))); // no icon without a status
    // The status line below the name.
    const int status = LeftmostOf(image, kText, 18, 226, 15, 30);
    QVERIFY(status >= 22 && status <= 24);
    QVERIFY(NoneOf(image, kText, QRect(18, 2 * height + 2, 200, 10))); // below the last row: nothing

    // The scan stops at 43, short of the separator on pixel row 44. Without the web page line this
    // band belongs to the second row, where no blue may appear, hence -1.
    const int blue = LeftmostOf(image, kBlue, 0, 240, 30, 44);
    // With rows of 45 this covers 75 to 88, just above the second row's own grey line at 89, which
    // would otherwise match.
    const int grey = LeftmostOf(image, kGrey, 0, 240, height + 30, height + 44);
    if (ext) {
        QVERIFY(blue >= 22 && blue <= 24);    // the address, in the link colour
        QVERIFY(grey >= 22 && grey <= 24);    // "(no web page URL)"
        QVERIFY(NoneOf(image, kBlue, QRect(0, 0, 240, 30)));
    } else {
        QCOMPARE(blue, -1);
    }
}

void ItemListTest::selectedRowIsHighlightedWithoutLine()
{
    db_->Add<Course>()->name = QStringLiteral("Art");
    db_->Add<Course>()->name = QStringLiteral("Biology");
    Show(ItemListCtrl::CourseRows);
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, QPoint(100, 40));
    QCOMPARE(list_->currentIndex().row(), 1);
    const QImage image = Grab();
    QCOMPARE(image.pixelColor(0, 30), kHighlight);
    QCOMPARE(image.pixelColor(225, 59), kHighlight); // its last pixel row has no line
    QCOMPARE(image.pixelColor(226, 45), kBase);      // the column ends at 226
    const int text = LeftmostOf(image, kHighlightText, 0, 226, 30, 45);
    QVERIFY(text >= 22 && text <= 24);
    QVERIFY(NoneOf(image, kHighlight, QRect(0, 0, 240, 30)));
}

void ItemListTest::taskRowsStandWhereTheyBelong()
{
    auto *overdue = db_->Add<Task>();
    // Long enough to run past x = 142, where the due text begins, so that the overlap can be
    // checked.
    overdue->subject = QStringLiteral("Lab report with a rather long subject line here");
    overdue->type = QStringLiteral("Lab");
    overdue->course = QStringLiteral("Physics");
    overdue->dueDate = Noon() - 3 * 86400;
    auto *done = db_->Add<Task>();
    done->subject = QStringLiteral("Essay");
    done->completed = true;
    done->dueDate = Noon() + 10 * 86400;
    Show(ItemListCtrl::TaskRows);
    QCOMPARE(list_->RowHeight(), 30);

    const QImage image = Grab();
    // The 20-pixel icon at x = 2 ends at 21, so the text scans below start at 22.
    QVERIFY(ShowsIcon(image, QPoint(0, 0), 157, 20, kBase));
    QVERIFY(ShowsIcon(image, QPoint(0, 30), 156, 20, kBase));
    QVERIFY(AllOf(image, kGrey, QRect(0, 29, 226, 1)));
    // Subject on the upper line, "Lab: Physics" on the lower one, from x = 26.
    const int subject = LeftmostOf(image, kText, 22, 226, 0, 15);
    const int second = LeftmostOf(image, kText, 22, 226, 15, 29);
    QVERIFY(subject >= 26 && subject <= 28);
    QVERIFY(second >= 26 && second <= 28);
    // The due text in red from x = 142 on the upper line, over the subject.
    const int due = LeftmostOf(image, kRed, 0, 240, 0, 30);
    QVERIFY2(due >= 142 && due <= 144, qPrintable(QString::number(due)));
    QVERIFY(NoneOf(image, kRed, QRect(0, 15, 240, 15)));
    const int dueWidth = QFontMetrics(Fonts::ByCellHeight(13)).horizontalAdvance(overdue->GetDueText());
    // Black inside the due text's width would mean the subject shows through it. The width is
    // capped at 226 - 142 = 84, the room left in the column.
    QVERIFY(NoneOf(image, kText, QRect(142, 0, std::min(dueWidth, 226 - 142), 15)));
    // Subject text may reappear to the right of x = 142 only if the due text is narrower than
    // those 84 pixels.
    QVERIFY(LeftmostOf(image, kText, 142, 226, 0, 15) < 0 || dueWidth < 226 - 142);
    // A completed task's due text is in the row's text colour.
    QVERIFY(LeftmostOf(image, kText, 142, 226, 30, 45) >= 142);
}

void ItemListTest::taskWithoutSubjectKeepsItsLowerLineEmpty()
{
    auto *exam = db_->Add<Task>();
    exam->type = QStringLiteral("Exam");
    exam->course = QStringLiteral("Physics");
    exam->dueDate = Noon() + 10 * 86400;
    Show(ItemListCtrl::TaskRows);
    QCOMPARE(list_->RowAt(0)->text, QStringLiteral("Exam (Physics)"));
    const QImage image = Grab();
    const int upper = LeftmostOf(image, kText, 22, 226, 0, 15);
    QVERIFY(upper >= 26 && upper <= 28);
    QVERIFY(LeftmostOf(image, kText, 142, 226, 0, 15) >= 142); // the due text beside it
    // Pixel rows 15 to 28; row 29 holds the separator line.
    QVERIFY(AllOf(image, kBase, QRect(22, 15, 204, 14)));
}

void ItemListTest::rowsComeLastDatabaseFirst()
{
    TestDatabase a(QStringLiteral("A")), b(QStringLiteral("B")), off(QStringLiteral("C"));
    for (const char *name : {"a1", "a2"})
        a.Add<Course>()->name = QString::fromLatin1(name);
    b.Add<Course>()->name = QStringLiteral("b1");
    off.Add<Course>()->name = QStringLiteral("c1");
    off.active = false;
    // The inactive database sits between the active ones and adds no row; the source order is
    // walked backwards, while the courses within a database keep theirs.
    databases_ = {&a, &off, &b};
    Show(ItemListCtrl::CourseRows);
    QStringList texts;
    for (int i = 0; i < list_->RowCount(); ++i)
        texts << list_->RowAt(i)->text;
    QCOMPARE(texts, (QStringList{"b1", "a1", "a2"}));
    QCOMPARE(list_->RowAt(0)->Item(), b.courses[0]);
    // These databases are locals and end with this function, before cleanup() destroys the list.
    databases_.clear();
    list_->Clear(); // before the databases go
}

void ItemListTest::taskRowTexts_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("text");
    QTest::newRow("type and subject") << "Exam" << "Physics" << "Exam: Physics";
    QTest::newRow("no subject") << "Exam" << "" << "Exam (Physics)";
    QTest::newRow("no type") << "" << "Essay" << "Essay";
    QTest::newRow("neither") << "" << "" << "(Physics)";
}

void ItemListTest::taskRowTexts()
{
    QFETCH(QString, type);
    QFETCH(QString, subject);
    // No database is needed: the text comes from the task's own fields. The course appears only
    // when there is no subject.
    Task task(nullptr);
    task.type = type;
    task.subject = subject;
    task.course = QStringLiteral("Physics");
    QTEST(ItemListCtrl::TaskRowText(task), "text");
}

void ItemListTest::tickOffSavesTheFileAndSelectsNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("term.xml"));
    FileDatabase file(path);
    auto *task = new Task(&file);
    task->subject = QStringLiteral("Essay");
    task->dueDate = Noon() + 86400 * 5;
    task->AddToDatabase(&file);
    QVERIFY(Succeeded(file.Save()));
    databases_ = {&file};
    Show(ItemListCtrl::TaskRows);
    // Rereads the file through a second database, so it sees what was saved and not what is in
    // memory; -1 stands for a failed load or a wrong number of tasks.
    const auto stored = [&path] {
        FileDatabase reread(path);
        return Succeeded(reread.Load()) && reread.tasks.size() == 1 ? int(reread.tasks[0]->completed) : -1;
    };

    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, QPoint(10, 12));
    QVERIFY(task->completed);
    QCOMPARE(stored(), 1);
    QVERIFY(!list_->currentIndex().isValid());
    QVERIFY(list_->selectionModel()->selectedIndexes().isEmpty());
    QVERIFY(ShowsIcon(Grab(), QPoint(0, 0), 156, 20, kBase)); // redrawn as completed

    // x = 25 still ticks and x = 26, where the text begins, selects: together the clicks pin the
    // edge of the tick area.
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, QPoint(25, 20));
    QVERIFY(!task->completed);
    QCOMPARE(stored(), 0);

    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, QPoint(10, 100)); // no row there
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, QPoint(26, 12));  // selects instead
    QVERIFY(!task->completed);
    QCOMPARE(stored(), 0);
    QCOMPARE(list_->currentIndex().row(), 0);
    QVERIFY(list_->selectionModel()->isRowSelected(0));
    databases_.clear();
    list_->Clear();
}

void ItemListTest::tapsSelectAndBelowTheRowsClear()
{
    db_->Add<Task>()->subject = QStringLiteral("one");
    db_->Add<Task>()->subject = QStringLiteral("two");
    Show(ItemListCtrl::TaskRows);
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, QPoint(100, 35));
    QCOMPARE(list_->CurrentItem(), db_->tasks[1]);
    QVERIFY(list_->selectionModel()->isRowSelected(1));

    // Below the last row: held or right-clicked, nothing is selected and no menu opens.
    holdResult_ = true;
    // Queued so that a menu opened by mistake would use up the choice; the check at the end then
    // fails.
    popups_->Choose(ID_DELETE);
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, QPoint(100, 200));
    QVERIFY(!list_->currentIndex().isValid());
    QVERIFY(list_->selectionModel()->selectedIndexes().isEmpty());
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(100, 200), list_->viewport()->mapToGlobal(QPoint(100, 200)));
    QCoreApplication::sendEvent(list_->viewport(), &click);
    QVERIFY(!popups_->TakeLast(nullptr));
    QMenu menu;
    QCOMPARE(TrackPopupMenu(&menu, {}), int(ID_DELETE)); // the choice is still queued: nothing took it
}

void ItemListTest::webPageLineAsksForTheHomepage()
{
    settings_.ExtCourseView = true;
    db_->Add<Course>()->name = QStringLiteral("Art");
    db_->Add<Course>()->name = QStringLiteral("Biology");
    Show(ItemListCtrl::CourseRows);
    // The web page line covers y 30 to 44 of a 45-pixel row, from x = 27 on; the clicks below test
    // both sides of its left and top edges.
    QSignalSpy homepage(list_.get(), &ItemListCtrl::HomepageRequested);
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, QPoint(27, 45 + 44)); // last pixel row of row 1
    QCOMPARE(homepage.size(), 1);
    QCOMPARE(list_->currentIndex().row(), 1);
    QVERIFY(list_->selectionModel()->selectedIndexes().isEmpty()); // the focus moves, the selection stays
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, QPoint(100, 29)); // above the line: a plain tap
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, QPoint(26, 40));  // x = 26: a plain tap
    QCOMPARE(homepage.size(), 1);
    QVERIFY(list_->selectionModel()->isRowSelected(0));
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, QPoint(100, 30)); // first pixel row of the line
    QCOMPARE(homepage.size(), 2);

    settings_.ExtCourseView = false; // rows of 30: their lower part is a plain tap
    Show(ItemListCtrl::CourseRows);
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, QPoint(100, 25));
    QCOMPARE(homepage.size(), 2);
    QVERIFY(list_->selectionModel()->isRowSelected(0));
}

void ItemListTest::holdOpensTheRowsMenu_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("rightClick");
    QTest::newRow("course, held") << int(ItemListCtrl::CourseRows) << false;
    QTest::newRow("task, held") << int(ItemListCtrl::TaskRows) << false;
    QTest::newRow("task, right-click") << int(ItemListCtrl::TaskRows) << true;
}

void ItemListTest::holdOpensTheRowsMenu()
{
    QFETCH(int, mode);
    QFETCH(bool, rightClick);
    db_->Add<Course>()->name = QStringLiteral("Art");
    db_->Add<Course>()->name = QStringLiteral("Biology");
    db_->Add<Task>()->subject = QStringLiteral("one");
    db_->Add<Task>()->subject = QStringLiteral("two");
    Show(mode);
    QSignalSpy chosen(list_.get(), &ItemListCtrl::CommandChosen);
    holdResult_ = true;
    popups_->Choose(ID_DELETE);
    const QPoint p(120, 40);
    if (rightClick) {
        QContextMenuEvent click(QContextMenuEvent::Mouse, p, list_->viewport()->mapToGlobal(p));
        QCoreApplication::sendEvent(list_->viewport(), &click);
    } else {
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, p);
    }
    QCOMPARE(list_->currentIndex().row(), 1); // selected before the menu
    PopupSeam::Tracked tracked{};
    QVERIFY(popups_->TakeLast(&tracked));
    // The menu opens 20 pixels below the pressed point, 40 + 20 = 60.
    QCOMPARE(tracked.anchor, list_->viewport()->mapToGlobal(QPoint(120, 60)));
    QCOMPARE(tracked.menuItems, 4); // three commands and a separator
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen[0][0].toInt(), int(ID_DELETE));

    // The menu key opens the current row's menu below the row's centre.
    popups_->Choose(0);
    // The key event carries (0, 0), which must not be used: the row's rectangle (0, 30, 226, 30)
    // has its centre at (112, 44), so the anchor is (112, 64).
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), list_->viewport()->mapToGlobal(QPoint(0, 0)));
    QCoreApplication::sendEvent(list_->viewport(), &key);
    QVERIFY(popups_->TakeLast(&tracked));
    const QRect row = list_->visualRect(list_->currentIndex());
    QCOMPARE(tracked.anchor, list_->viewport()->mapToGlobal(row.center() + QPoint(0, 20)));
    QCOMPARE(chosen.size(), 1); // nothing chosen, nothing posted

    // The popup is the row kind's own.
    QMenu *menu = CreatePopupMenu(IDR_CONTEXT, mode, nullptr);
    QCOMPARE(CommandIdOf(menu->actions().value(1)), mode == ItemListCtrl::CourseRows ? int(ID_SHOW_HOMEPAGE)
                                                                                    : int(ID_COURSE_INFO));
    delete menu;
}

void ItemListTest::keysMoveTheCurrentRow()
{
    for (const char *s : {"one", "two", "three"})
        db_->Add<Task>()->subject = QString::fromLatin1(s);
    Show(ItemListCtrl::TaskRows);
    list_->activateWindow();
    list_->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(list_.get()));
    QVERIFY(!list_->currentIndex().isValid()); // the focus makes no row current
    QTest::keyClick(list_.get(), Qt::Key_Down);
    QCOMPARE(list_->currentIndex().row(), 0);
    QTest::keyClick(list_.get(), Qt::Key_Down);
    QCOMPARE(list_->currentIndex().row(), 1);
    QTest::keyClick(list_.get(), Qt::Key_End);
    QCOMPARE(list_->currentIndex().row(), 2);
    QVERIFY(list_->selectionModel()->isRowSelected(2));
    QTest::keyClick(list_.get(), Qt::Key_Home);
    QCOMPARE(list_->currentIndex().row(), 0);
    // Up on the first row stays there instead of wrapping to the last.
    QTest::keyClick(list_.get(), Qt::Key_Up);
    QCOMPARE(list_->currentIndex().row(), 0);

    QSignalSpy activated(list_.get(), &QAbstractItemView::activated);
    QTest::keyClick(list_.get(), Qt::Key_Return);
    QCOMPARE(activated.size(), 1);
    // The double click brings presses of its own, yet only one activation is added, for the row at
    // y = 35.
    QTest::mouseDClick(list_->viewport(), Qt::LeftButton, {}, QPoint(100, 35));
    QCOMPARE(activated.size(), 2);
    QCOMPARE(activated[1][0].toModelIndex().row(), 1);
}

QTEST_MAIN(ItemListTest)
#include "tst_itemlist.moc"
