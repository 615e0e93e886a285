#pragma once
#include "model/DateTime.h"

#include <optional>

// While one lives, local calendar fields converted once are answered from a
// table that every thread shares without a lock: a conversion takes the C
// library's zone lock several times, and threads loading databases side by
// side would otherwise queue on it for the same few thousand dates. Made and
// ended on one thread while no other converts times, with the zone as it is
// (pinned); one at a time.
class ScopedLocalTimeMemo {
public:
    ScopedLocalTimeMemo();
    ~ScopedLocalTimeMemo();
    ScopedLocalTimeMemo(const ScopedLocalTimeMemo &) = delete;
    ScopedLocalTimeMemo &operator=(const ScopedLocalTimeMemo &) = delete;
};

namespace LocalTimeMemo {
// The result recorded for these local seconds, when a memo lives and has one.
std::optional<DateTime> Find(long long localSeconds);
void Record(long long localSeconds, DateTime result);
} // namespace LocalTimeMemo
