#include "model/LocalTimeMemo.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace {

// One table all threads share without a lock: each slot is one word holding
// the local seconds and the result's distance from them, written once.
// Answers that distance cannot carry (clamped ones) are simply not kept.
constexpr std::size_t kSlots = std::size_t(1) << 16;
constexpr std::size_t kProbes = 8;
constexpr int kDeltaBits = 22;
constexpr long long kDeltaBias = 1LL << (kDeltaBits - 1);
constexpr long long kKeyBias = 86401; // local seconds start a day before 1970: keys are >= 1

std::atomic<std::atomic<std::uint64_t> *> table{nullptr};

std::uint64_t KeyOf(long long local) { return static_cast<std::uint64_t>(local + kKeyBias); }

std::size_t SlotOf(std::uint64_t key) { return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 48); }

} // namespace

ScopedLocalTimeMemo::ScopedLocalTimeMemo()
{
    auto *cells = new std::atomic<std::uint64_t>[kSlots];
    for (std::size_t i = 0; i < kSlots; ++i)
        cells[i].store(0, std::memory_order_relaxed);
    table.store(cells, std::memory_order_release);
}

ScopedLocalTimeMemo::~ScopedLocalTimeMemo()
{
    delete[] table.exchange(nullptr, std::memory_order_acq_rel);
}

namespace LocalTimeMemo {

std::optional<DateTime> Find(long long localSeconds)
{
    std::atomic<std::uint64_t> *cells = table.load(std::memory_order_acquire);
    if (!cells || localSeconds < -kKeyBias + 1)
        return std::nullopt;
    const std::uint64_t key = KeyOf(localSeconds);
    const std::size_t first = SlotOf(key);
    for (std::size_t i = 0; i < kProbes; ++i) {
        const std::uint64_t word = cells[(first + i) % kSlots].load(std::memory_order_relaxed);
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
    std::atomic<std::uint64_t> *cells = table.load(std::memory_order_acquire);
    const long long delta = static_cast<long long>(result) - localSeconds;
    if (!cells || localSeconds < -kKeyBias + 1 || delta < -kDeltaBias || delta >= kDeltaBias)
        return;
    const std::uint64_t key = KeyOf(localSeconds);
    const std::uint64_t word = key << kDeltaBits | static_cast<std::uint64_t>(delta + kDeltaBias);
    const std::size_t first = SlotOf(key);
    for (std::size_t i = 0; i < kProbes; ++i) {
        std::uint64_t expected = 0;
        std::atomic<std::uint64_t> &slot = cells[(first + i) % kSlots];
        if (slot.compare_exchange_strong(expected, word, std::memory_order_relaxed) || expected >> kDeltaBits == key)
            return;
    }
}

} // namespace LocalTimeMemo
