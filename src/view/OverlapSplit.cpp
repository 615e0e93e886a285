#include "view/OverlapSplit.h"

#include <algorithm>
#include <cstdint>

namespace OverlapSplit {

namespace {

float Share(int x0, int x1, std::size_t count)
{
    return static_cast<float>(x1 - x0) / static_cast<float>(count);
}

// Counts of points at or below a rank, and the largest index at or above one.
class Fenwick {
public:
    explicit Fenwick(std::size_t size) : tree_(size + 1, 0) {}
    void Add(std::size_t rank)
    {
        for (std::size_t i = rank + 1; i < tree_.size(); i += i & (~i + 1))
            ++tree_[i];
    }
    // Points with rank < limit.
    long long Below(std::size_t limit) const
    {
        long long sum = 0;
        for (std::size_t i = limit; i > 0; i -= i & (~i + 1))
            sum += tree_[i];
        return sum;
    }

private:
    std::vector<long long> tree_;
};

class SuffixMax {
public:
    explicit SuffixMax(std::size_t size) : tree_(size + 1, -1) {}
    // Records value at rank; queried from the top down.
    void Put(std::size_t rank, long long value)
    {
        for (std::size_t i = tree_.size() - 1 - rank; i < tree_.size(); i += i & (~i + 1))
            tree_[i] = std::max(tree_[i], value);
    }
    // The largest value at rank >= from.
    long long From(std::size_t from) const
    {
        long long best = -1;
        for (std::size_t i = tree_.size() - 1 - from; i > 0; i -= i & (~i + 1))
            best = std::max(best, tree_[i]);
        return best;
    }

private:
    std::vector<long long> tree_;
};

// Ranks of row coordinates: rank(v) = number of coordinates < v.
class Rows {
public:
    explicit Rows(std::vector<int> values) : values_(std::move(values))
    {
        std::sort(values_.begin(), values_.end());
        values_.erase(std::unique(values_.begin(), values_.end()), values_.end());
    }
    std::size_t Size() const { return values_.size(); }
    std::size_t Rank(int v) const
    {
        return static_cast<std::size_t>(std::lower_bound(values_.begin(), values_.end(), v) - values_.begin());
    }

private:
    std::vector<int> values_;
};

} // namespace

int ShareLeft(int x0, int x1, std::size_t j, std::size_t count)
{
    return x0 + static_cast<int>(static_cast<float>(j) * Share(x0, x1, count));
}

int ShareRight(int x0, int x1, std::size_t j, std::size_t count)
{
    return x0 + static_cast<int>(static_cast<float>(j + 1) * Share(x0, x1, count)) + 1;
}

void LayOutDay(std::vector<TimetableBlock> &blocks, const std::vector<std::size_t> &day, int x0, int x1)
{
    const std::size_t n = day.size();
    // Two blocks meet when they share more than one row: with tops t and
    // bottoms b, min(b) - max(t) > 1. A block at most one row high meets none.
    // For blocks that can meet, i meets k exactly when t_i < b_k - 1 and
    // b_i > t_k + 1; and of the blocks with t_i < b_k - 1, those with
    // b_i <= t_k + 1 are the ones that do not.
    std::vector<int> tops(n), bottoms(n), coordinates;
    std::vector<bool> tall(n);
    coordinates.reserve(2 * n);
    for (std::size_t k = 0; k < n; ++k) {
        const TimetableRect &r = blocks[day[k]].rect;
        tops[k] = r.top;
        bottoms[k] = r.bottom;
        tall[k] = static_cast<long long>(r.bottom) - r.top > 1;
        coordinates.push_back(r.top);
        coordinates.push_back(r.bottom);
    }
    const Rows rows(coordinates);

    // The last block, in list order, that each block meets: the largest index
    // among all blocks meeting it (its own index included when it can meet).
    std::vector<long long> lastMeeting(n, -1);
    {
        std::vector<std::size_t> byTop(n), byLimit(n);
        for (std::size_t k = 0; k < n; ++k)
            byTop[k] = byLimit[k] = k;
        std::sort(byTop.begin(), byTop.end(), [&](std::size_t a, std::size_t b) { return tops[a] < tops[b]; });
        std::sort(byLimit.begin(), byLimit.end(),
                  [&](std::size_t a, std::size_t b) { return bottoms[a] < bottoms[b]; });
        SuffixMax maxIndex(rows.Size());
        std::size_t next = 0;
        for (std::size_t q : byLimit) {
            if (!tall[q])
                continue;
            const long long limit = static_cast<long long>(bottoms[q]) - 1;
            for (; next < n && tops[byTop[next]] < limit; ++next)
                if (tall[byTop[next]])
                    maxIndex.Put(rows.Rank(bottoms[byTop[next]]), static_cast<long long>(byTop[next]));
            // b_i > t_q + 1: ranks of bottoms at or above the first value > t_q + 1.
            const long long above = static_cast<long long>(tops[q]) + 2;
            lastMeeting[q] = maxIndex.From(above > INT32_MAX ? rows.Size() : rows.Rank(static_cast<int>(above)));
        }
    }

    // In list order: each block's own group size, and its place in the group
    // of the last block it meets, counting only the blocks still wide enough
    // to be met (a block narrowed to no width meets nothing again).
    std::vector<std::size_t> ownCount(n, 1), placeInLast(n, 0);
    Fenwick aliveTops(rows.Size()), aliveBottoms(rows.Size());
    const auto meetingAlive = [&](std::size_t q) -> std::size_t {
        if (!tall[q])
            return 0;
        const long long limit = static_cast<long long>(bottoms[q]) - 1;     // t_i < limit
        const long long floor = static_cast<long long>(tops[q]) + 1;        // b_i <= floor
        const long long inRange = aliveTops.Below(limit > INT32_MAX ? rows.Size() : rows.Rank(static_cast<int>(limit)));
        const long long outside = aliveBottoms.Below(floor >= INT32_MAX ? rows.Size() : rows.Rank(static_cast<int>(floor + 1)));
        return static_cast<std::size_t>(inRange - outside);
    };
    std::vector<bool> alive(n, false);
    for (std::size_t k = 0; k < n; ++k) {
        ownCount[k] = meetingAlive(k) + 1;
        const long long last = lastMeeting[k];
        if (last > static_cast<long long>(k))
            placeInLast[k] = meetingAlive(static_cast<std::size_t>(last));
        const std::size_t c = ownCount[k];
        const int width = c == 1 ? x1 - x0 : ShareRight(x0, x1, c - 1, c) - 1 - ShareLeft(x0, x1, c - 1, c);
        alive[k] = tall[k] && width > 0;
        if (alive[k]) {
            aliveTops.Add(rows.Rank(tops[k]));
            aliveBottoms.Add(rows.Rank(bottoms[k]));
        }
    }

    for (std::size_t k = 0; k < n; ++k) {
        TimetableRect &r = blocks[day[k]].rect;
        const long long last = lastMeeting[k];
        if (alive[k] && last > static_cast<long long>(k)) {
            const std::size_t count = ownCount[static_cast<std::size_t>(last)];
            r.left = ShareLeft(x0, x1, placeInLast[k], count);
            r.right = ShareRight(x0, x1, placeInLast[k], count);
        } else if (ownCount[k] > 1) {
            const std::size_t count = ownCount[k];
            r.left = ShareLeft(x0, x1, count - 1, count);
            r.right = ShareRight(x0, x1, count - 1, count) - 1;
        }
    }
}

} // namespace OverlapSplit
