// The running program as a user drives it: the menu bar's pop-ups, the
// toolbar, the keys and the context menus reach the view's commands with
// their enabling and check rules, and the web page, About and the external
// browser behave as the window shows them.
#include "ProgramFixture.h"
#include "app/CMainFrame.h"
#include "app/ScheduleApp.h"
#include "common/Seams.h"
#include "edit/CEditLectureDlg.h"
#include "edit/CEditSheet.h"
#include "model/ScheduleDatabase.h"
#include "platform/ObjectStore.h"
#include "platform/Registry.h"
#include "platform/gui/ExternalPrograms.h"
#include "res/CommandIds.h"
#include "storage/DatabaseCatalogue.h"
#include "view/ItemListCtrl.h"
#include "view/ScheduleView.h"
#include "view/TimetableWidget.h"
#include "view/web/WebPane.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QToolBar>
#include <QtTest>

namespace {

constexpr QPoint kOnMondayLecture(30, 50); // Monday 9-10 on the default 8-18 axis
// y = 10 lies inside the first row, which covers 0 to 29 when rows are 30 pixels high.
constexpr QPoint kOnFirstRow(100, 10);

// Closes every modal dialog that opens and remembers what it showed.
class DialogCloser : public QObject {
public:
    // A modal dialog runs its own event loop, in which this timer keeps firing. That lets the test
    // close a dialog even while the call that opened it has not returned.
    DialogCloser()
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            // Null when no modal widget is active or when it is not a QDialog; the tick then does
            // nothing.
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The class name and the edited item are noted before reject(), because the sheet may
            // be gone once it closes.
            opened << QString::fromLatin1(dialog->metaObject()->className());
            if (auto *sheet = qobject_cast<CEditSheet *>(dialog))
                edited << sheet->Details()->Item();
            // Closes the dialog as Cancel would. A dialog lying under this one is met by a later
            // tick.
            dialog->reject();
        });
        timer_.start(10);
    }
    // Grows with each dialog closed and is never cleared, so a test that opens two checks the size
    // or the index.
    QStringList opened;
    // Filled for edit sheets only, so its indexes match those of opened just while no other kind
    // of dialog appears. The pointers are compared for identity and not owned.
    QList<ScheduleItem *> edited;

private:
    QTimer timer_;
};

} // namespace

// init() installs the seams, and Start() then brings the program up with known data, except in the
// test of the empty list, which starts it bare. Commands go in through menu items, toolbar
// buttons, keys or mouse events, and results are read from the view, the database and the seams.
class TestMainFrame : public QObject {
    Q_OBJECT
    Seams::Messages messages_; // for the whole run
private:
    CMainFrame *frame() { return App()->MainFrame(); }
    ScheduleView *view() { return App()->View(); }

    void Reset()
    {
        ResetProgram();
        // Taking the record and dropping it keeps launches of one test out of the next.
        LaunchSeam::Take();
    }

    // The program with a course with an address, one without, a lecture of
    // the first and a task; with or without the viewer module.
    void Start(bool viewer, bool externalBrowser = false)
    {
        // The path and the browser setting are both in place before InitInstance, so the program
        // starts up with them. A path to a file that does not exist plays the part of a missing
        // module.
        App()->SetHtmlViewerPath(viewer ? QStringLiteral(QUILLOW_HTMLVIEW_PATH)
                                        : QDir::temp().filePath(QStringLiteral("no-such-viewer.so")));
        RegWriteInt(QStringLiteral("ExternalWebBrowser"), externalBrowser ? 1 : 0);
        QVERIFY(App()->InitInstance());
        ScheduleDatabase *db = Home();
        auto *physics = new Course(db);
        physics->name = QStringLiteral("Physics");
        // A loopback address, so the tests need no network.
        physics->url = QStringLiteral("http://127.0.0.1:9/physics");
        physics->AddToDatabase(db);
        // Left without a url on purpose: this is row 1 of the course list, the one for which no
        // homepage can be shown.
        auto *maths = new Course(db);
        maths->name = QStringLiteral("Maths");
        maths->AddToDatabase(db);
        auto *lecture = new Lecture(db);
        lecture->course = QStringLiteral("Physics");
        lecture->start = 9 * 3600;
        lecture->end = 10 * 3600;
        lecture->AddToDatabase(db);
        auto *exam = new Task(db);
        exam->type = QStringLiteral("Exam");
        exam->course = QStringLiteral("Physics");
        exam->AddToDatabase(db);
        // The data is stored as well, so a test that restarts the program finds it again.
        QVERIFY(Succeeded(db->Save()));
        // The items were added behind the view's back, so it has to be told to rebuild.
        view()->RefreshView();
        frame()->activateWindow();
        // The key and focus tests need an active window; this waits until the platform reports it.
        QVERIFY(QTest::qWaitForWindowActive(frame()));
    }

    // An item of a menu-bar pop-up as the user sees it when it opens.
    QAction *MenuItem(int popup, int id)
    {
        QMenu *menu = frame()->Popup(popup);
        // Enabling and check marks are brought up to date when the menu is about to open, so each
        // lookup sends the signal first. An action fetched earlier may show an old state.
        emit menu->aboutToShow();
        for (QAction *a : menu->actions())
            if (a->data().toInt() == id)
                return a;
        // Null when the menu has no such item; webBrowserItem checks for it before using the
        // action.
        return nullptr;
    }
    // Unlike MenuItem this triggers no update. The toolbar follows the selection at idle time,
    // which is why tests wait with QTRY_VERIFY for a button's state.
    QAction *Button(int id)
    {
        for (QAction *a : frame()->CommandBar()->actions())
            if (a->data().toInt() == id)
                return a;
        return nullptr;
    }
    // Ids of the pressed toolbar buttons. The list is expected to be empty while the web page is
    // shown, since no button stands for that mode.
    QList<int> CheckedButtons()
    {
        QList<int> ids;
        for (QAction *a : frame()->CommandBar()->actions())
            if (a->isCheckable() && a->isChecked())
                ids << a->data().toInt();
        return ids;
    }
    QWidget *Timetable() { return view()->TimetableView(); }
    // The viewport and not the list itself, because an item view receives its mouse events there.
    QWidget *Rows() { return view()->List()->viewport(); }

    // Taps are held exactly when holds_ is set; menus answer queued choices.
    bool holds_ = false;
    // Optional, so that init() can install the seams and cleanup() can remove them at a chosen
    // moment instead of at the end of the run.
    std::optional<Seams::HoldRecognizer> hold_;
    std::optional<Seams::Popups> popups_;

private slots:
    void init()
    {
        Reset();
        // Starts recording after Reset(), which throws away whatever had been recorded.
        LaunchSeam::Record();
        holds_ = false;
        // The lambda reads holds_ at each press, so a test can click normally first and switch to
        // held presses later.
        hold_.emplace([this](QWidget *, QPoint) { return holds_; });
        popups_.emplace();
    }
    void cleanup()
    {
        // The program is reset while the seams are still installed; they are removed only
        // afterwards.
        Reset();
        popups_.reset();
        hold_.reset();
        LaunchSeam::Stop();
    }

    // The item is enabled only with a viewer module present and the external browser not chosen;
    // each of the other rows breaks one of the two conditions.
    void webBrowserItem_data()
    {
        QTest::addColumn<bool>("viewer");
        QTest::addColumn<bool>("external");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("viewer") << true << false << true;
        QTest::newRow("external browser chosen") << true << true << false;
        QTest::newRow("no viewer module") << false << false << false;
    }
    void webBrowserItem()
    {
        QFETCH(bool, viewer);
        QFETCH(bool, external);
        Start(viewer, external);
        QAction *item = MenuItem(1, ID_WEB_BROWSER);
        QVERIFY(item);
        QTEST(item->isEnabled(), "enabled");
        QVERIFY(!item->isChecked());
        // The rows with a disabled item end here; what follows needs a page that can be shown.
        if (!item->isEnabled())
            return;
        item->trigger();
        QCOMPARE(view()->Mode(), ScheduleView::WebPage);
        QVERIFY(view()->Web()->Viewer()->isVisible());
        QVERIFY(CheckedButtons().isEmpty());
        // Checked while the page is shown, and no longer once a toolbar button leaves it.
        item = MenuItem(1, ID_WEB_BROWSER);
        QVERIFY(item->isEnabled());
        QVERIFY(item->isChecked());
        // Leaving the page through the toolbar must hide the viewer and clear the menu's check
        // mark together.
        Button(ID_VIEW_TASKS)->trigger();
        QVERIFY(!MenuItem(1, ID_WEB_BROWSER)->isChecked());
        QVERIFY(!view()->Web()->Viewer()->isVisible());
    }

    void aboutShowsThePageOrTheDialog_data()
    {
        QTest::addColumn<bool>("external");
        QTest::newRow("embedded viewer") << false;
        QTest::newRow("external browser") << true;
    }
    void aboutShowsThePageOrTheDialog()
    {
        QFETCH(bool, external);
        Start(true, external);
        // The closer has to be running before the item is chosen, because an About dialog would
        // otherwise wait for someone to close it.
        DialogCloser closer;
        MenuItem(1, ID_APP_ABOUT)->trigger();
        if (external) {
            // Polls until the closer has seen the dialog; a plain comparison could come too early.
            QTRY_COMPARE(closer.opened, QStringList{"CAboutDlg"});
            QCOMPARE(view()->Mode(), ScheduleView::Timetable);
            // With the external browser chosen, About must not create the embedded viewer.
            QVERIFY(!view()->Web()->HasViewer());
            // The window, active again (the offscreen platform has no window
            // manager to do it), passes the focus on to the view.
            frame()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(frame()));
            QTRY_VERIFY(QApplication::focusWidget() == view() || view()->isAncestorOf(QApplication::focusWidget()));
            return;
        }
        QCOMPARE(view()->Mode(), ScheduleView::WebPage);
        QVERIFY(view()->Web()->Viewer()->isVisible());
        QVERIFY(MenuItem(1, ID_WEB_BROWSER)->isChecked());
        QVERIFY(CheckedButtons().isEmpty());
        // Five ticks of the closer's 10 ms timer, enough time for a dialog that should not appear
        // to be noticed.
        QTest::qWait(50);
        QVERIFY(closer.opened.isEmpty());
    }

    void showHomepageWithTheExternalBrowser_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<QList<QUrl>>("launched");
        QTest::addColumn<QStringList>("messages");
        const QList<QUrl> physics{QUrl(QStringLiteral("http://127.0.0.1:9/physics"))};
        QTest::newRow("browser starts") << 0 << true << physics << QStringList{};
        // The attempt is recorded even though it fails, and the user is told. The course without
        // an address gives neither a launch nor a message.
        QTest::newRow("browser cannot start") << 0 << false << physics
                                              << QStringList{"The operation failed. No reason given."};
        QTest::newRow("course without an address") << 1 << true << QList<QUrl>{} << QStringList{};
    }
    void showHomepageWithTheExternalBrowser()
    {
        QFETCH(int, row);
        QFETCH(bool, starts);
        Start(true, true);
        // Set again after init() because this row decides whether the launch succeeds.
        LaunchSeam::Record(starts);
        // From here a press counts as held and opens the context menu.
        holds_ = true;
        Seams::Popups &popups = *popups_;
        QVERIFY(!MenuItem(1, ID_WEB_BROWSER)->isEnabled());
        Button(ID_VIEW_COURSES)->trigger();
        // Queued before the press, since the menu asks for its answer as soon as it opens.
        popups.Choose(ID_SHOW_HOMEPAGE);
        // Rows are 30 pixels high, so row 1 is pressed at y = 30 * 1 + 10 = 40, inside its range
        // of 30 to 59.
        QTest::mousePress(Rows(), Qt::LeftButton, {}, QPoint(100, 30 * row + 10));
        QTest::mouseRelease(Rows(), Qt::LeftButton, {}, QPoint(100, 30 * row + 10));
        // Confirms that a menu really opened; without it the row that expects no launch could pass
        // for the wrong reason.
        QVERIFY(popups.TakeLast());
        QTest::qWait(50);
        QTEST(LaunchSeam::Take(), "launched");
        QTEST(messages_.TakeTexts(), "messages");
        QCOMPARE(view()->Mode(), ScheduleView::CourseList);
        QVERIFY(!view()->Web()->HasViewer());
    }

    void courseInfoFromATasksMenu_data()
    {
        QTest::addColumn<bool>("lectureSelected");
        QTest::newRow("lecture selected in the timetable") << true;
        QTest::newRow("no lecture selected") << false;
    }
    void courseInfoFromATasksMenu()
    {
        QFETCH(bool, lectureSelected);
        Start(false);
        Seams::Popups &popups = *popups_;
        // holds_ is still false, so this click is an ordinary tap that selects the lecture.
        if (lectureSelected)
            QTest::mouseClick(Timetable(), Qt::LeftButton, {}, kOnMondayLecture);
        QCOMPARE(view()->SelectedLecture() != nullptr, lectureSelected);
        // The lecture selected in the timetable stays selected behind the task list, and Course
        // info works from it. Without one nothing opens, although the pressed task names a course
        // too.
        Button(ID_VIEW_TASKS)->trigger();
        DialogCloser closer;
        holds_ = true;
        popups.Choose(ID_COURSE_INFO);
        QTest::mousePress(Rows(), Qt::LeftButton, {}, kOnFirstRow);
        QTest::mouseRelease(Rows(), Qt::LeftButton, {}, kOnFirstRow);
        PopupSeam::Tracked tracked{};
        QVERIFY(popups.TakeLast(&tracked));
        QCOMPARE(tracked.menuItems, 4); // "Context3"
        if (!lectureSelected) {
            // Ten ticks of the closer, so a sheet that did open would have been caught.
            QTest::qWait(100);
            QVERIFY(closer.opened.isEmpty());
            return;
        }
        QTRY_COMPARE(closer.opened, QStringList{"CEditSheet"});
        // The sheet shows the course named by the selected lecture, Physics, not the lecture or
        // the task.
        QCOMPARE(closer.edited, QList<ScheduleItem *>{Home()->courses[0]});
        // The sheet closed, the list was built again: no row is current.
        QTRY_VERIFY(!view()->List()->currentIndex().isValid());
        QVERIFY(!frame()->Router().IsEnabled(ID_ITEM_INFO));
    }

    void toolbarInfoFollowsTheSelection()
    {
        Start(false);
        DialogCloser closer;
        QAction *info = Button(ID_ITEM_INFO);
        // The button changes only when the event loop becomes idle, so its state is waited for and
        // not read at once.
        QTRY_VERIFY(!info->isEnabled());
        QTest::mouseClick(Timetable(), Qt::LeftButton, {}, kOnMondayLecture);
        QTRY_VERIFY(info->isEnabled()); // at idle
        info->trigger();
        QTRY_COMPARE(closer.opened, QStringList{"CEditSheet"});
        QCOMPARE(closer.edited, QList<ScheduleItem *>{Home()->lectures[0]});

        Button(ID_VIEW_COURSES)->trigger();
        QTRY_VERIFY(!info->isEnabled()); // no row is current in a new list
        QTest::mouseClick(Rows(), Qt::LeftButton, {}, kOnFirstRow);
        QTRY_VERIFY(info->isEnabled());
        info->trigger();
        // opened still holds the lecture's sheet, so the course's sheet is the second entry and
        // its item is edited[1].
        QTRY_COMPARE(closer.opened.size(), 2);
        QCOMPARE(closer.edited[1], Home()->courses[0]);
        // Closing the sheet rebuilds the list without a current row, which disables the button
        // again.
        QTRY_VERIFY(!info->isEnabled());
    }

    void deleteKeyInTheTimetable()
    {
        Start(false);
        // Nothing selected: the question first, then only a redraw.
        messages_.Answer(MsgAnswer::Yes);
        // Sent to the frame and not to the view, so the test covers the way the window passes the
        // key on.
        QTest::keyClick(frame(), Qt::Key_Delete);
        auto shown = messages_.Take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("Are you sure you want to permanently delete this object?"));
        QCOMPARE(shown[0].buttons, MsgButtons::YesNo);
        // Yes was answered, yet with nothing selected no lecture may disappear.
        QCOMPARE(Home()->lectures.size(), size_t(1));

        QTest::mouseClick(Timetable(), Qt::LeftButton, {}, kOnMondayLecture);
        QVERIFY(view()->SelectedLecture());
        messages_.Answer(MsgAnswer::Yes);
        QTest::keyClick(frame(), Qt::Key_Delete);
        QCOMPARE(messages_.Take().size(), 1);
        // The selection must go together with the lecture, or the view would keep pointing at a
        // deleted item.
        QVERIFY(!view()->SelectedLecture());
        QVERIFY(Home()->lectures.empty());
        App()->ExitInstance();
        QVERIFY(App()->InitInstance());
        QVERIFY(Home()->lectures.empty()); // saved at once
        // Deleting the lecture leaves both courses, including the one it belonged to.
        QCOMPARE(Home()->courses.size(), size_t(2));
    }

    void listStandsWhereItBelongs()
    {
        // Start() is not used: the database must be empty for the label to take the place of the
        // list.
        QVERIFY(App()->InitInstance());
        Button(ID_VIEW_COURSES)->trigger();
        QLabel *label = view()->EmptyLabel();
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("(no items in this view)"));
        QCOMPARE(label->geometry(), QRect(0, 30, 240, 40));
        QVERIFY(!view()->List()->isVisible());

        auto *course = new Course(Home());
        course->name = QStringLiteral("Linear Algebra");
        course->code = QStringLiteral("TDA123");
        course->AddToDatabase(Home());
        view()->RefreshView();
        ItemListCtrl *list = view()->List();
        QVERIFY(list->isVisible());
        QVERIFY(!label->isVisible());
        QCOMPARE(list->geometry(), view()->rect());
        QCOMPARE(Rows()->geometry().topLeft(), QPoint(0, 0));
        QCOMPARE(list->visualRect(list->model()->index(0, 0)), QRect(0, 0, 226, 30));
        // Draws the rows into an image so that single pixels can be compared with the palette.
        const QImage rows = Rows()->grab().toImage();
        const QPalette &palette = list->palette();
        // Row 0 covers y = 0 to 29. Its last line, 29, is the separator, and the line above it
        // must still be plain background.
        QCOMPARE(QColor(rows.pixel(1, 29)), palette.color(QPalette::Disabled, QPalette::Text)); // last pixel row
        QCOMPARE(QColor(rows.pixel(1, 28)), palette.color(QPalette::Base));

        RegWriteInt(QStringLiteral("ExtCourseView"), 1);
        // The value was written straight to the registry, so the settings have to be loaded again
        // before the view can use it.
        App()->LoadSettings();
        view()->RefreshView();
        // The extended course view makes the row taller, 45 pixels instead of 30, while its
        // position and width stay the same.
        QCOMPARE(list->visualRect(list->model()->index(0, 0)), QRect(0, 0, 226, 45));
    }
};

int main(int argc, char *argv[])
{
    ScheduleApp app(argc, argv);
    TestMainFrame test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainframe.moc"
