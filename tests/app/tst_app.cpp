/*
 * Runs the program through its one ScheduleApp instance: start-up and its failures, the object
 * store, commands, menus, the HTML viewer and the screen zoom. main builds the application and the
 * message recorder, then hands TestApp to QTest. Before a test runs, resetStore closes the program
 * and wipes its folders, settings and recorded messages, so a test sets up files or settings first
 * and then calls InitInstance itself. Message boxes are answered from a queue filled beforehand
 * and read back with MessageSeam::Take, which also empties the record. Modal dialogs are answered
 * by timers started before the key press that opens them.
 */
#include "common/Seams.h"
#include "app/CMainFrame.h"
#include "app/CommandRouter.h"
#include "app/ScheduleApp.h"
#include "app/StartupEnvironment.h"
#include "platform/Registry.h"
#include "platform/MessageBox.h"
#include "platform/ObjectStore.h"
#include "res/CommandIds.h"
#include "storage/DatabaseCatalogue.h"
#include "res/ControlIds.h"
#include "storage/gui/NewDatabaseDlg.h"
#include "model/ScheduleDatabase.h"
#include "view/ScheduleView.h"
#include "view/TimetableWidget.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

// A link of the command chain that records what reaches it.
struct FakeTarget : CommandTarget {
    // An id missing from disabled counts as enabled even when the target does not handle it, so a
    // router has to ask HandlesCommand before it believes IsCommandEnabled.
    QList<int> handles;
    QList<int> disabled;
    QList<int> ran;
    bool HandlesCommand(int id) const override { return handles.contains(id); }
    bool IsCommandEnabled(int id) const override { return !disabled.contains(id); }
    void RunCommand(int id) override { ran << id; }
};

// A file that cannot be opened reads as empty, so a comparison with non-empty bytes also fails
// when the file is gone.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt hands over the URL by calling a slot by its name, so open must stay a slot of a Q_OBJECT
// class under exactly that name.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// QTest runs the private slots as tests in the order they are declared, except the specially named
// ones: init runs before each test, cleanupTestCase once after the last, and a name ending in
// _data supplies rows.
class TestApp : public QObject {
    Q_OBJECT
private:
    ScheduleApp *app() { return ScheduleApp::Instance(); }

    // Also runs after a test that stopped halfway, since a failed check returns at once and leaves
    // its own tidying undone. It therefore cannot assume what state the program or its folders are
    // in.
    void resetStore()
    {
        // The program is closed before its files go, so nothing still holds the store open or
        // writes to it after the wipe.
        app()->ExitInstance();
        const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // The path may hold a plain file instead of a folder:
        // storeThatCannotBeCreatedGives40002Once puts one there, and removing a folder's contents
        // would not clear it.
        QFileInfo info(dataDir);
        if (info.isFile())
            QFile::remove(dataDir);
        else
            QDir(dataDir).removeRecursively();
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Quillow").removeRecursively();
        QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Quillow"));
        settings.clear();
        settings.sync();
        // Messages the last test left unread are thrown away, because the tests count boxes
        // exactly.
        MessageSeam::Take();
    }

private slots:
    void init() { resetStore(); }
    void cleanupTestCase() { resetStore(); }

    void firstStartCreatesTheStoreAndShowsTheWindow()
    {
        QVERIFY(app()->InitInstance());
        QVERIFY(MessageSeam::Take().isEmpty());
        QVERIFY(QFile::exists(ObjectStorePath()));
        QVERIFY(app()->Store());
        CMainFrame *frame = app()->MainFrame();
        QVERIFY(frame->isVisible());
        QCOMPARE(frame->windowTitle(), QStringLiteral("Quillow"));
        QCOMPARE(frame->width(), 240);
        QCOMPARE(app()->View()->width(), 240);
        QCOMPARE(app()->Palette()[2], ColorRef(0xA0A0FF));
        QCOMPARE(app()->Palette()[8], ColorRef(0xC0C0C0));

        // The catalogue starts with one local database, the default and in use.
        const auto &dbs = app()->Catalogue()->Databases();
        QCOMPARE(dbs.size(), std::size_t(1));
        QCOMPARE(dbs[0]->key, QStringLiteral("Default"));
        QCOMPARE(dbs[0]->GetStoreKindName(), QStringLiteral("Device local"));
        QVERIFY(dbs[0]->active);
        QCOMPARE(app()->Catalogue()->DefaultDatabase(), dbs[0]);
        QCOMPARE(RegReadString("DefaultDB"), QStringLiteral("Default"));
        QCOMPARE(RegReadString("UsedDatabases"), QStringLiteral("Default"));
        // A second start opens what the first created.
        app()->ExitInstance();
        // No reset lies between the two starts, so the store and settings written by the first are
        // what this one finds.
        QVERIFY(app()->InitInstance());
        QVERIFY(MessageSeam::Take().isEmpty());
    }

    // The files of databases not in use load once the window is up, and what
    // did not load is reported then, once.
    void othersLoadOnceTheWindowIsUp()
    {
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Quillow";
        // The reset removed this folder, so it has to exist again before files can be written into
        // it.
        QVERIFY(QDir().mkpath(docs));
        // A failed QVERIFY in here returns from the lambda only: the failure is recorded, but the
        // test itself carries on.
        const auto write = [&docs](const char *name, const QByteArray &text) {
            QFile f(docs + u'/' + QLatin1String(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        write("term.xml", "<schedule><course name='In use'/></schedule>");
        write("old.xml", "<schedule><course name='Old'/><course name='Older'/></schedule>");
        // The course element is never closed, so the XML is not well formed and the file cannot be
        // loaded.
        write("broken.xml", "<schedule><course name='lost'></schedule>");
        // Only term.xml is named in the settings, and before the start that reads them. The other
        // two files must be found by their place in the folder.
        RegWriteString("DefaultDB", docs + "/term.xml");
        RegWriteString("UsedDatabases", docs + "/term.xml");
        QVERIFY(app()->InitInstance());
        // Silence here shows that the broken file was not yet reported when InitInstance returned.
        QVERIFY(MessageSeam::Take().isEmpty());
        QList<MessageSeam::Shown> shown;
        // Take empties the record, so each poll adds its result to shown instead of replacing it.
        // The inner parentheses keep the comma expression a single macro argument.
        QTRY_VERIFY((shown += MessageSeam::Take(), !shown.isEmpty()));
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.contains(QStringLiteral("broken.xml")));
        QVERIFY(!app()->Catalogue()->OthersLoading());
        QStringList seen;
        for (const ScheduleDatabase *db : app()->Catalogue()->Databases())
            seen << db->GetDisplayName() + u'=' + QString::number(db->courses.size()) + (db->active ? "+" : "");
        // Each entry reads name=courses, with a plus sign for a database in use. Sorting keeps the
        // catalogue's own order out of the comparison, and the broken file must not appear at all.
        seen.sort();
        QCOMPARE(seen, QStringList({"old=2", "term=1+"}));
        // Gives a second report of the same file time to turn up before the record is checked
        // again.
        QTest::qWait(200);
        QVERIFY(MessageSeam::Take().isEmpty());
    }

    void storeThatIsNotADatabaseEndsStartUpUntouched()
    {
        QDir().mkpath(QFileInfo(ObjectStorePath()).absolutePath());
        // The text has 48 characters with its line feed; a length of 49 takes in the literal's
        // closing zero byte too. The explicit length keeps that byte in the array.
        const QByteArray garbage("this is not an SQLite database, just some bytes\n", 49);
        {
            // The inner block closes the file, and so flushes it, before the program opens the
            // same path.
            QFile f(ObjectStorePath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(garbage);
        }
        QVERIFY(!app()->InitInstance());
        const auto shown = MessageSeam::Take();
        QCOMPARE(shown.size(), 1);
        // The fixed text, then where and why.
        QVERIFY(shown[0].text.startsWith(QStringLiteral("Unable to load lecture information. The program will now quit.")));
        QVERIFY(shown[0].text.contains(QDir::toNativeSeparators(ObjectStorePath())));
        QVERIFY(shown[0].text.contains(QStringLiteral("file is not a database")));
        QCOMPARE(shown[0].icon, MsgIcon::Stop);
        // A start-up that recreated or repaired the store would change these bytes, and with them
        // the user's only copy.
        QCOMPARE(ReadAll(ObjectStorePath()), garbage);
    }

    void storeThatCannotBeCreatedGives40002Once()
    {
        // A file where the data folder should be: nothing can be created there.
        const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // Only the parent is made, so that the data folder's own name is still free for the file
        // below.
        QDir().mkpath(QFileInfo(dataDir).absolutePath());
        {
            QFile f(dataDir);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(!app()->InitInstance());
        auto shown = MessageSeam::Take();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.startsWith(QStringLiteral("Unable to initialize the lecture database. It will be unavailable.")));
        // This is the system's wording for a path that runs through a plain file, so the reason
        // shown comes from the failed call.
        QVERIFY(shown[0].text.contains(QStringLiteral("Not a directory")));
        // Creation is tried once per process.
        QVERIFY(!app()->CreateObjectStore(nullptr));
        QVERIFY(MessageSeam::Take().isEmpty());
    }

    void deleteObjectStoreRemovesTheFile()
    {
        // The store is missing: opening creates it, unless this start-up has
        // tried creation already, when it fails without a word and creates nothing.
        QVERIFY(!QFile::exists(ObjectStorePath()));
        // Both outcomes are accepted, since the result depends on whether creation was tried
        // before. The checks below only demand that the return value, the open store and the file
        // on disk agree.
        const bool opened = app()->OpenObjectStore(nullptr);
        QCOMPARE(app()->Store() != nullptr, opened);
        QCOMPARE(QFile::exists(ObjectStorePath()), opened);
        QVERIFY(MessageSeam::Take().isEmpty());
        if (!opened) {
            // Makes the file without going through the application, so the rest of the test has a
            // store to open in either case.
            QVERIFY(ObjectStore::Create(ObjectStorePath()));
            QVERIFY(app()->OpenObjectStore(nullptr));
        }
        QVERIFY(QFile::exists(ObjectStorePath()));
        app()->DeleteObjectStore();
        QVERIFY(!app()->Store());
        QVERIFY(!QFile::exists(ObjectStorePath()));
        // Closed first: it is opened to be deleted.
        QVERIFY(ObjectStore::Create(ObjectStorePath()));
        app()->DeleteObjectStore();
        QVERIFY(!QFile::exists(ObjectStorePath()));
    }

    void deleteEverythingCommand()
    {
        QVERIFY(app()->InitInstance());
        CMainFrame *frame = app()->MainFrame();
        // The answer is queued first because the box takes it inside Execute, which returns only
        // after the command has finished.
        MessageSeam::QueueAnswer(MsgAnswer::No);
        // Execute tells whether the command was run, not what the user answered, so it is true
        // after a No as well.
        QVERIFY(frame->Execute(ID_DELETE_OBJECT_STORE));
        auto shown = MessageSeam::Take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("Delete database? (Program will then quit)"));
        QCOMPARE(shown[0].icon, MsgIcon::Stop);
        QVERIFY(QFile::exists(ObjectStorePath()));
        QCOMPARE(app()->Catalogue()->Databases().size(), std::size_t(1));

        int quits = 0;
        // Counts requests to quit for as long as this object lives, which is to the end of the
        // test.
        const Seams::QuitHandler<ScheduleApp> quitHandler(app(), [&quits] { ++quits; });
        MessageSeam::QueueAnswer(MsgAnswer::Yes);
        QVERIFY(frame->Execute(ID_DELETE_OBJECT_STORE));
        QVERIFY(!QFile::exists(ObjectStorePath()));
        QCOMPARE(quits, 0); // posted, not run inside the command
        QTRY_COMPARE(quits, 1);
    }

    void ctrlDOpensNewDatabase()
    {
        QVERIFY(app()->InitInstance());
        CMainFrame *frame = app()->MainFrame();
        // Shortcuts are delivered to the active window only, so the key press below has to wait
        // for activation.
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame));
        bool answered = false;
        // The dialog runs its own event loop inside keyClick, so code after the key press is too
        // late to answer it. The timer is set beforehand and fires within that loop.
        QTimer::singleShot(0, frame, [&answered] {
            auto *dialog = qobject_cast<CNewDatabaseDlg *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // The controls carry their resource number, written in decimal, as object name.
            dialog->findChild<QLineEdit *>(QString::number(IDC_DATABASE_NAME))->setText("Term");
            dialog->findChild<QRadioButton *>(QString::number(IDC_FILE_DATABASE))->setChecked(true);
            dialog->accept();
            answered = true;
        });
        QTest::keyClick(frame, Qt::Key_D, Qt::ControlModifier);
        // Still false when no dialog came up or the lambda's own check failed, since both leave
        // the lambda before the flag is set.
        QVERIFY(answered);
        const auto shown = MessageSeam::Take();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text,
                 QStringLiteral("A new database has been created. It will be referred to as \"Term\"."));
        ScheduleDatabase *term = app()->Catalogue()->FindDatabase("Term");
        QVERIFY(term);
        QCOMPARE(term->GetStoreKindName(), QStringLiteral("File"));
        // For a file database the key is the path of its file.
        QVERIFY(QFile::exists(term->key));
        QVERIFY(term->active);
    }

    void copyAndPasteThroughTheClipboard()
    {
        QVERIFY(app()->InitInstance());
        ScheduleDatabase *db = app()->Catalogue()->DefaultDatabase();
        auto *lecture = new Lecture(db);
        lecture->course = QStringLiteral("Physics");
        // Times are in seconds: 36000 is 10 x 3600 and 39600 is 11 x 3600, a lecture of one hour.
        lecture->start = 36000;
        lecture->end = 39600;
        db->lectures.push_back(lecture);
        // The lecture must already be in the database's list: the timetable drops a selection it
        // cannot find in an active database.
        app()->View()->TimetableView()->SelectLecture(lecture);
        // Emptied first, so that the text found below can only have come from the copy command.
        QGuiApplication::clipboard()->clear();
        QVERIFY(app()->MainFrame()->Execute(ID_COPY));
        QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("<lecture course=\"Physics\"")));

        QVERIFY(app()->MainFrame()->Execute(ID_PASTE));
        QCOMPARE(db->lectures.size(), std::size_t(2));
        QCOMPARE(db->lectures[1]->course, QStringLiteral("Physics"));
        QCOMPARE(db->lectures[1]->end, 39600);
        // Saved at once: a restart finds both.
        app()->ExitInstance();
        QVERIFY(app()->InitInstance());
        // Counts the lecture the test pushed into the list by hand as well as the pasted one.
        QCOMPARE(app()->Catalogue()->DefaultDatabase()->lectures.size(), std::size_t(2));
    }

    void routingOrderAndEnabling()
    {
        // Id 1 is handled by the view and the frame, 2 by the view alone but disabled, 3 by the
        // frame and the application, 4 by the application alone and 5 by none.
        FakeTarget view, frame, application;
        view.handles = {1, 2};
        view.disabled = {2};
        frame.handles = {1, 3};
        application.handles = {3, 4};
        CommandRouter router;
        router.SetTargets({&view, &frame, &application});

        QVERIFY(router.Execute(1)); // the view sees it first
        QCOMPARE(view.ran, QList<int>{1});
        QVERIFY(frame.ran.isEmpty());
        QVERIFY(!router.Execute(2)); // the view handles it and says disabled
        QVERIFY(!router.IsEnabled(2));
        QCOMPARE(view.ran.size(), 1);
        // The view does not handle 3, so the search moves on and stops at the frame, although the
        // application handles it too.
        QVERIFY(router.Execute(3));
        QCOMPARE(frame.ran, QList<int>{3});
        QVERIFY(router.Execute(4));
        QCOMPARE(application.ran, QList<int>{4});
        QVERIFY(!router.Execute(5)); // nobody
        // Each target would call 5 enabled if asked, so the router must answer no because none of
        // them handles it.
        QVERIFY(!router.IsEnabled(5));
    }

    void menuBarAndToolbar()
    {
        QVERIFY(app()->InitInstance());
        CMainFrame *frame = app()->MainFrame();
        QToolBar *bar = frame->CommandBar();
        QCOMPARE(frame->toolBarArea(bar), Qt::BottomToolBarArea);

        // The number in the object name identifies the menu that the button opens.
        auto *edit = bar->findChild<QToolButton *>(QStringLiteral("menuButton32823"));
        auto *tools = bar->findChild<QToolButton *>(QStringLiteral("menuButton106"));
        QVERIFY(edit && tools);
        QCOMPARE(edit->text(), QStringLiteral("Edit"));
        QCOMPARE(tools->text(), QStringLiteral("Tools"));
        QStringList editItems, toolItems;
        // Separators become dashes, so their position is compared along with the texts.
        for (QAction *a : edit->menu()->actions()) editItems << (a->isSeparator() ? "-" : a->text());
        for (QAction *a : tools->menu()->actions()) toolItems << (a->isSeparator() ? "-" : a->text());
        QCOMPARE(editItems, (QStringList{"Cut", "Copy", "Paste", "-", "Delete"}));
        QCOMPARE(toolItems, (QStringList{"Options...", "Web browser", "Download database...", "Export to iCalendar...",
                                         "Import iCalendar...", "-", "About..."}));

        QStringList tips;
        QList<int> ids;
        for (QAction *a : bar->actions()) {
            // An action without data converts to 0, which leaves out the entries of the bar that
            // stand for no command.
            if (a->data().toInt() > 0) {
                tips << a->toolTip();
                ids << a->data().toInt();
            }
        }
        QCOMPARE(ids, (QList<int>{ID_ITEM_INFO, ID_VIEW_TIMETABLE, ID_VIEW_COURSES, ID_VIEW_TASKS}));
        QCOMPARE(tips, (QStringList{"View/edit selection", "Schedule", "Courses", "Tasks"}));
        // The frame's own list has three more tips, placed before the four of the command buttons.
        QCOMPARE(frame->ToolTipTexts(),
                 (QStringList{"New", "File", "Switch portrait/landscape", "View/edit selection", "Schedule",
                              "Courses", "Tasks"}));
    }

    void commandsWithoutRulesAreEnabledAndTheToolbarFollowsTheMode()
    {
        QVERIFY(app()->InitInstance());
        CMainFrame *frame = app()->MainFrame();
        for (int id : {ID_CUT, ID_COPY, ID_PASTE, ID_DELETE, ID_OPTIONS, ID_DOWNLOAD, ID_APP_ABOUT, ID_VIEW_TIMETABLE,
                       ID_VIEW_COURSES, ID_VIEW_TASKS, ID_NEW_DATABASE, ID_COPY_DATABASE, ID_DELETE_OBJECT_STORE,
                       ID_FILE_NEW})
            QVERIFY2(frame->Router().IsEnabled(id), qPrintable(QString::number(id)));
        QVERIFY(!frame->Router().IsEnabled(ID_ITEM_INFO)); // nothing selected
        // The view handles the item commands, not the application.
        for (int id : {ID_COPY, ID_PASTE, ID_NEW_DATABASE, ID_COPY_DATABASE, ID_DELETE_OBJECT_STORE})
            QVERIFY(!app()->HandlesCommand(id));

        QMenu *edit = frame->Popup(0);
        // Emitted by hand so that whatever the menu refreshes on opening has run, without a popup
        // appearing and waiting for input.
        emit edit->aboutToShow();
        for (QAction *a : edit->actions())
            QVERIFY(a->isSeparator() || a->isEnabled());

        // Reads the buttons afresh on each call. Comparing the whole list also catches a button of
        // the former mode that stayed checked.
        const auto checkedButtons = [frame] {
            QList<int> ids;
            for (QAction *a : frame->CommandBar()->actions())
                if (a->isCheckable() && a->isChecked())
                    ids << a->data().toInt();
            return ids;
        };
        QCOMPARE(checkedButtons(), QList<int>{ID_VIEW_TIMETABLE});
        for (QAction *a : frame->CommandBar()->actions())
            if (a->data().toInt() == ID_VIEW_TASKS)
                a->trigger();
        QCOMPARE(app()->View()->Mode(), ScheduleView::TaskList);
        QCOMPARE(checkedButtons(), QList<int>{ID_VIEW_TASKS});
        app()->View()->SetViewMode(ScheduleView::CourseList); // not through the toolbar
        QCOMPARE(checkedButtons(), QList<int>{ID_VIEW_COURSES});
    }

    void enterOnASelectedLectureOpensItsEditor()
    {
        QVERIFY(app()->InitInstance());
        CMainFrame *frame = app()->MainFrame();
        ScheduleDatabase *db = app()->Catalogue()->DefaultDatabase();
        auto *lecture = new Lecture(db);
        lecture->course = QStringLiteral("Physics");
        lecture->start = 9 * 3600;
        lecture->end = 10 * 3600;
        db->lectures.push_back(lecture);
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame));
        QString opened;
        // The class name is noted before reject ends the dialog's event loop and lets keyClick
        // return. With no dialog open it does nothing and opened stays empty.
        const auto closeSheet = [&opened] {
            if (auto *sheet = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                opened = QString::fromLatin1(sheet->metaObject()->className());
                sheet->reject();
            }
        };
        QTimer::singleShot(0, frame, closeSheet);
        QTest::keyClick(frame, Qt::Key_Return); // nothing selected: Info is disabled
        QVERIFY(opened.isEmpty());
        // With no dialog to run an event loop, the first timer may still be waiting. It is allowed
        // to expire here, so that it cannot act in the second half.
        QTest::qWait(10);

        app()->View()->TimetableView()->SelectLecture(lecture);
        QTimer::singleShot(0, frame, closeSheet);
        QTest::keyClick(frame, Qt::Key_Return);
        QCOMPARE(opened, QStringLiteral("CEditSheet"));
    }

    void acceleratorsQuitAndDoNothing()
    {
        QVERIFY(app()->InitInstance());
        CMainFrame *frame = app()->MainFrame();
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame));
        QTest::keyClick(frame, Qt::Key_O, Qt::ControlModifier);
        QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(frame->isVisible());
        // Two different questions: IsEnabled is whether the command may run now, IsHandled whether
        // a target takes it at all.
        QVERIFY(!frame->Router().IsEnabled(ID_FILE_OPEN));
        QVERIFY(!frame->Router().IsHandled(ID_FILE_SAVE));
        QTest::keyClick(frame, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!frame->isVisible());
    }

    void htmlViewerLoadsOrNot()
    {
        // Set before the start, because InitInstance is what tries to load the viewer.
        app()->SetHtmlViewerPath(QStringLiteral(QUILLOW_HTMLVIEW_PATH));
        QVERIFY(app()->InitInstance());
        QVERIFY(app()->IsHtmlViewerLoaded());
        QVERIFY(app()->HtmlViewerReady());
        app()->ExitInstance();

        app()->SetHtmlViewerPath(QDir::temp().filePath("no-such-viewer.so"));
        QVERIFY(app()->InitInstance());
        QVERIFY(!app()->IsHtmlViewerLoaded());
        QVERIFY(!app()->HtmlViewerReady());
        app()->ExitInstance();

        // A library without the export counts as not loaded either.
        app()->SetHtmlViewerPath(QStringLiteral(QUILLOW_NOT_A_VIEWER_PATH));
        // This library does exist, unlike the one before, so the refusal has to come from the
        // lookup of the export.
        QVERIFY(app()->InitInstance());
        QVERIFY(!app()->IsHtmlViewerLoaded());
        QVERIFY(!app()->HtmlViewerReady());
    }

    void externalBrowserAsksToQuit()
    {
        app()->SetHtmlViewerPath(QStringLiteral(QUILLOW_HTMLVIEW_PATH));
        // Chosen before the start, so there is no loaded viewer to give up and hence no reason to
        // ask.
        RegWriteInt("ExternalWebBrowser", 1);
        QVERIFY(app()->InitInstance());
        QVERIFY(!app()->IsHtmlViewerLoaded()); // never loaded, never asked
        QVERIFY(MessageSeam::Take().isEmpty());

        RegWriteInt("ExternalWebBrowser", 0);
        app()->LoadSettings(); // the options sheet closes
        QVERIFY(app()->IsHtmlViewerLoaded());

        RegWriteInt("ExternalWebBrowser", 1);
        // Refusing leaves both the setting at 1 and the viewer loaded, so the next LoadSettings
        // must ask again. The second round shows that a No is not remembered.
        for (int round = 0; round < 2; ++round) {
            MessageSeam::QueueAnswer(MsgAnswer::No);
            app()->LoadSettings();
            const auto shown = MessageSeam::Take();
            QCOMPARE(shown.size(), 1);
            QVERIFY(shown[0].text.startsWith("The external web browser will be used the next time Quillow"));
            QCOMPARE(shown[0].buttons, MsgButtons::YesNo);
            QCOMPARE(shown[0].icon, MsgIcon::Information);
            QVERIFY(app()->IsHtmlViewerLoaded());
        }
        int quits = 0;
        const Seams::QuitHandler<ScheduleApp> quitHandler(app(), [&quits] { ++quits; });
        MessageSeam::QueueAnswer(MsgAnswer::Yes);
        app()->LoadSettings();
        // The request is waited for, as it need not have arrived when LoadSettings returns.
        QTRY_COMPARE(quits, 1);
    }

    void helpCommandOpensTheHelpPage()
    {
        QVERIFY(app()->InitInstance());
        UrlCatcher catcher;
        // Catches file addresses for the length of the command, so no browser is started.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        QVERIFY(app()->MainFrame()->Execute(ID_HELP));
        // Taken away before the catcher's contents are checked, since a failed check returns at
        // once and would leave the handler in place.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls[0].fragment(), QStringLiteral("help"));
        QVERIFY(catcher.urls[0].path().endsWith("quillow.htm"));
        // toLocalFile leaves out the fragment, so this looks for the page itself on disk.
        QVERIFY(QFile::exists(catcher.urls[0].toLocalFile()));
    }

    // Supplies the rows for zoomFitsTheScreen, which runs once for each. They show that the zoom
    // does not rise with every larger screen, as 1080 and 1440 both give 2, and that it stays at 4
    // from 2160 up to 10000.
    void zoomFitsTheScreen_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("zoom");
        QTest::newRow("small") << 480 << 1;
        QTest::newRow("1080p") << 1080 << 2;
        QTest::newRow("1440p") << 1440 << 2;
        QTest::newRow("4k") << 2160 << 4;
        QTest::newRow("huge") << 10000 << 4;
    }
    void zoomFitsTheScreen()
    {
        // Looks the column up by this variable's name, so it must match the name given to
        // addColumn.
        QFETCH(int, height);
        QFETCH(int, zoom);
        QCOMPARE(ZoomForScreenHeight(height), zoom);
    }
};

int main(int argc, char *argv[])
{
    // Built first and destroyed last, because the tests reach the program through
    // ScheduleApp::Instance and their windows need the application object to exist.
    ScheduleApp app(argc, argv);
    Seams::Messages messages; // message boxes recorded, not shown, in every test
    TestApp test;
    // The result is non-zero when tests failed, which makes it the exit code that a test runner
    // reads.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app.moc"
