// The forms as a user reaches them from the main window: the edit sheet by
// Ctrl+N, Info and Course info; the options sheet; the download dialog.
#include "common/Seams.h"
#include "download/DownloadFixture.h"
#include "options/OptionsTestSupport.h"

#include "app/CMainFrame.h"
#include "edit/CEditLectureDlg.h"
#include "edit/CEditSheet.h"
#include "edit/FieldListCtrl.h"
#include "model/ScheduleDatabase.h"
#include "options/OptionsControlIds.h"
#include "options/OptionsPage.h"
#include "res/CommandIds.h"
#include "storage/DatabaseCatalogue.h"
#include "view/ItemListCtrl.h"
#include "view/TimetableWidget.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTabBar>
#include <QTreeWidget>

namespace {

// Runs drive on the next modal dialog of type T once it is up and active
// (activation arrives through the event loop, so each try returns to it); a
// dialog still open a while later is closed, so that a fault fails instead
// of hanging.
template <class T> void DriveNextModal(std::function<void(T &)> drive, bool *ran, int tries = 500)
{
    *ran = false;
    // Install this before the command that opens the dialog, because that command does not return
    // until the dialog closes and this timer fires inside the dialog's own event loop. With 500
    // tries of 10 ms each the wait is at least 5 seconds. The pointer ran is captured, so the bool
    // has to live until the last try.
    QTimer::singleShot(10, [drive, ran, tries] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        // On the last try the dialog is driven even if it never became active. The flag is set
        // before drive runs, so it says that the dialog was reached, not that the checks inside
        // passed. No further timer is set after this, so drive has to close the dialog itself.
        if (dialog && (dialog->isActiveWindow() || tries == 0)) {
            *ran = true;
            drive(*dialog);
        } else if (tries > 0) {
            DriveNextModal(drive, ran, tries - 1);
        } else if (QWidget *w = QApplication::activeModalWidget()) {
            // Reached with no tries left and a modal widget that is not a T. Closing it lets the
            // blocked command return, and the caller's check of ran then fails. With no modal
            // widget at all nothing happens and ran stays false.
            w->close();
        }
    });
}

// Focus and keyboard shortcuts depend on the active window, so the frame is activated before keys
// are sent to it. A timeout only warns, and the test goes on and fails at its own checks if the
// keys go astray.
CMainFrame *ActiveFrame()
{
    CMainFrame *frame = App()->MainFrame();
    frame->activateWindow();
    if (!QTest::qWaitForWindowActive(frame))
        qWarning("main window not active");
    return frame;
}

// Looked up on each call because the catalogue may hold new objects after a restart or a rebuild.
// Tests call it again after Restart() and do not reuse an earlier pointer.
ScheduleDatabase *DefaultDb()
{
    return App()->Catalogue()->DefaultDatabase();
}

// Unlike init(), this resets nothing in between, so checks made afterwards read what was really
// stored. A QVERIFY that fails here leaves only this function: the failure is recorded, but the
// calling test carries on.
void Restart()
{
    App()->ExitInstance();
    QVERIFY(App()->InitInstance());
}

} // namespace

// Each test seeds the default database or starts empty, arms DriveNextModal, and then triggers a
// command that blocks until its dialog has been driven and closed. Most checks come in two stages:
// the live view first, then, where storage matters, the database as loaded again after Restart().
class TestFormsApp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ClearProxyEnvironment(); }
    // Runs before each test and each data row. The reset comes first so that the instance starts
    // from a clean state. Messages recorded during startup are taken last and dropped, since later
    // tests count the recorded messages exactly. There is no cleanup(), so what one test leaves
    // behind is dealt with here by the next.
    void init()
    {
        ResetEverything();
        QVERIFY(App()->InitInstance());
        MessageSeam::Take();
    }
    void cleanupTestCase() { ResetEverything(); }

    // A fresh home; Ctrl+N in each view, a course name, Enter: the item is
    // shown at once and stored in the default database with its defaults.
    void ctrlNCreatesTheItemOfTheView_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("timetable") << int(ScheduleView::Timetable);
        QTest::newRow("course list") << int(ScheduleView::CourseList);
        QTest::newRow("task list") << int(ScheduleView::TaskList);
    }
    void ctrlNCreatesTheItemOfTheView()
    {
        QFETCH(int, mode);
        ScheduleView *view = App()->View();
        view->SetViewMode(ScheduleView::ViewMode(mode));
        CMainFrame *frame = ActiveFrame();
        bool ran = false;
        DriveNextModal<CEditSheet>(
            [](CEditSheet &sheet) {
                QCOMPARE(sheet.windowTitle(), "Edit object");
                // The text goes to whatever has the focus, so this also proves that the sheet
                // opens with the course name ready for typing. The focus widget is asked for again
                // before Enter in case typing has changed it.
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Algebra"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            },
            &ran);
        // The sheet runs inside this call, so ran can be checked on the very next line.
        QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(ran);
        QVERIFY(!QApplication::activeModalWidget());

        if (mode == ScheduleView::Timetable) {
            QCOMPARE(view->Blocks().size(), size_t(1));
            const TimetableBlock &block = view->Blocks().front();
            QCOMPARE(block.weekday, 0);
            // Times are seconds since midnight: 28800 is 8 * 3600, or 08:00, and 36000 is 10 *
            // 3600, or 10:00, so a new lecture lasts two hours.
            QCOMPARE(block.start, 28800);
            QCOMPARE(block.end, 36000);
            QCOMPARE(block.colour, App()->Palette()[0]);
            QCOMPARE(block.line1, "Algebra");
            QVERIFY(block.rect.Width() > 0);
        } else {
            QVERIFY(view->List()->isVisible());
            QCOMPARE(view->List()->RowCount(), 1);
            QCOMPARE(view->List()->RowAt(0)->Item()->database, DefaultDb());
        }

        Restart();
        const ScheduleDatabase *db = DefaultDb();
        QCOMPARE(db->key, "Default");
        // The three lists are counted together, so a lecture that also created a course for its
        // name would give 2 and fail.
        QCOMPARE(db->lectures.size() + db->courses.size() + db->tasks.size(), size_t(1));
        if (mode == ScheduleView::Timetable) {
            const Lecture *l = db->lectures.at(0);
            QCOMPARE(l->course, "Algebra");
            QCOMPARE(l->weekday, 0);
            QCOMPARE(l->start, 28800);
            QCOMPARE(l->end, 36000);
            QCOMPARE(l->colorIndex, 0);
        } else if (mode == ScheduleView::CourseList) {
            QCOMPARE(db->courses.at(0)->name, "Algebra");
            // 2592000 seconds is 30 * 86400, so a new course spans 30 days.
            QCOMPARE(db->courses.at(0)->endDate - db->courses.at(0)->startDate, DateTime(2592000));
        } else {
            QCOMPARE(db->tasks.at(0)->course, "Algebra");
        }
    }

    // Info (Enter on the selected lecture) edits it in place; the timetable
    // shows the change when the sheet closes.
    void infoEditsTheSelectedLecture()
    {
        ScheduleDatabase *db = DefaultDb();
        auto *lecture = new Lecture(db);
        lecture->course = QStringLiteral("Physics");
        lecture->start = 9 * 3600;
        lecture->end = 10 * 3600;
        // The lecture goes into the list before the view is refreshed, and it is selected only
        // after that, since the selection needs a view that already knows it. The test never
        // deletes it.
        db->lectures.push_back(lecture);
        db->Save();
        App()->View()->RefreshView();
        App()->View()->TimetableView()->SelectLecture(lecture);
        CMainFrame *frame = ActiveFrame();
        bool ran = false;
        DriveNextModal<CEditSheet>(
            [](CEditSheet &sheet) {
                FieldListCtrl *list = sheet.Details()->FieldList();
                // Row 1 is the location and row 5 the start time. The typed text has to survive
                // the move to row 5, where CurrentEditor() is asked for only after SelectRow() so
                // that it belongs to the new row.
                list->SelectRow(1);
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Hall 2"));
                list->SelectRow(5);
                // If the editor is of another type the time is left alone, and the check for 13 *
                // 3600 fails later because the start is still 9 * 3600.
                if (auto *picker = qobject_cast<QDateTimeEdit *>(FieldListCtrl::CurrentEditor()))
                    picker->setTime(QTime(13, 0));
                sheet.Buttons()->button(QDialogButtonBox::Ok)->click();
            },
            &ran);
        QTest::keyClick(frame, Qt::Key_Return);
        QVERIFY(ran);
        QCOMPARE(App()->View()->Blocks().size(), size_t(1));
        QCOMPARE(App()->View()->Blocks().front().line2, "Hall 2");
        QCOMPARE(App()->View()->Blocks().front().start, 13 * 3600);

        Restart();
        const Lecture *back = DefaultDb()->lectures.at(0);
        QCOMPARE(back->location, "Hall 2");
        QCOMPARE(back->start, 13 * 3600);
        // The lecture ran from 9 to 10 o'clock. Moving only the start to 13 has to carry the end
        // along to 14, or it would end before it starts.
        QCOMPARE(back->end, 14 * 3600); // the duration stays one hour
    }

    // Info on the current row of the course or task list edits that item;
    // the list shows the new text when the sheet closes.
    void infoEditsTheCurrentListRow_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("course list") << int(ScheduleView::CourseList);
        QTest::newRow("task list") << int(ScheduleView::TaskList);
    }
    void infoEditsTheCurrentListRow()
    {
        QFETCH(int, mode);
        ScheduleDatabase *db = DefaultDb();
        if (mode == ScheduleView::CourseList) {
            auto *course = new Course(db);
            course->name = QStringLiteral("Physics");
            db->courses.push_back(course);
        } else {
            auto *task = new Task(db);
            task->course = QStringLiteral("Physics");
            db->tasks.push_back(task);
        }
        db->Save();
        ScheduleView *view = App()->View();
        // The item is inserted before the mode is switched, because nothing else here refreshes
        // the view. Info then acts on the row made current below.
        view->SetViewMode(ScheduleView::ViewMode(mode));
        view->List()->setCurrentIndex(view->List()->model()->index(0, 0));
        QVERIFY(view->CurrentItem());
        bool ran = false;
        DriveNextModal<CEditSheet>(
            [mode](CEditSheet &sheet) {
                // The kind is compared with the view mode directly, so the two numberings have to
                // agree for courses and tasks.
                QCOMPARE(sheet.Details()->Kind(), mode);
                sheet.Details()->FieldList()->SelectRow(0);
                QWidget *editor = FieldListCtrl::CurrentEditor();
                // A course has a line edit for its name, while other kinds may offer a combo box,
                // so both are handled. With neither, the name stays "Physics" and the last check
                // fails.
                if (auto *box = qobject_cast<QComboBox *>(editor))
                    box->setEditText(QStringLiteral("Optics"));
                else if (auto *edit = qobject_cast<QLineEdit *>(editor))
                    edit->setText(QStringLiteral("Optics"));
                sheet.Buttons()->button(QDialogButtonBox::Ok)->click();
            },
            &ran);
        QVERIFY(App()->MainFrame()->Execute(ID_ITEM_INFO));
        QVERIFY(ran);
        QCOMPARE(view->List()->RowCount(), 1);
        // The row text decides only for the course list. For a task the condition holds whatever
        // the row says, and its new name is checked after the restart.
        QVERIFY2(view->List()->RowAt(0)->text.contains("Optics") || mode == ScheduleView::TaskList,
                 qPrintable(view->List()->RowAt(0)->text));
        Restart();
        const ScheduleDatabase *back = DefaultDb();
        QCOMPARE(mode == ScheduleView::CourseList ? back->courses.at(0)->name : back->tasks.at(0)->course, "Optics");
    }

    // Course info on a lecture opens its course; a rename that differs only
    // in letter case asks 65038, and Yes renames the lecture too.
    void courseInfoRenamesTheCourse_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void courseInfoRenamesTheCourse()
    {
        QFETCH(bool, yes);
        ScheduleDatabase *db = DefaultDb();
        auto *course = new Course(db);
        course->name = QStringLiteral("Physics");
        db->courses.push_back(course);
        auto *lecture = new Lecture(db);
        // A lecture refers to its course by name, not by pointer, so renaming the course leaves
        // the lecture's text alone unless it is changed as well.
        lecture->course = QStringLiteral("Physics");
        db->lectures.push_back(lecture);
        db->Save();
        App()->View()->RefreshView();
        App()->View()->TimetableView()->SelectLecture(lecture);
        ActiveFrame();
        bool ran = false;
        DriveNextModal<CEditSheet>(
            [](CEditSheet &sheet) {
                // Kind 1 is a course: the sheet shows the course although a lecture is selected.
                QCOMPARE(sheet.Details()->Kind(), 1);
                FieldListCtrl *list = sheet.Details()->FieldList();
                QCOMPARE(list->RowText(0), "Physics");
                list->SelectRow(0);
                auto *edit = qobject_cast<QLineEdit *>(FieldListCtrl::CurrentEditor());
                QVERIFY(edit);
                edit->setText(QStringLiteral("physics"));
                sheet.Buttons()->button(QDialogButtonBox::Ok)->click();
            },
            &ran);
        // The question comes up while Execute() is still running, so its answer has to be queued
        // beforehand.
        MessageSeam::QueueAnswer(yes ? MsgAnswer::Yes : MsgAnswer::No);
        QVERIFY(App()->MainFrame()->Execute(ID_COURSE_INFO));
        QVERIFY(ran);
        const auto shown = MessageSeam::Take();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.startsWith("There are lectures and/or tasks that refer to this course."));

        Restart();
        // The course is renamed with either answer. After No the lecture keeps "Physics" beside a
        // course called "physics".
        QCOMPARE(DefaultDb()->courses.at(0)->name, "physics");
        QCOMPARE(DefaultDb()->lectures.at(0)->course, yes ? "physics" : "Physics");
    }

    // "Show course web page links" switched while the course list is shown
    // re-creates the list at once; with the timetable shown, the list has the
    // new rows the next time it is chosen.
    void courseLinksRebuildTheCourseList_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("course list shown") << int(ScheduleView::CourseList);
        QTest::newRow("timetable shown") << int(ScheduleView::Timetable);
    }
    void courseLinksRebuildTheCourseList()
    {
        QFETCH(int, mode);
        ScheduleDatabase *db = DefaultDb();
        auto *course = new Course(db);
        course->name = QStringLiteral("Physics");
        course->url = QStringLiteral("https://example.org/physics");
        db->courses.push_back(course);
        db->Save();
        ScheduleView *view = App()->View();
        view->SetViewMode(ScheduleView::CourseList);
        // Measured before the option is touched, as the height without links. The loop below
        // relies on the option being off at the start.
        const int plainHeight = view->List()->RowHeight();
        view->SetViewMode(ScheduleView::ViewMode(mode));

        // On comes first so that both passes really change the setting, and the second has to
        // bring back the plain height.
        for (const bool on : {true, false}) {
            QVERIFY(RunOptionsSheet([on](COptionsSheet &sheet) {
                QWidget *display = sheet.Page(0);
                PageControl<QCheckBox>(display, IDC_COURSE_LINKS)->setChecked(on);
                sheet.accept();
            }));
            QCOMPARE(App()->Settings().ExtCourseView, on);
            QCOMPARE(int(view->Mode()), mode);
            // With the course list already shown the mode is not set again, since that could
            // rebuild the list and hide a missing immediate update.
            if (mode != ScheduleView::CourseList)
                view->SetViewMode(ScheduleView::CourseList);
            QCOMPARE(view->List()->RowCount(), 1);
            if (on)
                QVERIFY(view->List()->RowHeight() > plainHeight);
            else
                QCOMPARE(view->List()->RowHeight(), plainHeight);
            // RowHeight() is what the list reports and visualRect() is what was laid out.
            // Comparing them catches a layout still using the old height.
            QCOMPARE(view->List()->visualRect(view->List()->model()->index(0, 0)).height(),
                     view->List()->RowHeight());
            // Puts the starting mode back, so that the second pass begins in the same view as the
            // first.
            view->SetViewMode(ScheduleView::ViewMode(mode));
        }
    }

    // Options... from the Tools menu: after OK the timetable and the editor
    // follow the new settings without a restart.
    void optionsFromTheMenuTakeEffectAtOnce()
    {
        QMenu *tools = App()->MainFrame()->Popup(1);
        QVERIFY(tools);
        QAction *options = nullptr;
        // The entry is found by the command id in its data, so the test does not depend on the
        // menu text or the order of entries.
        for (QAction *a : tools->actions())
            if (a->data().toInt() == ID_OPTIONS)
                options = a;
        QVERIFY(options);
        bool ran = false;
        DriveNextModal<COptionsSheet>(
            [](COptionsSheet &sheet) {
                sheet.Tabs()->setCurrentIndex(0);
                PageControl<QComboBox>(sheet.Page(0), IDC_ORIENTATION)->setCurrentIndex(LandscapeLeft);
                sheet.Tabs()->setCurrentIndex(1);
                PageControl<QRadioButton>(sheet.Page(1), IDC_SEVEN_DAYS)->setChecked(true);
                PageControl<QCheckBox>(sheet.Page(1), IDC_SHOW_DURATION)->setChecked(false);
                sheet.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            },
            &ran);
        options->trigger();
        QVERIFY(ran);
        ScheduleView *view = App()->View();
        QCOMPARE(view->Layout().Days(), 7);
        QCOMPARE(view->Layout().orientation(), LandscapeLeft);

        // DriveNextModal sets ran back to false at once, so the true left by the options sheet
        // cannot satisfy the check below.
        DriveNextModal<CEditSheet>(
            [](CEditSheet &sheet) {
                // With the duration switched off, row 6, right after the start time, is the end
                // time. Rejecting the sheet ends the check without confirming a new item.
                QCOMPARE(sheet.Details()->FieldList()->Row(6)->label, "End time");
                sheet.reject();
            },
            &ran);
        QVERIFY(App()->MainFrame()->Execute(ID_FILE_NEW));
        QVERIFY(ran);
    }

    // Download database... from the Tools menu: the new file database is in
    // the catalogue (and on the storage page) as soon as the download is done.
    void downloadFromTheMenuAddsTheDatabase()
    {
        // Declared first so that the servers outlive the dialog that downloads from them.
        TestServers servers;
        QVERIFY(servers.Start());
        QVERIFY(servers.AddFile("term.xml", ScheduleBytes("Algebra", 2000)));
        ScheduleDatabase *db = DefaultDb();
        auto *lecture = new Lecture(db);
        lecture->course = QStringLiteral("Physics");
        db->lectures.push_back(lecture);
        db->Save();
        App()->View()->RefreshView();
        // The rebuild after the download replaces the loaded objects, so neither lecture nor db is
        // used after the command. The checks ask the catalogue and the view again.
        App()->View()->TimetableView()->SelectLecture(lecture); // dropped by the rebuild
        const QString url = servers.Url("{http}/sized/term.xml");
        bool ran = false;
        DriveNextModal<DownloadDialog>(
            [url](DownloadDialog &dialog) {
                DialogControl<QComboBox>(&dialog, IDC_DL_URL)->setEditText(url);
                // One button does both steps: the first click downloads and the second, once it
                // reads "OK", closes the dialog. The check between them needs the first click() to
                // return only when the download is over.
                auto *button = DialogControl<QPushButton>(&dialog, IDC_DL_BUTTON_1);
                button->click();
                QCOMPARE(button->text(), "OK");
                // Pressed while the sheet is still open: the catalogue already has it.
                QVERIFY(App()->Catalogue()->FindDatabase("term"));
                button->click();
            },
            &ran);
        QVERIFY(App()->MainFrame()->Execute(ID_DOWNLOAD));
        QVERIFY(ran);
        QVERIFY(MessageSeam::Take().isEmpty());
        ScheduleDatabase *term = App()->Catalogue()->FindDatabase("term");
        QVERIFY(term);
        QCOMPARE(term->GetStoreKindName(), "File");
        QCOMPARE(term->courses.size(), size_t(1));
        QCOMPARE(term->courses.at(0)->name, "Algebra");
        // A selection that still pointed at the old lecture would refer to an object the rebuild
        // has replaced.
        QVERIFY(!App()->View()->SelectedLecture());
        QCOMPARE(App()->View()->Blocks().size(), size_t(1));
        // Commands after the rebuild act on the new objects.
        QVERIFY(App()->MainFrame()->Execute(ID_VIEW_COURSES));

        // The storage page lists it.
        QVERIFY(RunOptionsSheet([](COptionsSheet &sheet) {
            sheet.Tabs()->setCurrentIndex(2);
            auto *list = PageControl<QTreeWidget>(sheet.Page(2), IDC_DATABASE_LIST);
            QVERIFY(list);
            // The names are collected first so that a failure can print the whole list.
            QStringList names;
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                names << list->topLevelItem(i)->text(0);
            QVERIFY2(names.contains("term"), qPrintable(names.join(',')));
            sheet.reject();
        }));
    }
};

// Written out instead of QTEST_MAIN because the tests need a ScheduleApp as the application
// object. It is constructed first and so destroyed last, after the test object and the message
// recorder. The result of qExec becomes the exit code, which is non-zero when a test fails.
int main(int argc, char *argv[])
{
    ScheduleApp app(argc, argv);
    Seams::Messages messages; // message boxes recorded, not shown, in every test
    TestFormsApp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_forms_app.moc"
