#pragma once

// While it lives, and only when TZ is unset, TZ names the system's zone file
// (":/etc/localtime", the file the C library reads anyway). Without it every
// local-time conversion re-reads that file under a lock all threads share,
// which serialises loading databases in parallel. Afterwards TZ is unset
// again, so that a change of the system's zone while the program runs shows
// at the next conversion. Made and ended on one thread, while no other
// thread converts times.
class ScopedTimeZonePin {
public:
    ScopedTimeZonePin();
    ~ScopedTimeZonePin();
    ScopedTimeZonePin(const ScopedTimeZonePin &) = delete;
    ScopedTimeZonePin &operator=(const ScopedTimeZonePin &) = delete;

    bool Pinned() const { return pinned_; }

private:
    bool pinned_ = false;
};
