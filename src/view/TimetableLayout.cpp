#include "view/TimetableLayout.h"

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

void TimetableLayout::LayOutBlocks(std::vector<TimetableBlock> &blocks) const
{
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        TimetableBlock &b = blocks[i];
        b.rect = {};
        if (b.weekday < 0 || b.weekday >= days_)
            continue;
        b.rect = {ColumnLeft(b.weekday), TopOf(b.start), ColumnRight(b.weekday), BottomOf(b.end)};

        std::vector<TimetableBlock *> group;
        for (std::size_t j = 0; j < i; ++j) {
            const TimetableBlock &other = blocks[j];
            if (other.weekday != b.weekday)
                continue;
            const int left = std::max(other.rect.left, b.rect.left);
            const int right = std::min(other.rect.right, b.rect.right);
            const int top = std::max(other.rect.top, b.rect.top);
            const int bottom = std::min(other.rect.bottom, b.rect.bottom);
            if (left < right && bottom - top > 1)
                group.push_back(&blocks[j]);
        }
        group.push_back(&b);
        if (group.size() > 1)
            SplitGroup(group);
    }
}

// Shares the column among the group in single precision; neighbours overlap by
// one pixel so that they share a border line.
void TimetableLayout::SplitGroup(std::vector<TimetableBlock *> &group) const
{
    TimetableBlock &last = *group.back();
    const int x0 = ColumnLeft(last.weekday);
    const int x1 = ColumnRight(last.weekday);
    const float share = static_cast<float>(x1 - x0) / static_cast<float>(group.size());
    for (std::size_t j = 0; j < group.size(); ++j) {
        TimetableRect &r = group[j]->rect;
        r.left = x0 + static_cast<int>(static_cast<float>(j) * share);
        r.right = x0 + static_cast<int>(static_cast<float>(j + 1) * share) + 1;
    }
    last.rect.right -= 1;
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
