#include "app/SessionBusAddress.h"
#include "app/StartupEnvironment.h"
#include "platform/TimeZonePin.h"
#include "model/DateTime.h"
#include "platform/Registry.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <array>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

namespace {

// A private X server on a display number of its own choosing.
class Xvfb {
public:
    explicit Xvfb(QSize screen)
    {
        process_.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height())});
        if (!process_.waitForStarted(5000))
            return;
        QByteArray out;
        QDeadlineTimer deadline(10000);
        while (!out.contains('\n') && !deadline.hasExpired() && process_.waitForReadyRead(int(deadline.remainingTime())))
            out += process_.readAllStandardOutput();
        if (out.contains('\n'))
            display_ = u':' + QString::fromLatin1(out.trimmed());
    }
    ~Xvfb()
    {
        process_.terminate();
        process_.waitForFinished(5000);
    }
    QString Display() const { return display_; }

private:
    QProcess process_;
    QString display_;
};

// Starts the program and waits for it to report its first frame; the size
// of its window in pixels, or an invalid size.
QSize FirstFrame(const QProcessEnvironment &env)
{
    QProcess quillow;
    quillow.setProcessEnvironment(env);
    quillow.start(QStringLiteral(QUILLOW_EXECUTABLE), {});
    if (!quillow.waitForFinished(30000)) {
        quillow.kill();
        quillow.waitForFinished();
        return {};
    }
    const QString out = QString::fromLatin1(quillow.readAllStandardOutput());
    const auto match = QRegularExpression(QStringLiteral("first-frame \\d+ (\\d+)x(\\d+)")).match(out);
    return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void chooseZoom_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("expected");
        QTest::newRow("4 on 1024 high -> 3") << 4 << QSize(1280, 1024) << 3;
        QTest::newRow("4 fits 1200 high") << 4 << QSize(1920, 1200) << 4;
        QTest::newRow("3 on 600 high -> 2") << 3 << QSize(800, 600) << 2;
        QTest::newRow("3 on a narrow screen -> 2") << 3 << QSize(600, 2000) << 2;
        QTest::newRow("2 fits, kept above 60 %") << 2 << QSize(1024, 768) << 2;
        QTest::newRow("tiny screen -> 1") << 2 << QSize(200, 200) << 1;
        QTest::newRow("none on 1080 -> 2") << 0 << QSize(1920, 1080) << 2;
        QTest::newRow("none on 2160 -> 4") << 0 << QSize(3840, 2160) << 4;
        QTest::newRow("out of range -> from screen") << 7 << QSize(1280, 1024) << 2;
        QTest::newRow("unknown screen keeps 4") << 4 << QSize() << 4;
        QTest::newRow("unknown screen, none -> 1") << 0 << QSize() << 1;
    }
    void chooseZoom()
    {
        QFETCH(int, stored);
        QFETCH(QSize, screen);
        QFETCH(int, expected);
        QCOMPARE(ChooseZoom(stored, screen), expected);
    }

    // The desktop's work area bounds the screen, and an Xft.dpi above 96 in
    // the resource database makes it that much smaller in logical pixels.
    void screenLeavesOutPanelsAndScales_data()
    {
        QTest::addColumn<QList<uint>>("workArea"); // x, y, width, height; empty: none
        QTest::addColumn<QByteArray>("resources");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("bare screen") << QList<uint>{} << QByteArray() << QSize(1280, 1024);
        QTest::newRow("panel") << QList<uint>{0, 0, 1280, 984} << QByteArray() << QSize(1280, 984);
        QTest::newRow("192 dpi") << QList<uint>{} << QByteArray("Xft.antialias:\t1\nXft.dpi:\t192\n") << QSize(640, 512);
        QTest::newRow("panel, 120 dpi") << QList<uint>{0, 0, 1200, 1000} << QByteArray("Xft.dpi: 120\n") << QSize(960, 800);
        QTest::newRow("96 dpi") << QList<uint>{} << QByteArray("Xft.dpi:\t96\n") << QSize(1280, 1024);
    }
    void screenLeavesOutPanelsAndScales()
    {
        QFETCH(QList<uint>, workArea);
        QFETCH(QByteArray, resources);
        QFETCH(QSize, expected);
        Xvfb x(QSize(1280, 1024));
        QVERIFY(!x.Display().isEmpty());
        // Properties go with their client once the server resets: this one stays connected.
        xcb_connection_t *c = xcb_connect(x.Display().toLatin1().constData(), nullptr);
        QVERIFY(!xcb_connection_has_error(c));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        if (!workArea.isEmpty()) {
            const char name[] = "_NET_WORKAREA";
            xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
            QVERIFY(atom);
            const std::array<uint32_t, 4> v = {workArea[0], workArea[1], workArea[2], workArea[3]};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_CARDINAL, 32, 4, v.data());
            std::free(atom);
        }
        if (!resources.isEmpty())
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                                uint32_t(resources.size()), resources.constData());
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // the server has them now
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", x.Display().toLatin1());
        const QSize size = PlatformScreenSize();
        qputenv("QT_QPA_PLATFORM", platform);
        xcb_disconnect(c);
        QCOMPARE(size, expected);
    }

    // The screen is read from the X server without an application object, and
    // a stored zoom whose window would not fit gives way to the largest that does.
    void zoomOnARealScreen()
    {
        Xvfb x(QSize(1280, 1024));
        QVERIFY(!x.Display().isEmpty());
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", x.Display().toLatin1());
        const QSize size = PlatformScreenSize();
        qputenv("QT_QPA_PLATFORM", "offscreen");
        const QSize offscreen = PlatformScreenSize();
        qputenv("QT_QPA_PLATFORM", platform);
        QCOMPARE(size, QSize(1280, 1024));
        QVERIFY(!offscreen.isValid());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), x.Display());
        env.insert(QStringLiteral("QUILLOW_REPORT_FIRST_FRAME"), QStringLiteral("1"));
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        RegWriteInt(QStringLiteral("Zoom"), 1);
        const QSize one = FirstFrame(env);
        RegWriteInt(QStringLiteral("Zoom"), 4);
        const QSize four = FirstFrame(env);
        QVERIFY(one.isValid());
        QCOMPARE(four, one * 3);
        QVERIFY(four.height() <= 1024);
    }

    // The C library reads the zone once rather than at every conversion; the
    // zone is the one it would have read, and one the user named stays.
    // The zone is pinned only while a catalogue loads, and only when the user
    // named none; conversions agree with and without it, and TZ is unset
    // again afterwards, so that a change of the system's zone shows later.
    void timeZonePinnedWhileLoading_data()
    {
        QTest::addColumn<QByteArray>("tz"); // "-": unset
        QTest::addColumn<QByteArray>("during");
        const QByteArray pinned = QFile::exists(QStringLiteral("/etc/localtime")) ? ":/etc/localtime" : "-";
        QTest::newRow("unset") << QByteArray("-") << pinned;
        QTest::newRow("named by the user") << QByteArray("Europe/Berlin") << QByteArray("Europe/Berlin");
        QTest::newRow("empty: UTC") << QByteArray("") << QByteArray("");
    }
    void timeZonePinnedWhileLoading()
    {
        QFETCH(QByteArray, tz);
        QFETCH(QByteArray, during);
        const QByteArray saved = qgetenv("TZ");
        const bool wasSet = qEnvironmentVariableIsSet("TZ");
        const auto set = [](const QByteArray &value) { value == "-" ? qunsetenv("TZ") : qputenv("TZ", value); };
        const auto current = [] { return qEnvironmentVariableIsSet("TZ") ? qgetenv("TZ") : QByteArray("-"); };
        set(tz);
        // Summer and winter, and a moment in a gap or overlap where zones have one.
        const auto convert = [] {
            return std::array{MakeLocalDateTime(2024, 7, 1, 12, 0, 0), MakeLocalDateTime(2024, 1, 15, 8, 30, 0),
                              MakeLocalDateTime(2024, 3, 31, 2, 30, 0), MakeLocalDateTime(2024, 10, 27, 2, 30, 0)};
        };
        const auto before = convert();
        QByteArray inside;
        std::array<DateTime, 4> pinnedTimes{};
        {
            const ScopedTimeZonePin pin;
            inside = current();
            pinnedTimes = convert();
        }
        const QByteArray after = current();
        wasSet ? qputenv("TZ", saved) : qunsetenv("TZ");
        QCOMPARE(inside, during);
        QCOMPARE(after, tz);
        QVERIFY(pinnedTimes == before);
    }

    // D-Bus is told where the session bus would be only when it would
    // otherwise fork for a launcher that is not installed.
    void sessionBusNamedOnlyWithoutLauncher_data()
    {
        QTest::addColumn<QByteArray>("named");
        QTest::addColumn<bool>("runtimeDir");
        QTest::addColumn<bool>("busThere");
        QTest::addColumn<bool>("launcher");
        QTest::addColumn<bool>("expectAddress");
        QTest::newRow("nothing in reach") << QByteArray() << true << false << false << true;
        QTest::newRow("address named") << QByteArray("unix:path=/x") << true << false << false << false;
        QTest::newRow("bus at the runtime folder") << QByteArray() << true << true << false << false;
        QTest::newRow("launcher installed") << QByteArray() << true << false << true << false;
        QTest::newRow("no runtime folder") << QByteArray() << false << false << false << false;
    }
    void sessionBusNamedOnlyWithoutLauncher()
    {
        QFETCH(QByteArray, named);
        QFETCH(bool, runtimeDir);
        QFETCH(bool, busThere);
        QFETCH(bool, launcher);
        QFETCH(bool, expectAddress);
        QTemporaryDir scratch;
        const QString runtime = scratch.filePath(QStringLiteral("run time")); // a space, escaped in the address
        const QString bin = scratch.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(runtime) && QDir().mkpath(bin));
        if (busThere) {
            QFile bus(runtime + QStringLiteral("/bus"));
            QVERIFY(bus.open(QIODevice::WriteOnly));
        }
        if (launcher) {
            QFile tool(bin + QStringLiteral("/dbus-launch"));
            QVERIFY(tool.open(QIODevice::WriteOnly));
            tool.setPermissions(tool.permissions() | QFile::ExeOwner);
        }
        const QByteArray address =
            SessionBusAddressWithoutLauncher(named, runtimeDir ? runtime : QString(), {scratch.filePath("none"), bin});
        QCOMPARE(address.isEmpty(), !expectAddress);
        if (expectAddress)
            QCOMPARE(address, "unix:path=" + QFile::encodeName(runtime).replace(" ", "%20") + "/bus");
    }

    // A second start with the same data but another user name and runtime
    // folder (a second login, sudo -E) brings the first forward and ends.
    void secondStartWithTheSameDataEnds()
    {
        QTemporaryDir runtimeA, runtimeB;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeA.path());
        env.insert(QStringLiteral("USER"), QStringLiteral("first"));
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(QStringLiteral(QUILLOW_EXECUTABLE), {});
        QVERIFY(first.waitForStarted());
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/Morvane/Quillow");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(data + "/Quillow.socket"), 20000);

        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeB.path());
        env.insert(QStringLiteral("USER"), QStringLiteral("second"));
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(QUILLOW_EXECUTABLE), {});
        const bool ended = second.waitForFinished(20000);
        if (!ended)
            second.kill();
        QVERIFY(ended);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
