#include "model/LocalTimeMemo.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

namespace {

// One table all threads share without a lock: each cell is one word holding
// the local seconds and the result's distance from them, written once.
// Answers that distance cannot carry (clamped ones) are simply not kept. The
// table is never freed, so that a thread still looking something up as the
// last scope ends reads a cell, not freed memory; it is emptied when a scope
// begins while no other lives.
constexpr std::size_t kCells = std::size_t(1) << 15;
constexpr std::size_t kProbes = 8;
constexpr int kDeltaBits = 22;
constexpr long long kDeltaBias = 1LL << (kDeltaBits - 1);
constexpr long long kKeyBias = 86401; // local seconds start a day before 1970: keys are >= 1

std::atomic<std::uint64_t> cells[kCells];
std::atomic<bool> active{false};
std::mutex scopesLock;
int scopes = 0;
bool everUsed = false; // until then the table is as the program was loaded: zero, and not yet in memory

std::uint64_t KeyOf(long long local) { return static_cast<std::uint64_t>(local + kKeyBias); }

std::size_t CellOf(std::uint64_t key) { return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 49); }

} // namespace

ScopedLocalTimeMemo::ScopedLocalTimeMemo()
{
    const std::lock_guard<std::mutex> guard(scopesLock);
    if (scopes++ > 0)
        return;
    if (std::exchange(everUsed, true))
        for (std::atomic<std::uint64_t> &cell : cells)
            cell.store(0, std::memory_order_relaxed);
    active.store(true, std::memory_order_release);
}

ScopedLocalTimeMemo::~ScopedLocalTimeMemo()
{
    const std::lock_guard<std::mutex> guard(scopesLock);
    if (--scopes == 0)
        active.store(false, std::memory_order_release);
}

namespace LocalTimeMemo {

std::optional<DateTime> Find(long long localSeconds)
{
    if (!active.load(std::memory_order_acquire) || localSeconds < -kKeyBias + 1)
        return std::nullopt;
    const std::uint64_t key = KeyOf(localSeconds);
    const std::size_t first = CellOf(key);
    for (std::size_t i = 0; i < kProbes; ++i) {
        const std::uint64_t word = cells[(first + i) % kCells].load(std::memory_order_relaxed);
        if (word == 0)
            return std::nullopt;
        if (word >> kDeltaBits == key) {
            const long long delta = static_cast<long long>(word & ((1ULL << kDeltaBits) - 1)) - kDeltaBias;
            return static_cast<DateTime>(localSeconds + delta);
        }
    }
    return std::nullopt;
}

void Record(long long localSeconds, DateTime result)
{
    const long long delta = static_cast<long long>(result) - localSeconds;
    if (!active.load(std::memory_order_acquire) || localSeconds < -kKeyBias + 1 || delta < -kDeltaBias
        || delta >= kDeltaBias)
        return;
    const std::uint64_t key = KeyOf(localSeconds);
    const std::uint64_t word = key << kDeltaBits | static_cast<std::uint64_t>(delta + kDeltaBias);
    const std::size_t first = CellOf(key);
    for (std::size_t i = 0; i < kProbes; ++i) {
        std::uint64_t expected = 0;
        std::atomic<std::uint64_t> &cell = cells[(first + i) % kCells];
        if (cell.compare_exchange_strong(expected, word, std::memory_order_relaxed) || expected >> kDeltaBits == key)
            return;
    }
}

} // namespace LocalTimeMemo
