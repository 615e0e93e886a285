// "Export to iCalendar..." and "Import iCalendar..." chosen from the Tools
// menu of the running program, the file dialog answered through its seam.
#include "ProgramFixture.h"
#include "common/Seams.h"
#include "app/CMainFrame.h"
#include "app/FileDialogs.h"
#include "app/ScheduleApp.h"
#include "common/Tmpfs.h"
#include "model/ScheduleDatabase.h"
#include "platform/MessageBox.h"
#include "res/CommandIds.h"
#include "storage/DatabaseCatalogue.h"
#include "view/ItemListCtrl.h"
#include "view/ScheduleView.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One weekly event whose first date, 7 September 2026, is a Monday; the import test relies on this
// when it expects the weekday Monday. The import is expected to count it as one lecture and one
// course. Lines end in CRLF, as the iCalendar format demands.
const QByteArray kWeeklySeminar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
                                  "BEGIN:VEVENT\r\nUID:a\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Seminar\r\n"
                                  "DTSTART:20260907T090000\r\nDTEND:20260907T100000\r\n"
                                  "RRULE:FREQ=WEEKLY;UNTIL=20261218T225959Z\r\nEND:VEVENT\r\n"
                                  "END:VCALENDAR\r\n";

// A file that cannot be opened reads as an empty array, so a missing file makes a check for
// content fail instead of crashing.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opened and every byte was accepted. WriteOnly empties an existing file
// first, and the destructor closes the file on return, so the program finds the whole content when
// it opens the path.
bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// Each test function gets a freshly started program from init(). Choose() drives the menu, and the
// tests then look at three things: the dialogs the seam recorded, the texts in messages_, and the
// file or database left behind.
class TestIcalMenu : public QObject {
    Q_OBJECT
    Seams::Messages messages_; // for the whole run
private:
    // Runs before and after each test, so that neither program state nor a queued dialog answer
    // leaks into the next one.
    void Reset()
    {
        ResetProgram();
        FileDialogSeam::Reset();
    }

    // Chooses the Tools menu item id, answering its file dialog with path.
    void Choose(int id, const QString &path)
    {
        // The answer has to be in place before the trigger below, because the dialog is asked for
        // while the command runs. An empty path stands for a cancelled dialog.
        FileDialogSeam::Answer(path);
        QMenu *tools = App()->MainFrame()->Popup(1);
        // The menu is never really opened here, so the signal is sent by hand to let the program
        // update its items as it would for a user.
        emit tools->aboutToShow();
        for (QAction *a : tools->actions())
            if (a->data().toInt() == id) {
                // A failed check leaves only this helper; the failure is recorded and the calling
                // test goes on from its next line.
                QVERIFY(a->isEnabled());
                a->trigger();
                return;
            }
        // Reached only when no action carries the id, since a match returns above.
        QFAIL("not in the Tools menu");
    }

private slots:
    // QtTest calls this before each test function and each data row. The reset comes first so that
    // InitInstance starts from a clean state.
    void init()
    {
        Reset();
        QVERIFY(App()->InitInstance());
        QVERIFY(dir_.isValid());
    }
    void cleanup() { Reset(); }

    void toolsMenuOrder()
    {
        // Separators are written as "-", so one comparison checks the texts, their order and the
        // grouping.
        QStringList items;
        for (QAction *a : App()->MainFrame()->Popup(1)->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(items, (QStringList{"Options...", "Web browser", "Download database...", "Export to iCalendar...",
                                     "Import iCalendar...", "-", "About..."}));
    }

    void exportWritesTheDatabasesInUse()
    {
        ScheduleDatabase *db = Home();
        auto *lecture = new Lecture(db);
        // Only the name is set and no Course object is added, which is why the message below
        // counts 0 courses.
        lecture->course = QStringLiteral("Physics");
        // Times are seconds since midnight: 9 * 3600 = 32400 is 09:00.
        lecture->start = 9 * 3600;
        lecture->end = 10 * 3600;
        lecture->AddToDatabase(db);
        auto *task = new Task(db);
        task->type = QStringLiteral("Exam");
        task->course = QStringLiteral("Physics");
        task->AddToDatabase(db);

        const QString path = dir_.filePath(QStringLiteral("week.ics"));
        Choose(ID_ICS_EXPORT, path);
        // Choosing Export once must ask for exactly one file, through a save dialog rather than an
        // open dialog.
        const auto asked = FileDialogSeam::Take();
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked[0].save);
        QCOMPARE(asked[0].filter, QStringLiteral("iCalendar files (*.ics);;All files (*)"));
        QVERIFY(asked[0].suggested.endsWith(QStringLiteral("quillow.ics")));
        const QStringList shown = messages_.TakeTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith(QStringLiteral("Exported 1 lectures, 1 tasks and 0 courses")), qPrintable(shown[0]));
        const QByteArray ics = ReadAll(path);
        QVERIFY(ics.startsWith("BEGIN:VCALENDAR"));
        // The lecture becomes the one VEVENT and the task the one VTODO.
        QCOMPARE(ics.count("BEGIN:VEVENT"), 1);
        QCOMPARE(ics.count("BEGIN:VTODO"), 1);
        QVERIFY(ics.contains("Physics"));

        // Databases not in use are left out.
        db->active = false;
        // The same path is used again, so this export has to replace the first file: its VEVENT
        // count goes from 1 to 0.
        Choose(ID_ICS_EXPORT, path);
        QVERIFY(messages_.TakeTexts().value(0).startsWith(QStringLiteral("Exported 0 lectures, 0 tasks and 0 courses")));
        QCOMPARE(ReadAll(path).count("BEGIN:VEVENT"), 0);
    }

    void exportThatCannotBeWrittenKeepsTheOldFile()
    {
        // A read-only file system refuses writes even to root, which plain file permissions would
        // not, so the failure does not depend on who runs the test.
        TmpfsMount mount(dir_.filePath(QStringLiteral("ro")), 1 << 20);
        QVERIFY(mount.IsMounted());
        const QString path = mount.Path() + QStringLiteral("/week.ics");
        QVERIFY(WriteAll(path, "old calendar"));
        // Must come after the old calendar is written; from here on nothing on the mount can
        // change.
        QVERIFY(mount.MakeReadOnly());
        Choose(ID_ICS_EXPORT, path);
        const auto shown = messages_.Take();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.startsWith(QStringLiteral("Unable to write the iCalendar file.")));
        QVERIFY(shown[0].text.contains(QDir::toNativeSeparators(path)));
        QCOMPARE(shown[0].icon, MsgIcon::Stop);
        // The old bytes must still be there in full, neither emptied nor partly overwritten by the
        // failed export.
        QCOMPARE(ReadAll(path), QByteArray("old calendar"));
    }

    void cancelledDialogsDoNothing()
    {
        Choose(ID_ICS_EXPORT, QString());
        Choose(ID_ICS_IMPORT, QString());
        // Both commands did ask for a file, so the silence checked below comes from the cancelled
        // answer and not from a command that never ran.
        QCOMPARE(FileDialogSeam::Take().size(), 2);
        QVERIFY(messages_.TakeTexts().isEmpty());
        QVERIFY(Home()->lectures.empty());
    }

    void importAddsToTheDefaultDatabase()
    {
        const QString path = dir_.filePath(QStringLiteral("seminar.ics"));
        QVERIFY(WriteAll(path, kWeeklySeminar));
        // The course list is on screen before the import, so the row found further down shows that
        // the view was refreshed without further action.
        QVERIFY(App()->MainFrame()->Execute(ID_VIEW_COURSES));
        Choose(ID_ICS_IMPORT, path);
        QCOMPARE(FileDialogSeam::Take().value(0).save, false);
        const QStringList shown = messages_.TakeTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith(QStringLiteral("Imported 1 lectures, 1 courses and 0 tasks.")), qPrintable(shown[0]));
        QCOMPARE(Home()->lectures.size(), size_t(1));
        // The weekday is derived from DTSTART, 2026-09-07, a Monday.
        QCOMPARE(Home()->lectures[0]->weekday, int(Monday));
        // Shown at once and saved at once.
        QCOMPARE(App()->View()->List()->RowCount(), 1);
        QCOMPARE(App()->View()->List()->RowAt(0)->text, QStringLiteral("Seminar"));
        // Restarting makes the program load its database again, so the counts that follow come
        // from storage and not from the objects in memory.
        App()->ExitInstance();
        QVERIFY(App()->InitInstance());
        QCOMPARE(Home()->lectures.size(), size_t(1));
        QCOMPARE(Home()->courses.size(), size_t(1));
    }

    void importThatCannotBeUsedChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("message");
        QTest::newRow("not iCalendar") << QByteArray("hello, this is a letter\n")
                                       << "The file %1 is not an iCalendar document. Nothing was imported.";
        // The event itself is complete; only the enclosing VCALENDAR is absent, and that alone
        // must refuse the file.
        QTest::newRow("an event without its calendar")
            << QByteArray("BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:Seminar\r\nDTSTART:20260907T090000\r\nEND:VEVENT\r\n")
            << "The file %1 is not an iCalendar document. Nothing was imported.";
        // The length is given because the data holds zero bytes: 8 bytes, three zeros, a carriage
        // return and 4 letters make 16. Without it the array would end at the first zero.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                << "The file %1 is not an iCalendar document. Nothing was imported.";
        // The expected text stops after "Reason: " because what follows depends on the system; the
        // test compares only the start of the message.
        QTest::newRow("missing file") << QByteArray() << "Unable to read the file.\n\nFile: %1\nReason: ";
    }
    void importThatCannotBeUsedChangesNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString path = dir_.filePath(QStringLiteral("in.ics"));
        // dir_ is shared by all rows, so the file of the previous row has to go, or the "missing
        // file" row would find it.
        QFile::remove(path);
        if (!content.isEmpty())
            QVERIFY(WriteAll(path, content));
        Choose(ID_ICS_IMPORT, path);
        const QStringList shown = messages_.TakeTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith(message.arg(QDir::toNativeSeparators(path))), qPrintable(shown[0]));
        QVERIFY(Home()->lectures.empty() && Home()->courses.empty() && Home()->tasks.empty());
        // The second look after a restart shows that nothing was written to storage either.
        App()->ExitInstance();
        QVERIFY(App()->InitInstance());
        QVERIFY(Home()->lectures.empty() && Home()->courses.empty());
    }

private:
    // One folder for the whole run, deleted with the test object.
    QTemporaryDir dir_;
};

int main(int argc, char *argv[])
{
    // Built before the test object and destroyed after it, so the application exists for as long
    // as the test's members do.
    ScheduleApp app(argc, argv);
    TestIcalMenu test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_icalmenu.moc"
