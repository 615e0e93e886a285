// Installs the build into a temporary prefix, as a packager would, and runs
// the installed program from there.
#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Base name shared by the desktop entry, the metainfo, the MIME package and the icons; the paths
// tested below are built from it.
const QString kAppId = QStringLiteral("org.morvane.Quillow");

// Outcome of a child process. An exitCode of -1 means that it did not start, did not end in time
// or crashed, so a test for 0 covers these cases too.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end and collects its output. It blocks for up to 10 seconds until the
// start and up to 120 seconds until the end. The default environment is read anew at each call, so
// variables set with qputenv in the meantime reach the child.
Run RunProgram(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Run run;
    if (!process.waitForStarted(10000) || !process.waitForFinished(120000)) {
        // After the kill, the second wait lets the process end before the QProcess is destroyed.
        // The text in err is what the calling test prints.
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("did not run or did not end: ") + program;
        return run;
    }
    // After a crash exitCode() has no meaning, so it is replaced by -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// Looks the program up in PATH; an empty string means that it was not found.
QString Tool(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

} // namespace

// initTestCase installs once and the tests then read the same prefix, so none of them should
// change it. Should initTestCase fail, Qt Test skips the others.
class TestInstall : public QObject {
    Q_OBJECT

private:
    // Root of the installation. QTemporaryDir removes it together with the test object.
    QTemporaryDir prefix_;
    // Data directory for the MIME database, apart from the prefix so that the compiled files do
    // not mix with the installed ones.
    QTemporaryDir mime_;
    // Joins the path to the prefix without checking that the file exists.
    QString Installed(const QString &relative) const { return prefix_.filePath(relative); }

    // The desktop's MIME database as update-mime-database builds it from the
    // system's types and the installed package, the only one this process
    // looks at from now on; the tool says nothing when the package is sound.
    bool CompileMimeDatabase()
    {
        const QString program = Tool(QStringLiteral("update-mime-database"));
        const QString packages = mime_.filePath(QStringLiteral("share/mime/packages"));
        if (program.isEmpty() || !QDir().mkpath(packages)) {
            qWarning("update-mime-database is not installed");
            return false;
        }
        // The system's own types are needed beside the installed package: the rows that expect
        // application/xml depend on them. QFile::copy does not overwrite, so this works on a fresh
        // directory and fails on a second call.
        const QString system = QStringLiteral("/usr/share/mime/packages/freedesktop.org.xml");
        if (!QFile::copy(system, packages + QStringLiteral("/freedesktop.org.xml"))
            || !QFile::copy(Installed(QStringLiteral("share/mime/packages/%1.xml").arg(kAppId)),
                            packages + QStringLiteral("/%1.xml").arg(kAppId)))
            return false;
        const QByteArray dataDirs = QFile::encodeName(mime_.filePath(QStringLiteral("share")));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The tool prints a note when its target lies outside the data search path. As any text on
        // stderr counts as a failure below, the child gets the temporary directory as its search
        // path.
        env.insert(QStringLiteral("XDG_DATA_DIRS"), QString::fromLocal8Bit(dataDirs));
        const Run run = RunProgram(program, {mime_.filePath(QStringLiteral("share/mime"))}, env);
        if (run.exitCode != 0 || !run.err.trimmed().isEmpty()) {
            qWarning("%s", qPrintable(run.err));
            return false;
        }
        // Has to happen before the first QMimeDatabase query in this process. Programs started
        // later inherit the value as well, since RunProgram passes on the current environment.
        qputenv("XDG_DATA_DIRS", dataDirs);
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(prefix_.isValid());
        // Uses the install step of CMake on the finished build, with the prefix given here in
        // place of the configured one.
        const Run run = RunProgram(QStringLiteral(QUILLOW_CMAKE),
                                   {QStringLiteral("--install"), QStringLiteral(QUILLOW_BUILD_DIR),
                                    QStringLiteral("--prefix"), prefix_.path()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QVERIFY(CompileMimeDatabase());
    }

    void installedFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("program") << QStringLiteral("bin/quillow");
        QTest::newRow("help page") << QStringLiteral("share/quillow/quillow.htm");
        QTest::newRow("desktop entry") << QStringLiteral("share/applications/%1.desktop").arg(kAppId);
        QTest::newRow("metainfo") << QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId);
        QTest::newRow("MIME type") << QStringLiteral("share/mime/packages/%1.xml").arg(kAppId);
        // The macro is a number tested at run time, so both cases compile. Without the viewer the
        // two rows are left out and their files are not expected.
        if (QUILLOW_WITH_VIEWER) {
            QTest::newRow("viewer module") << QStringLiteral("lib/quillow/htmlview.so");
            QTest::newRow("viewer engine") << QStringLiteral("lib/quillow/htmlview-engine.so");
        }
    }
    void installedFiles()
    {
        QFETCH(QString, path);
        // isFile is false for a missing path and for a directory, so a directory of the right name
        // does not pass.
        QVERIFY2(QFileInfo(Installed(path)).isFile(), qPrintable(path));
    }

    void icons_data()
    {
        QTest::addColumn<int>("size");
        // The number serves as row name and as value, so a failure names the icon size.
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::addRow("%d", size) << size;
    }
    void icons()
    {
        QFETCH(int, size);
        // The first arg fills both places of %1 and the second fills %2: size 48 gives 48x48/apps/
        // and then the name.
        const QImage image(Installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId)));
        // An image that is missing or cannot be decoded is null and has the size 0 x 0, so this
        // line reports it as well.
        QCOMPARE(image.size(), QSize(size, size));
        QVERIFY(image.hasAlphaChannel());
    }

    void scalableIcon()
    {
        QFile file(Installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader svg(&file);
        // Moves to the root element, whose name and namespace must be checked before the loop
        // reads on.
        QVERIFY(svg.readNextStartElement());
        QCOMPARE(svg.name(), QStringLiteral("svg"));
        QCOMPARE(svg.namespaceUri(), QStringLiteral("http://www.w3.org/2000/svg"));
        int paths = 0;
        while (!svg.atEnd())
            if (svg.readNext() == QXmlStreamReader::StartElement && svg.name() == QStringLiteral("path"))
                ++paths;
        // atEnd is also true after a parse error, so without this check a broken file would look
        // like one that simply ended early.
        QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));
        QVERIFY(paths > 5);
    }

    // The installed program, started from the prefix, must take its module and
    // help page from there and not from the build it came from.
    void runsFromPrefix()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Gives the program empty directories of its own, so that the user's settings and caches
        // neither influence the run nor are changed by it.
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString dir = home.filePath(QString::fromLatin1(name));
            QVERIFY(QDir().mkpath(dir));
            // A runtime directory must be accessible to its owner alone, or Qt complains about its
            // permissions. The other four directories get the same mode.
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            env.insert(QString::fromLatin1(name), dir);
        }
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Asks the program to end by itself after starting. If it kept running, RunProgram would
        // kill it after two minutes and the test would fail.
        env.insert(QStringLiteral("QUILLOW_QUIT_AFTER_START"), QStringLiteral("1"));
        const Run run = RunProgram(Installed(QStringLiteral("bin/quillow")), {}, env);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));

        // Resolves symbolic links, so that a temporary directory reached through one still matches
        // the resolved paths expected in the output.
        const QString root = QDir(prefix_.path()).canonicalPath();
        const QStringList lines = run.out.split(u'\n');
        // Returns the rest of the first line that starts with the key and ": ". For help-page that
        // skips 9 + 2 characters. A missing key gives an empty string, which fails the comparison
        // that uses it.
        const auto line = [&](const QString &key) {
            for (const QString &l : lines)
                if (l.startsWith(key + QStringLiteral(": ")))
                    return l.mid(key.size() + 2);
            return QString();
        };
        QCOMPARE(line(QStringLiteral("help-page")), root + QStringLiteral("/share/quillow/quillow.htm"));
        const QString module = line(QStringLiteral("viewer-module"));
        // The path is followed by a space and a state. Including the space makes sure that the
        // file name ends there.
        QVERIFY2(module.startsWith(root + QStringLiteral("/lib/quillow/htmlview.so ")), qPrintable(module));
        // A build without the viewer still has to name the path in the prefix, but not to report
        // the module as loaded.
        if (QUILLOW_WITH_VIEWER)
            QVERIFY2(module.endsWith(QStringLiteral(" loaded")), qPrintable(module));
    }

    void validators_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("desktop entry")
            << QStringLiteral("desktop-file-validate")
            << QStringList{Installed(QStringLiteral("share/applications/%1.desktop").arg(kAppId))};
        // With --no-net the validator does not try to reach the addresses in the metainfo, so the
        // result does not depend on a connection.
        QTest::newRow("metainfo")
            << QStringLiteral("appstreamcli")
            << QStringList{QStringLiteral("validate"), QStringLiteral("--no-net"),
                           Installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId))};
    }
    void validators()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, arguments);
        const QString program = Tool(tool);
        // A missing validator fails the test instead of skipping it.
        QVERIFY2(!program.isEmpty(), qPrintable(tool + QStringLiteral(" is not installed")));
        const Run run = RunProgram(program, arguments);
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        // The output is searched as well, so a message with "error" in it fails the test even when
        // the exit code is 0.
        QVERIFY2(!run.out.contains(QStringLiteral("error")), qPrintable(run.out));
    }

    // A schedule is told by its root element; other XML stays XML.
    void scheduleMimeType_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("type");
        const QString schedule = QStringLiteral("application/x-quillow-schedule");
        const QString xml = QStringLiteral("application/xml");
        // Writes the byte order mark before the first text it encodes; the detection has to find
        // the root element behind it and in two-byte characters.
        QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        QTest::newRow("as Quillow writes it")
            << QByteArray(utf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>"
                                               "<schedule generator=\"Quillow\"><course name=\"a\"/></schedule>")))
            << schedule;
        QTest::newRow("UTF-8") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<schedule>\n</schedule>\n")
                               << schedule;
        QTest::newRow("no declaration") << QByteArray("<schedule/>") << schedule;
        QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?>\n<catalogue><item/></catalogue>\n") << xml;
        // The name begins with "schedule" but goes on, so matching the start of the root name
        // would not be enough.
        QTest::newRow("longer root name") << QByteArray("<?xml version=\"1.0\"?>\n<schedules/>\n") << xml;
    }
    void scheduleMimeType()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, type);
        // Only the bytes are passed, so no file name or extension can help the detection. The
        // database is the one compiled in initTestCase.
        QCOMPARE(QMimeDatabase().mimeTypeForData(bytes).name(), type);
    }

};

// No GUI application is created. QImage works without one, and the installed program runs as a
// process of its own.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
