#include "view/TimetableLayout.h"

#include "view/OverlapSplit.h"

#include <algorithm>
#include <climits>

namespace {

int ClampToInt(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

} // namespace

int TimetableFontHeight(int textSize)
{
    static constexpr int kHeights[] = {10, 11, 13};
    return kHeights[std::clamp(textSize, 0, 2)];
}

TimetableLayout::TimetableLayout(int orientation, int dayCount, TimeRange range)
    : orientation_(orientation == LandscapeLeft || orientation == LandscapeRight
                       ? static_cast<Orientation>(orientation)
                       : Portrait),
      days_(dayCount == 7 ? 7 : 5),
      range_(range)
{
    const bool portrait = orientation_ == Portrait;
    const int rawWidth = portrait ? 231 : 255;
    height_ = portrait ? 260 : 232;
    width_ = rawWidth - rawWidth % 5;
    timeColumn_ = 12 + rawWidth % 5;
    gap_ = days_ == 5 ? 5 : 2;
    if (range_.Span() == 0)
        range_.end = range_.start + 3600;
}

int TimetableLayout::ColumnLeft(int day) const
{
    return timeColumn_ + day * (width_ + gap_) / days_;
}

int TimetableLayout::ColumnRight(int day) const
{
    return ColumnLeft(day) + width_ / days_ - gap_;
}

TimetableRect TimetableLayout::HeaderRect(int day, int textSize) const
{
    const int lift = textSize == 2 ? 1 : 0;
    return {ColumnLeft(day), -1 - lift, ColumnRight(day), kHeaderBottom - lift};
}

TimetableRect TimetableLayout::BodyRect(int day) const
{
    return {ColumnLeft(day), kHeaderBottom, ColumnRight(day), height_ + kHeaderBottom};
}

// seconds * H / span, truncated toward zero; 64 bits so that no input overflows.
int TimetableLayout::ScaleTime(long long seconds) const
{
    return ClampToInt(seconds * height_ / range_.Span());
}

int TimetableLayout::TopOf(int start) const
{
    return ClampToInt(static_cast<long long>(ScaleTime(static_cast<long long>(start) - range_.start)) + 10);
}

int TimetableLayout::BottomOf(int end) const
{
    return ClampToInt(static_cast<long long>(ScaleTime(static_cast<long long>(end) - range_.start)) + 11);
}

int TimetableLayout::HourLineY(int k) const
{
    return ClampToInt(static_cast<long long>(ScaleTime(3600LL * k)) + 10);
}

std::vector<HourLabel> TimetableLayout::HourLabels(bool twelveHourClock, int fontHeight) const
{
    std::vector<HourLabel> labels;
    const int count = range_.Span() / 3600;
    int hour = range_.start / 3600;
    for (int k = 0; k < count; ++k, ++hour) {
        const int shown = twelveHourClock && hour > 12 ? hour - 12 : hour;
        const int y = HourLineY(k);
        labels.push_back({QString::asprintf("%02d", shown), {0, y, timeColumn_, y + fontHeight}, y});
    }
    return labels;
}

// The greedy rule, in list order: a block's group is every earlier block of
// its day whose current rectangle meets it more than one row high. Rows never
// change, and a block's width can only become zero when it is placed (as the
// last of its group); so whether an earlier block joins a later group is
// fixed once it is placed, and each block's final rectangle is its share in
// the last group that it joins. Counting those groups with Fenwick trees gives
// exactly the greedy result in O(n log n).
void TimetableLayout::LayOutBlocks(std::vector<TimetableBlock> &blocks) const
{
    std::vector<std::vector<std::size_t>> days(static_cast<std::size_t>(days_));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        TimetableBlock &b = blocks[i];
        b.rect = {};
        if (b.weekday < 0 || b.weekday >= days_)
            continue;
        b.rect = {ColumnLeft(b.weekday), TopOf(b.start), ColumnRight(b.weekday), BottomOf(b.end)};
        days[static_cast<std::size_t>(b.weekday)].push_back(i);
    }
    for (const std::vector<std::size_t> &day : days)
        if (day.size() > 1)
            OverlapSplit::LayOutDay(blocks, day, ColumnLeft(blocks[day[0]].weekday), ColumnRight(blocks[day[0]].weekday));
}

QPoint TimetableLayout::ToDevice(QPoint p) const
{
    switch (orientation_) {
    case LandscapeLeft:
        return {p.y() + 1, width_ - p.x() + 11};
    case LandscapeRight:
        return {height_ - p.y() + 7, p.x() + 5};
    case Portrait:
        break;
    }
    return p;
}

QPoint TimetableLayout::FromDevice(QPoint p) const
{
    switch (orientation_) {
    case LandscapeLeft:
        return {width_ + 11 - p.y(), p.x() - 1};
    case LandscapeRight:
        return {p.y() - 5, height_ + 7 - p.x()};
    case Portrait:
        break;
    }
    return p;
}

TimetableRect TimetableLayout::ToDevice(const TimetableRect &r) const
{
    const QPoint a = ToDevice(QPoint(r.left, r.top));
    const QPoint b = ToDevice(QPoint(r.right, r.bottom));
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
}
