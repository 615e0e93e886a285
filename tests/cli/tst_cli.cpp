// quillow-cli as a separate process on the test's own stores.
#include "platform/gui/SingleInstance.h"
#include "model/Clock.h"
#include "platform/AppSettings.h"
#include "platform/ObjectStore.h"
#include "platform/gui/Fonts.h"
#include "storage/DatabaseCatalogue.h"
#include "view/ScheduleView.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The program's fonts, as quillow-cli and Quillow have them, before the
// application object exists.
const bool kFontsRegistered = (Fonts::RegisterTahoma(), true);

// What one finished process left behind. status is its exit code, or -1 when it crashed, a value
// that no check for 0, 1 or 3 accepts.
struct Run {
    int status;
    QString out;
    QString err;
};

// Starts the program that the QUILLOW_CLI macro names and blocks until it ends, so a test can look
// at the files and the store right after the call. Without env the child gets this process's own
// environment.
Run Cli(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUILLOW_CLI), args);
    // Exit code and complete output are there only once the process has ended, hence the wait, a
    // minute at the longest, before either is read.
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// A macro because QVERIFY2 returns from the function it stands in: this way a failed command ends
// the test case itself, with the command's error text as the message. It is variadic since the
// commas of a braced argument list would otherwise split it into several macro arguments.
#define CLI_OK(...)                                                                                                    \
    do {                                                                                                               \
        const Run r_ = Cli(__VA_ARGS__);                                                                               \
        QVERIFY2(r_.status == 0, qPrintable(r_.err));                                                                  \
    } while (0)

} // namespace

// The class has no fields: what one command leaves for the next lies in the store on disk, which
// init() empties before each case and each data row.
class CliTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt derives application data and settings places from these two names, so they are set
        // here, before init() first asks for a path.
        QCoreApplication::setOrganizationName(QStringLiteral("Morvane"));
        QCoreApplication::setApplicationName(QStringLiteral("Quillow"));
    }

    // The removals go wherever ObjectStorePath() and Qt point for this process, so the test must
    // be started with a home folder of its own. Their results are not checked, as on a first run
    // there is nothing to remove.
    void init()
    {
        // Every case starts on an empty home.
        QDir(QFileInfo(ObjectStorePath()).absolutePath()).removeRecursively();
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).removeRecursively();
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      QStringLiteral("/Morvane/Quillow.conf"));
    }

    void addListAndTickOff()
    {
        CLI_OK({"add", "course", "--name", "Linear Algebra", "--code", "TDA123", "--start", "2026-09-01", "--end",
                "2026-12-18"});
        CLI_OK({"add", "lecture", "--course", "Linear Algebra", "--weekday", "wed", "--start", "13:15", "--end",
                "15:00", "--location", "HC1"});
        // The exam has a course and a time of day but no subject; the sheet has a subject and a
        // bare date but no course. Both forms have to be accepted.
        CLI_OK({"add", "task", "--type", "Exam", "--course", "Linear Algebra", "--due", "2026-12-20 09:00"});
        CLI_OK({"add", "task", "--subject", "Sheet 3", "--due", "2026-11-02"});

        Run r = Cli({"list", "tasks", "--json"});
        QCOMPARE(r.status, 0);
        QJsonParseError parseError;
        const QJsonArray tasks = QJsonDocument::fromJson(r.out.toUtf8(), &parseError).array();
        // Checked before the contents, because unparsable output would also give an array, an
        // empty one.
        QCOMPARE(parseError.error, QJsonParseError::NoError);
        QCOMPARE(tasks.size(), 2);
        // The exam comes first although it is due on 20 December and the sheet on 2 November: the
        // list is not ordered by due date.
        QCOMPARE(tasks[0].toObject()[QStringLiteral("type")].toString(), QStringLiteral("Exam"));
        QCOMPARE(tasks[0].toObject()[QStringLiteral("due")].toString(), QStringLiteral("2026-12-20 09:00"));
        QCOMPARE(tasks[1].toObject()[QStringLiteral("completed")].toBool(), false);

        // The task is named by its subject here; the sheet was added second, so its completed flag
        // is looked up at index 1.
        CLI_OK({"done", "Sheet 3"});
        r = Cli({"list", "tasks", "--json"});
        QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()).array()[1].toObject()[QStringLiteral("completed")].toBool(),
                 true);

        r = Cli({"list", "lectures"});
        QCOMPARE(r.status, 0);
        // The weekday typed as wed comes back as 2, counted from Monday as 0, and the columns are
        // separated by tabs.
        QVERIFY2(r.out.contains(QStringLiteral("Linear Algebra\t2\t13:15\t15:00\tHC1")), qPrintable(r.out));
    }

    void badInputIsRefusedWithAMessage_data()
    {
        QTest::addColumn<QStringList>("args");
        // As text "9:00" sorts after "10:00", so this row also catches a comparison of the typed
        // strings instead of the times.
        QTest::newRow("end before start") << QStringList{"add", "lecture", "--start", "10:00", "--end", "9:00"};
        // Weekdays count from 0 for Monday to 6 for Sunday, so 9 lies outside the week.
        QTest::newRow("weekday") << QStringList{"add", "lecture", "--weekday", "9"};
        QTest::newRow("colour") << QStringList{"add", "lecture", "--color", "8"};
        QTest::newRow("course dates") << QStringList{"add", "course", "--name", "X", "--start", "2026-10-02", "--end",
                                                     "2026-10-01"};
        QTest::newRow("due") << QStringList{"add", "task", "--due", "tomorrow"};
        QTest::newRow("unknown db") << QStringList{"list", "courses", "--db", "Nope"};
        // The store is empty at this point, so 7 finds no task, whether it is read as a number or
        // as a subject.
        QTest::newRow("unknown task") << QStringList{"done", "7"};
        QTest::newRow("unknown command") << QStringList{"frobnicate"};
        QTest::newRow("missing value") << QStringList{"export", "--ics"};
    }

    // Asks for a failing status and some error text but not for its wording, so messages can be
    // reworded without touching this test.
    void badInputIsRefusedWithAMessage()
    {
        QFETCH(QStringList, args);
        const Run r = Cli(args);
        QVERIFY(r.status != 0);
        QVERIFY(!r.err.isEmpty());
        QVERIFY(Cli({"list", "lectures"}).out.isEmpty()); // nothing was added
    }

    // Help goes to standard output with status 0 and opens with the program and command name. A
    // new command needs its name in this list to be covered.
    void everyCommandHasHelp()
    {
        for (const char *c : {"list", "export", "import", "render", "add", "done"}) {
            const Run r = Cli({QString::fromLatin1(c), QStringLiteral("--help")});
            QCOMPARE(r.status, 0);
            QVERIFY(r.out.startsWith(QStringLiteral("quillow-cli ") + QString::fromLatin1(c)));
        }
    }

    // Sends one lecture out to a calendar file and takes it in twice, from the path and over HTTP,
    // each time into a database that does not exist yet.
    void exportThenImportIntoANewDatabase()
    {
        CLI_OK({"add", "lecture", "--course", "Physics", "--weekday", "1", "--start", "9:00", "--end", "10:00"});
        QTemporaryDir dir;
        const QString ics = dir.filePath(QStringLiteral("week.ics"));
        const Run r = Cli({"export", "--ics", ics});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("Exported 1 lectures")));
        CLI_OK({"import", ics, "--db", "Imported"});
        const Run listed = Cli({"list", "lectures", "--db", "Imported"});
        // The first column is the database, and the time typed as 9:00 is listed as 09:00.
        QVERIFY2(listed.out.contains(QStringLiteral("Imported\tPhysics\t1\t09:00\t10:00")), qPrintable(listed.out));

        // The same file from a web server on loopback.
        QProcess server;
        // http.server hands out its working directory, so this must be set before the start.
        server.setWorkingDirectory(dir.path());
        // Port 0 lets the system pick a free port, which the test learns from the banner. Without
        // -u Python would hold the banner in its buffer, as its output is a pipe, and the wait
        // below would time out.
        server.start(QStringLiteral("/usr/bin/python3"),
                     {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1"});
        QVERIFY(server.waitForReadyRead(10000));
        const QString banner = QString::fromUtf8(server.readAllStandardOutput());
        // From a banner containing "port 43210 (" the first section leaves "43210 (" and what
        // follows, the second cuts at the blank and leaves "43210". Other text gives 0 in toInt()
        // and fails the next check.
        const QString port = banner.section(QStringLiteral(" port "), 1).section(QLatin1Char(' '), 0, 0);
        QVERIFY2(port.toInt() > 0, qPrintable(banner));
        const Run fetched = Cli({"import", QStringLiteral("http://127.0.0.1:%1/week.ics").arg(port), "--db", "FromWeb"});
        // The server would run on by itself. The import's result is already in fetched, so the
        // server is ended before checks that may leave the function.
        server.kill();
        server.waitForFinished();
        QVERIFY2(fetched.status == 0, qPrintable(fetched.err));
        QVERIFY(Cli({"list", "lectures", "--db", "FromWeb"}).out.contains(QStringLiteral("FromWeb\tPhysics")));
        const Run missing = Cli({"import", "http://127.0.0.1:1/none.ics", "--db", "Nothing"});
        QVERIFY(missing.status != 0);
    }

    // libical is loaded for the first export or import; where the one found
    // is not usable, both say so and change nothing.
    void withoutAUsableLibicalExportAndImportSaySo()
    {
        CLI_OK({"add", "lecture", "--course", "Physics", "--weekday", "1", "--start", "9:00", "--end", "10:00"});
        QTemporaryDir dir;
        const QString ics = dir.filePath(QStringLiteral("week.ics"));
        // This export runs with the ordinary environment and leaves a good file, so the import
        // further down cannot fail because of its input.
        QVERIFY(Cli({"export", "--ics", ics}).status == 0);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The loader looks in LD_LIBRARY_PATH before the system's folders, so the library there is
        // the one found under this name.
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(QUILLOW_NOT_LIBICAL_DIR));
        for (const QStringList &args : {QStringList{"export", "--ics", dir.filePath(QStringLiteral("again.ics"))},
                                        QStringList{"import", ics, "--db", "Imported"}}) {
            const Run r = Cli(args, env);
            QCOMPARE(r.status, 1);
            QVERIFY2(r.err.contains(QStringLiteral("libical.so.3 could not be loaded")), qPrintable(r.err));
        }
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("again.ics"))));
        QVERIFY(!Cli({"list", "databases"}).out.contains(QStringLiteral("Imported")));
    }

    // A write does not block while the lock is held: it is refused with status 3 and a message,
    // and the same command succeeds once the lock is released.
    void writesWaitForARunningProgram()
    {
        const QString folder = QFileInfo(ObjectStorePath()).absolutePath();
        // init() removed this folder, and QLockFile does not create missing folders.
        QDir().mkpath(folder);
        QLockFile running(SingleInstance(folder).LockPath());
        QVERIFY(running.tryLock());
        const Run r = Cli({"add", "task", "--due", "2026-12-01"});
        QCOMPARE(r.status, 3);
        QVERIFY(r.err.contains(QStringLiteral("Quillow is running")));
        QCOMPARE(Cli({"list", "tasks"}).status, 0); // reading is fine
        running.unlock();
        CLI_OK({"add", "task", "--due", "2026-12-01"});
    }

    void renderEqualsTheWindow_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("leftHand");
        QTest::newRow("portrait") << QStringLiteral("--portrait") << int(Portrait);
        QTest::newRow("left") << QStringLiteral("--landscape-left") << int(LandscapeLeft);
        QTest::newRow("right") << QStringLiteral("--landscape-right") << int(LandscapeRight);
    }

    // Has the program render a week to a file, draws the same store in a ScheduleView here, and
    // demands equal pixels.
    void renderEqualsTheWindow()
    {
        QFETCH(QString, flag);
        QFETCH(int, leftHand);
        // The two Monday lectures overlap from 10:00 to 10:30, so the comparison covers how a
        // clash is drawn.
        CLI_OK({"add", "lecture", "--course", "Physics", "--weekday", "0", "--start", "9:00", "--end", "10:30",
                "--location", "E1", "--color", "2"});
        CLI_OK({"add", "lecture", "--course", "Chemistry", "--weekday", "0", "--start", "10:00", "--end", "12:00"});
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("week.png"));
        CLI_OK({"render", "--png", png, flag});

        auto store = std::shared_ptr<ObjectStore>(ObjectStore::Open(ObjectStorePath()));
        DatabaseCatalogue catalogue(store);
        catalogue.BuildCatalogue();
        AppSettings settings = AppSettings::Load();
        settings.LeftHand = leftHand;
        // The view is given a pointer to settings and a callback into catalogue, so both are
        // declared before it and are destroyed after it.
        ScheduleView view;
        view.SetSettings(&settings);
        view.SetDatabaseSource([&catalogue] { return catalogue.Databases(); });
        view.resize(view.sizeHint());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.RefreshView();
        // Both pictures are brought to RGB32, which has no alpha, so the result depends on colours
        // and not on the format each one came in.
        const QImage window = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage file = QImage(png).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(file.size(), window.size());
        QVERIFY(file == window);
    }
};

// The render case needs a QApplication for its widget, which QTEST_MAIN creates.
QTEST_MAIN(CliTest)
#include "tst_cli.moc"
