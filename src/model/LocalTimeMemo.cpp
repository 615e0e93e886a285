#include "model/LocalTimeMemo.h"

#include <atomic>
#include <unordered_map>

namespace {

// Each thread keeps its own table, so that threads never wait for each other
// on it; a new memo's generation makes the tables of an earlier one stale.
std::atomic<unsigned> generation{0};
std::atomic<bool> active{false};

struct ThreadTable {
    unsigned generation = 0;
    std::unordered_map<long long, DateTime> results;
};

ThreadTable &ThisThread()
{
    thread_local ThreadTable table;
    return table;
}

ThreadTable *Current()
{
    if (!active.load(std::memory_order_acquire))
        return nullptr;
    ThreadTable &table = ThisThread();
    const unsigned now = generation.load(std::memory_order_relaxed);
    if (table.generation != now) {
        table.results.clear();
        table.generation = now;
    }
    return &table;
}

} // namespace

ScopedLocalTimeMemo::ScopedLocalTimeMemo()
{
    generation.fetch_add(1, std::memory_order_relaxed);
    active.store(true, std::memory_order_release);
}

ScopedLocalTimeMemo::~ScopedLocalTimeMemo()
{
    active.store(false, std::memory_order_release);
    // The workers' tables end with their threads; this thread's goes now.
    std::unordered_map<long long, DateTime>().swap(ThisThread().results);
}

namespace LocalTimeMemo {

std::optional<DateTime> Find(long long localSeconds)
{
    ThreadTable *table = Current();
    if (!table)
        return std::nullopt;
    const auto it = table->results.find(localSeconds);
    if (it == table->results.end())
        return std::nullopt;
    return it->second;
}

void Record(long long localSeconds, DateTime result)
{
    if (ThreadTable *table = Current())
        table->results.emplace(localSeconds, result);
}

} // namespace LocalTimeMemo
