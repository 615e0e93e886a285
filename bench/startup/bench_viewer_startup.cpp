// Prints how long Quillow takes from the start of the process to its first
// window painted, with the web page viewer module found beside the program
// and with no module, each the median of fresh processes (so the libraries
// are loaded anew every time), and what the first web page view then costs.
#include "app/CMainFrame.h"
#include "app/ScheduleApp.h"
#include "platform/gui/HtmlViewerLibrary.h"
#include "view/web/WebPane.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
QElapsedTimer sinceStart;

// One start: prints the milliseconds to the first window, then to a viewer.
int Child(int argc, char *argv[], bool withModule)
{
    ScheduleApp app(argc, argv);
    app.SetHtmlViewerPath(withModule ? HtmlViewerLibrary::DefaultPath() : QStringLiteral("/nonexistent/htmlview.so"));
    if (!app.InitInstance())
        return 1;
    QCoreApplication::processEvents();
    const qint64 window = sinceStart.nsecsElapsed();
    qint64 viewer = 0;
    if (withModule && app.IsHtmlViewerLoaded()) {
        WebPane pane(app.MainFrame());
        pane.SetLibrary(&app.HtmlViewer());
        pane.Show();
        viewer = sinceStart.nsecsElapsed() - window;
    }
    std::printf("%lld %lld\n", static_cast<long long>(window), static_cast<long long>(viewer));
    return 0;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

int main(int argc, char *argv[])
{
    sinceStart.start();
    if (argc > 1 && (qstrcmp(argv[1], "--with") == 0 || qstrcmp(argv[1], "--without") == 0))
        return Child(argc, argv, qstrcmp(argv[1], "--with") == 0);

    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        env.insert(QString::fromLatin1(name), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
    std::vector<double> with, without, viewer;
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 15;
    for (int i = 0; i < std::max(runs, 1) * 2; ++i) {
        const bool withModule = i % 2 == 0; // alternate, so drift hits both alike
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QString::fromLocal8Bit(argv[0]), {withModule ? "--with" : "--without"});
        child.waitForFinished(60000);
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() != 2)
            continue;
        (withModule ? with : without).push_back(figures[0].toDouble() / 1e6);
        if (withModule)
            viewer.push_back(figures[1].toDouble() / 1e6);
    }
    if (with.empty() || without.empty()) {
        std::fprintf(stderr, "bench_viewer_startup: the program did not start\n");
        return 1;
    }
    std::printf("first window, viewer module present: %.1f ms (median of %zu)\n", Median(with), with.size());
    std::printf("first window, no viewer module:      %.1f ms (median of %zu)\n", Median(without), without.size());
    std::printf("first web page view made (engine loaded then): %.1f ms\n", Median(viewer));
    return 0;
}
