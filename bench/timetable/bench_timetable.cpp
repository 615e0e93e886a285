// Building and laying out the timetable's blocks for 1,000, 10,000 and
// 100,000 lectures on a realistic week (five days, 08:00-18:00, 90 minutes
// each), with the time per n log2 n to show how it grows.
#include "platform/AppSettings.h"
#include "model/ScheduleDatabase.h"
#include "view/TimetableBlocks.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// The storage operations do nothing but report success, so the database lives in memory alone and
// no file access enters the figures.
class BenchDatabase final : public ScheduleDatabase {
public:
    HRESULT Load() override { return S_OK; }
    HRESULT Save() override { return S_OK; }
    HRESULT DeleteStore() override { return S_OK; }
    QString GetStoreKindName() const override { return QStringLiteral("Bench"); }
};

} // namespace

int main()
{
    std::printf("timetable layout; medians of 5 runs; %d cores\n", QThread::idealThreadCount());
    for (int n : {1000, 10000, 100000}) {
        BenchDatabase db;
        // The fixed seed restarts for each size, so repeated runs of the same build lay out the
        // same week.
        std::mt19937 rng(7);
        for (int i = 0; i < n; ++i) {
            auto *l = new Lecture(&db);
            l->course = QStringLiteral("Course %1").arg(i % 300);
            l->weekday = std::uniform_int_distribution<int>(0, 4)(rng);
            // Starts fall on quarter hours from 08:00 (0) to 16:30 (34), so the latest lecture
            // ends at 18:00.
            l->start = 8 * 3600 + 900 * std::uniform_int_distribution<int>(0, 34)(rng);
            l->end = l->start + 5400;
            db.lectures.push_back(l);
        }
        AppSettings settings;
        std::vector<double> build, layout;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer timer;
            timer.start();
            // Built anew in each run, so that every layout starts from fresh blocks.
            auto blocks = BuildBlocks({&db}, false, 0);
            build.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            // Working out the time range and constructing the layout are counted in the layout's
            // time.
            TimetableLayout(settings.LeftHand, settings.DayCount, ComputeTimeRange(blocks, settings)).LayOutBlocks(blocks);
            layout.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::sort(build.begin(), build.end());
        std::sort(layout.begin(), layout.end());
        // If the layout grows as n log2 n, the last column stays level across sizes. For 1,000
        // lectures the divisor is about 9,966, so 0.1 ms would show as roughly 10 ns.
        const double nlogn = n * std::log2(double(n));
        // Index 2 of the five sorted times is the median, so it must follow a change of the number
        // of runs.
        std::printf("%7d lectures: BuildBlocks %8.2f ms, LayOutBlocks %8.2f ms, layout per n log2 n %.2f ns\n", n,
                    build[2], layout[2], layout[2] * 1e6 / nlogn);
    }
    return 0;
}
