#include "model/LocalTimeMemo.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

namespace {

// A table all threads share without a lock: each cell is one word holding a
// key and a value's distance from it, written once. Values that distance
// cannot carry are simply not kept. Tables are never freed, so that a thread
// still looking something up as the last scope ends reads a cell, not freed
// memory; they are emptied when a scope begins while no other lives.
template <unsigned kBits> class Table {
public:
    static constexpr int kDeltaBits = 22;
    static constexpr long long kDeltaBias = 1LL << (kDeltaBits - 1);

    // key >= 1
    std::optional<long long> Find(std::uint64_t key) const
    {
        const std::size_t first = CellOf(key);
        for (std::size_t i = 0; i < kProbes; ++i) {
            const std::uint64_t word = cells_[(first + i) % kCells].load(std::memory_order_relaxed);
            if (word == 0)
                return std::nullopt;
            if (word >> kDeltaBits == key)
                return static_cast<long long>(word & ((1ULL << kDeltaBits) - 1)) - kDeltaBias;
        }
        return std::nullopt;
    }
    void Record(std::uint64_t key, long long delta)
    {
        if (delta < -kDeltaBias || delta >= kDeltaBias)
            return;
        const std::uint64_t word = key << kDeltaBits | static_cast<std::uint64_t>(delta + kDeltaBias);
        const std::size_t first = CellOf(key);
        for (std::size_t i = 0; i < kProbes; ++i) {
            std::uint64_t expected = 0;
            std::atomic<std::uint64_t> &cell = cells_[(first + i) % kCells];
            if (cell.compare_exchange_strong(expected, word, std::memory_order_relaxed)
                || expected >> kDeltaBits == key)
                return;
        }
    }
    void Clear()
    {
        for (std::atomic<std::uint64_t> &cell : cells_)
            cell.store(0, std::memory_order_relaxed);
    }

private:
    static constexpr std::size_t kCells = std::size_t(1) << kBits;
    static constexpr std::size_t kProbes = 8;
    static std::size_t CellOf(std::uint64_t key)
    {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - kBits));
    }
    std::atomic<std::uint64_t> cells_[kCells];
};

// Local seconds start a day before 1970 (keys are >= 1), and so do local days.
constexpr long long kSecondsBias = 86401;
constexpr long long kDaysBias = 2;

Table<15> seconds; // local seconds -> the result's distance from them
Table<12> days; // local day -> the zone's offset all through it
std::atomic<bool> active{false};
std::mutex scopesLock;
int scopes = 0;
bool everUsed = false; // until then the tables are as the program was loaded: zero, and not yet in memory

} // namespace

ScopedLocalTimeMemo::ScopedLocalTimeMemo()
{
    const std::lock_guard<std::mutex> guard(scopesLock);
    if (scopes++ > 0)
        return;
    if (std::exchange(everUsed, true)) {
        seconds.Clear();
        days.Clear();
    }
    active.store(true, std::memory_order_release);
}

ScopedLocalTimeMemo::~ScopedLocalTimeMemo()
{
    const std::lock_guard<std::mutex> guard(scopesLock);
    if (--scopes == 0)
        active.store(false, std::memory_order_release);
}

namespace LocalTimeMemo {

bool Live()
{
    return active.load(std::memory_order_acquire);
}

std::optional<DateTime> Find(long long localSeconds)
{
    if (!Live() || localSeconds < -kSecondsBias + 1)
        return std::nullopt;
    if (const auto delta = seconds.Find(static_cast<std::uint64_t>(localSeconds + kSecondsBias)))
        return static_cast<DateTime>(localSeconds + *delta);
    return std::nullopt;
}

void Record(long long localSeconds, DateTime result)
{
    if (!Live() || localSeconds < -kSecondsBias + 1)
        return;
    seconds.Record(static_cast<std::uint64_t>(localSeconds + kSecondsBias),
                   static_cast<long long>(result) - localSeconds);
}

std::optional<long long> FindDayOffset(long long localDay)
{
    if (!Live() || localDay < -kDaysBias + 1)
        return std::nullopt;
    return days.Find(static_cast<std::uint64_t>(localDay + kDaysBias));
}

void RecordDayOffset(long long localDay, long long offset)
{
    if (!Live() || localDay < -kDaysBias + 1)
        return;
    days.Record(static_cast<std::uint64_t>(localDay + kDaysBias), offset);
}

} // namespace LocalTimeMemo
