// Start-up as a user pays it: from exec to the main window mapped, as
// another X client sees the map, and on to its first frame painted and
// flushed (the program reports that). Each run is a fresh process under a
// private Xvfb; a minimal Qt Widgets window takes turns with the program in
// every case, run by run. Prints medians and ratios; the largest case also
// against reading and parsing all its documents spread over the cores.
//
//   bench_startup [runs]     (default 15; the 500-database case runs a third as often)
//   bench_startup --make-home DIR DATABASES ITEMS_PER_KIND
//                            only writes such a home, for profiling a start by hand
//   bench_startup --load-home DIR [THREADS]
//                            loads that home's documents as the catalogue does, on
//                            THREADS threads (default 1), and prints the time and the
//                            CPU time it took, and the floor's time
// QUILLOW_BENCH_PROGRAM, when set, names the program to start instead of the
// one built alongside; several, separated by ':', are started in turn, run
// by run, and each gets its line: two builds compared under the same load.
#include "ScheduleGenerator.h"
#include "model/LocalTimeMemo.h"
#include "platform/HeapGrowth.h"
#include "platform/TimeZonePin.h"
#include "storage/FileDatabase.h"
#include "storage/ParallelLoad.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QThread>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

#include <xcb/xcb.h>

extern char **environ;

namespace {

qint64 NowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A home of its own: the program's settings, store and documents live there.
struct Home {
    QString root;
    QString Path(const char *sub) const { return root + u'/' + QLatin1String(sub); }
    void Reset(bool keepDocuments) const
    {
        for (const char *sub : {"config", "data", "cache"})
            QDir(Path(sub)).removeRecursively();
        if (!keepDocuments)
            QDir(Path("home")).removeRecursively();
        for (const char *sub : {"home/Documents/Quillow", "config", "data", "cache", "runtime"})
            QDir().mkpath(Path(sub));
        QFile::setPermissions(Path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

std::vector<std::string> ChildEnvironment(const Home &home, const QString &display)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        for (const char *drop : {"HOME=", "XDG_", "QT_QPA_PLATFORM=", "QT_SCALE_FACTOR=", "DISPLAY=", "WAYLAND_"})
            if (entry.rfind(drop, 0) == 0)
                goto skip;
        env.push_back(entry);
    skip:;
    }
    auto add = [&env](const char *name, const QString &value) { env.push_back(name + ('=' + value.toStdString())); };
    add("HOME", home.Path("home"));
    add("XDG_CONFIG_HOME", home.Path("config"));
    add("XDG_DATA_HOME", home.Path("data"));
    add("XDG_CACHE_HOME", home.Path("cache"));
    add("XDG_RUNTIME_DIR", home.Path("runtime"));
    add("DISPLAY", display);
    add("QT_QPA_PLATFORM", QStringLiteral("xcb"));
    add("QUILLOW_REPORT_FIRST_FRAME", QStringLiteral("1"));
    return env;
}

// An X client that sees every window mapped on the screen's root: with no
// window manager, the program's own top-level windows.
class MapWatch {
public:
    explicit MapWatch(const QString &display) : c_(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        if (xcb_connection_has_error(c_))
            return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_discard_reply(c_, xcb_change_window_attributes_checked(c_, root, XCB_CW_EVENT_MASK, &mask).sequence);
        Sync();
    }
    ~MapWatch() { xcb_disconnect(c_); }
    MapWatch(const MapWatch &) = delete;
    MapWatch &operator=(const MapWatch &) = delete;

    bool Ok() const { return !xcb_connection_has_error(c_); }
    int Fd() const { return xcb_get_file_descriptor(c_); }
    // Takes the events that have come; true when a window was mapped among them.
    bool TakeMapped()
    {
        bool mapped = false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(c_)) {
            mapped = mapped || (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            std::free(event);
        }
        return mapped;
    }

private:
    void Sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
    xcb_connection_t *c_;
};

// Milliseconds from spawning the program to its window mapped and to its
// "first-frame" line; both < 0 on failure.
struct Times {
    double mappedMs = -1, frameMs = -1;
};

Times RunOnce(const char *program, const std::vector<std::string> &env, MapWatch &watch)
{
    std::vector<char *> envp;
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char *argv[] = {const_cast<char *>(program), nullptr};
    pid_t pid = 0;
    watch.TakeMapped(); // nothing of an earlier run counts
    const qint64 start = NowNs();
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return {};
    }
    Times times;
    std::string text;
    char buffer[256];
    for (bool open = true; open;) {
        pollfd fds[] = {{out[0], POLLIN, 0}, {watch.Fd(), POLLIN, 0}};
        if (poll(fds, times.mappedMs < 0 ? 2 : 1, -1) < 0)
            break;
        if (fds[1].revents && watch.TakeMapped() && times.mappedMs < 0)
            times.mappedMs = double(NowNs() - start) / 1e6;
        if (fds[0].revents) {
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n > 0)
                text.append(buffer, size_t(n));
            open = n > 0;
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const size_t at = text.find("first-frame ");
    if (at == std::string::npos || times.mappedMs < 0)
        return {};
    times.frameMs = double(std::stoll(text.substr(at + 12)) - start) / 1e6;
    return times;
}

// The medians of each program's runs, the programs taking turns.
std::vector<Times> MedianRuns(const std::vector<QByteArray> &programs, const std::vector<const Home *> &homes,
                              const QString &display, int runs, bool firstStart)
{
    MapWatch watch(display);
    if (!watch.Ok()) {
        std::fprintf(stderr, "cannot watch %s for windows\n", qPrintable(display));
        return std::vector<Times>(programs.size());
    }
    std::vector<std::vector<double>> mapped(programs.size()), frames(programs.size());
    for (std::size_t p = 0; p < programs.size(); ++p) // warm the caches, create the store
        RunOnce(programs[p].constData(), ChildEnvironment(*homes[p], display), watch);
    for (int i = 0; i < runs; ++i) {
        for (std::size_t k = 0; k < programs.size(); ++k) {
            const std::size_t p = i % 2 ? programs.size() - 1 - k : k; // neither always goes first
            if (firstStart)
                homes[p]->Reset(false);
            const Times t = RunOnce(programs[p].constData(), ChildEnvironment(*homes[p], display), watch);
            if (t.frameMs < 0) {
                std::fprintf(stderr, "%s did not map its window and report its first frame\n", programs[p].constData());
                return std::vector<Times>(programs.size());
            }
            mapped[p].push_back(t.mappedMs);
            frames[p].push_back(t.frameMs);
        }
    }
    std::vector<Times> medians;
    for (std::size_t p = 0; p < programs.size(); ++p)
        medians.push_back({Median(mapped[p]), Median(frames[p])});
    return medians;
}

void Generate(const Home &home, int databases, int perKind)
{
    for (int i = 0; i < databases; ++i) {
        FileDatabase db(home.Path("home/Documents/Quillow") + QStringLiteral("/term%1.xml").arg(i));
        FillSchedule(db, perKind, unsigned(i + 1));
        if (Failed(db.Save()))
            std::fprintf(stderr, "could not write %s\n", qPrintable(db.key));
    }
}

// Reading every document and parsing its UTF-8 form with pugixml, one after
// the other, in milliseconds. Each file is read into the buffer the one
// before it was read into, as each of the catalogue's workers does.
double ParseFloorMs(const Home &home)
{
    const QDir docs(home.Path("home/Documents/Quillow"));
    double total = 0;
    QByteArray bytes;
    for (const QString &name : docs.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        QElapsedTimer timer;
        timer.start();
        QFile file(docs.filePath(name));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            continue;
        bytes.resize(file.size());
        bytes.resize(qMax<qint64>(0, file.read(bytes.data(), bytes.size())));
        qint64 elapsed = timer.nsecsElapsed();
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        const QString text = decoder(bytes.mid(2));
        QByteArray utf8 = text.toUtf8();
        timer.restart();
        pugi::xml_document document;
        document.load_buffer_inplace(utf8.data(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8);
        elapsed += timer.nsecsElapsed();
        total += double(elapsed) / 1e6;
    }
    return total;
}

double CpuMs()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3
           + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
}

struct LoadTimes {
    double wallMs = 0, cpuMs = 0;
};

// Loading every document as the catalogue does, in the scopes it loads them
// in, on the given number of threads (the items are kept until afterwards).
LoadTimes LoadAll(const Home &home, unsigned threads)
{
    const QDir docs(home.Path("home/Documents/Quillow"));
    const QStringList names = docs.entryList({QStringLiteral("*.xml")}, QDir::Files);
    std::vector<std::unique_ptr<FileDatabase>> dbs(size_t(names.size()));
    const double cpu = CpuMs();
    QElapsedTimer timer;
    timer.start();
    {
        const ScopedTimeZonePin zone;
        const ScopedHeapGrowth growth;
        const ScopedLocalTimeMemo memo;
        ParallelFor(dbs.size(), [&](std::size_t i) {
            thread_local QByteArray buffer; // as each of the catalogue's workers reads into one
            dbs[i] = std::make_unique<FileDatabase>(docs.filePath(names[qsizetype(i)]));
            if (Failed(dbs[i]->LoadStore(nullptr, &buffer)))
                std::fprintf(stderr, "could not load %s\n", qPrintable(names[qsizetype(i)]));
        }, threads);
    }
    return {double(timer.nsecsElapsed()) / 1e6, CpuMs() - cpu};
}

QString StartXvfb(QProcess &xvfb)
{
    // -noreset: as on a desktop, where other clients keep the server up, it
    // does not start over each time the program under test leaves.
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                                         QStringLiteral("-nolisten"),
                                         QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                         QStringLiteral("1920x1080x24")});
    QByteArray out;
    while (!out.contains('\n') && xvfb.waitForReadyRead(10000))
        out += xvfb.readAllStandardOutput();
    return out.contains('\n') ? u':' + QString::fromLatin1(out.trimmed()) : QString();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 5 && qstrcmp(argv[1], "--make-home") == 0) {
        const Home home{QFile::decodeName(argv[2])};
        home.Reset(false);
        Generate(home, std::atoi(argv[3]), std::atoi(argv[4]));
        return 0;
    }
    if ((argc == 3 || argc == 4) && qstrcmp(argv[1], "--load-home") == 0) {
        // The first load is on a fresh heap, as at start-up; the next on the
        // heap the one before has left, as a rebuild, while its items are
        // freed. Neither side counts destroying what it built: a start pays
        // for no teardown.
        const Home home{QFile::decodeName(argv[2])};
        const unsigned threads = argc == 4 ? unsigned(std::max(1, std::atoi(argv[3]))) : 1;
        for (const char *round : {"first", "again", "again"}) {
            const LoadTimes t = LoadAll(home, threads);
            std::printf("load (%s) on %u threads: %.1f ms, %.1f ms of CPU\n", round, threads, t.wallMs, t.cpuMs);
        }
        std::printf("floor, reading and parsing every document on one thread: %.1f ms\n", ParseFloorMs(home));
        return 0;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    QTemporaryDir scratch;
    // Nothing of this process may touch the real home either.
    qputenv("HOME", QFile::encodeName(scratch.filePath("self")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.filePath("self/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(scratch.filePath("self/data")));
    QCoreApplication app(argc, argv);

    QProcess xvfb;
    const QString display = StartXvfb(xvfb);
    if (display.isEmpty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }

    struct Case {
        const char *name;
        int databases, perKind, runs;
        bool firstStart; // settings and store made anew before each run
    };
    const Case cases[] = {
        {"empty home, first start", 0, 0, runs, true},
        {"empty home", 0, 0, runs, false},
        {"50 databases x 300 items", 50, 100, runs, false},
        {"500 databases x 1,002 items", 500, 334, std::max(1, runs / 3), false},
    };

    std::vector<QByteArray> programs;
    for (const QByteArray &p : qgetenv("QUILLOW_BENCH_PROGRAM").split(':'))
        if (!p.isEmpty())
            programs.push_back(p);
    if (programs.empty())
        programs.push_back(QUILLOW_EXECUTABLE);
    const Home minimalHome{scratch.filePath("minimal")};
    minimalHome.Reset(false);
    const int cores = QThread::idealThreadCount();
    std::printf("Start-up, exec to the window mapped / to its first frame (medians; Xvfb 1920x1080; %d cores)\n"
                "each case against a minimal Qt Widgets window started in turn with it\n", cores);

    for (const Case &c : cases) {
        const Home home{scratch.filePath(QString::fromLatin1(c.name).replace(u' ', u'_').remove(u','))};
        home.Reset(false);
        Generate(home, c.databases, c.perKind);
        std::vector<QByteArray> started = {MINIMAL_WINDOW_EXECUTABLE};
        started.insert(started.end(), programs.begin(), programs.end());
        std::vector<const Home *> homes(started.size(), &home);
        homes[0] = &minimalHome;
        const std::vector<Times> medians = MedianRuns(started, homes, display, c.runs, c.firstStart);
        const Times floor = medians[0];
        const double parse = c.databases >= 500 ? ParseFloorMs(home) : 0;
        std::printf("  %s\n    %-26s mapped %6.1f ms, first frame %6.1f ms\n", c.name, "minimal window",
                    floor.mappedMs, floor.frameMs);
        for (std::size_t p = 1; p < started.size(); ++p) {
            const Times t = medians[p];
            std::printf("    %-26s mapped %6.1f ms (%.2fx), first frame %6.1f ms (%.2fx)", "Quillow", t.mappedMs,
                        t.mappedMs / floor.mappedMs, t.frameMs, t.frameMs / floor.frameMs);
            if (programs.size() > 1)
                std::printf("   [%s]", started[p].constData());
            std::printf("\n");
            if (c.databases >= 500) {
                const double share = 1.2 * parse / cores;
                std::printf("    %-26s window + 1.2 x %.1f ms parsing / %d cores: mapped %.1f ms (%.2fx), "
                            "first frame %.1f ms (%.2fx)\n",
                            "against the floor", parse, cores, floor.mappedMs + share,
                            t.mappedMs / (floor.mappedMs + share), floor.frameMs + share,
                            t.frameMs / (floor.frameMs + share));
            }
        }
        std::fflush(stdout);
    }
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    return 0;
}
