// Prints how long the task list and the course list take to fill with 1,000
// and 10,000 rows and to paint their first screen. Filling grows with the
// rows; the first screen costs the same for both sizes, because only the
// visible rows are painted.
#include "model/Clock.h"
#include "platform/AppSettings.h"
#include "storage/MemoryDatabase.h"
#include "view/ItemListCtrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 9;

// rows tasks and rows courses; 40 lectures and 100 tasks more, so that each
// course row has a status to work out whatever the number of rows.
void AddItems(MemoryDatabase &db, int mode, int rows)
{
    const DateTime now = Clock::Now();
    const int tasks = mode == ItemListCtrl::TaskRows ? rows : 100;
    const int courses = mode == ItemListCtrl::CourseRows ? rows : 40;
    for (int i = 0; i < tasks; ++i) {
        auto *t = new Task(&db);
        t->subject = QStringLiteral("Assignment %1").arg(i);
        t->type = QStringLiteral("Lab");
        t->course = QStringLiteral("Course %1").arg(i % 40);
        t->dueDate = now + DateTime((i % 30) * 86400);
        t->completed = i % 7 == 0;
        t->AddToDatabase(&db);
    }
    for (int i = 0; i < courses; ++i) {
        auto *c = new Course(&db);
        c->name = QStringLiteral("Course %1").arg(i);
        c->code = QStringLiteral("C%1").arg(i);
        c->url = QStringLiteral("http://127.0.0.1/%1").arg(i);
        c->AddToDatabase(&db);
    }
    for (int i = 0; i < 40; ++i) {
        auto *l = new Lecture(&db);
        l->course = QStringLiteral("Course %1").arg(i);
        l->weekday = i % 5;
        l->start = 8 * 3600 + (i % 8) * 3600;
        l->end = l->start + 5400;
        l->AddToDatabase(&db);
    }
}

double MedianMs(const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct Figures {
    double fill;
    double paint;
};

Figures Measure(int mode, int rows, bool ext)
{
    MemoryDatabase db;
    AddItems(db, mode, rows);
    AppSettings settings;
    settings.ExtCourseView = ext;
    ItemListCtrl list;
    list.SetSettings(&settings);
    list.SetDatabaseSource([&db] { return std::vector<ScheduleDatabase *>{&db}; });
    list.resize(240, 270);
    QImage screen(240, 270, QImage::Format_RGB32);
    Figures f{};
    f.fill = MedianMs([&] {
        list.SetListMode(mode);
        list.Fill();
    });
    // Each run fills anew, so that the paint is a first paint of new rows.
    std::vector<double> paints;
    for (int i = 0; i < kRuns; ++i) {
        list.SetListMode(mode);
        list.Fill();
        QElapsedTimer timer;
        timer.start();
        list.render(&screen);
        paints.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(paints.begin(), paints.end());
    f.paint = paints[paints.size() / 2];
    list.Clear();
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("%-18s %8s %10s %14s %18s\n", "list", "rows", "fill (ms)", "per row (us)", "first paint (ms)");
    for (const auto &[name, mode, ext] : {std::tuple{"tasks", 2, false}, std::tuple{"courses, extended", 1, true}}) {
        std::vector<Figures> figures;
        for (int rows : {1000, 10000, 100000}) {
            figures.push_back(Measure(mode, rows, ext));
            std::printf("%-18s %8d %10.2f %14.3f %18.2f\n", name, rows, figures.back().fill,
                        figures.back().fill * 1000 / rows, figures.back().paint);
        }
        // Filling is linear in the rows (per-row cost grows a little once
        // the items no longer fit the processor's caches); the first screen
        // costs the same whatever the number of rows.
        std::printf("%-18s 10,000 / 1,000: fill %.1fx, first paint %.2fx; 100,000 / 10,000: fill %.1fx, first paint %.2fx\n",
                    name, figures[1].fill / figures[0].fill, figures[1].paint / figures[0].paint,
                    figures[2].fill / figures[1].fill, figures[2].paint / figures[1].paint);
    }
    return 0;
}
