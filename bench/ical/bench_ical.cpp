// Times ExportIcs on a 10,000-item schedule (3,334 of each kind) against the
// floor: libical serialising the components of that same export, already
// built. Prints both medians and their ratio.
#include "ScheduleGenerator.h"
#include "ical/IcsExport.h"
#include "storage/MemoryDatabase.h"

#include <libical/ical.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Runs f the given number of times, which must be at least 1, and returns the middle time: with 7
// runs, index 3 of the sorted list, the fourth fastest. One slow outlier therefore doesn't shift
// the result.
template <class F> double MedianMs(int runs, F &&f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    MemoryDatabase db;
    FillSchedule(db, 3334);
    // A fixed time, so that every export is given the same input.
    const DateTime now = 1789000000;
    IcsExportResult result;
    QString error;
    if (!ExportIcs({&db}, now, &result, &error)) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(error));
        return 1;
    }
    // Parsed once, outside the timing, so that the floor holds only the serialising and not the
    // building of the components.
    icalcomponent *parsed = icalparser_parse_string(result.text.constData());
    size_t bytes = 0;

    constexpr int kRounds = 5, kRuns = 7;
    for (int round = 0; round < kRounds; ++round) {
        // Export and floor are timed back to back in each round, so each printed ratio compares
        // figures taken under similar load.
        const double exportMs = MedianMs(kRuns, [&] { ExportIcs({&db}, now, &result, &error); });
        const double floorMs = MedianMs(kRuns, [&] {
            // The _r form hands over a buffer that the caller must free; the strlen and the free
            // are part of the floor's time.
            char *text = icalcomponent_as_ical_string_r(parsed);
            bytes = std::strlen(text);
            free(text);
        });
        std::printf("round %d: export %.1f ms, libical serialising %.1f ms (%zu bytes): ratio %.2f\n", round + 1,
                    exportMs, floorMs, bytes, exportMs / floorMs);
    }
    icalcomponent_free(parsed);
    return 0;
}
