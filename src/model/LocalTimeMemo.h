#pragma once
#include "model/DateTime.h"

#include <optional>

// While one lives, local calendar fields converted once are answered from a
// table that every thread shares without a lock: a conversion takes the C
// library's zone lock several times, and threads loading side by side would
// otherwise queue on it for the same few thousand dates. Scopes nest and may
// overlap on several threads; the answers kept are those of the zone as it
// was when the outermost began, as for a load that converted them all then.
class ScopedLocalTimeMemo {
public:
    ScopedLocalTimeMemo();
    ~ScopedLocalTimeMemo();
    ScopedLocalTimeMemo(const ScopedLocalTimeMemo &) = delete;
    ScopedLocalTimeMemo &operator=(const ScopedLocalTimeMemo &) = delete;
};

namespace LocalTimeMemo {
// Whether a memo lives.
bool Live();
// The result recorded for these local seconds, when a memo lives and has one.
std::optional<DateTime> Find(long long localSeconds);
void Record(long long localSeconds, DateTime result);
// The zone's offset from UTC (seconds east) through the whole of a local
// day (days since 1970-01-01 of the local calendar), when one was recorded:
// every local moment of that day is then that far ahead of its one answer.
std::optional<long long> FindDayOffset(long long localDay);
void RecordDayOffset(long long localDay, long long offset);
} // namespace LocalTimeMemo
