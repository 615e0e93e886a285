#pragma once
#include "platform/AppSettings.h"
#include "view/TimetableBlock.h"

#include <QString>
#include <vector>

// The time axis in seconds after midnight: [start, end), never empty.
struct TimeRange {
    int start = 0;
    int end = 3600;
    int Span() const { return end - start; }
    bool operator==(const TimeRange &) const = default;
};

struct HourLabel {
    QString text;       // "%02d"
    TimetableRect rect; // the label's clip rectangle
    int y = 0;          // row of the tick and of the label's top
};

// The week grid's geometry, free of drawing: the grid is laid out in its own
// unrotated coordinates and mapped onto the 240 x 270 bitmap per orientation.
class TimetableLayout {
public:
    static constexpr int kBitmapWidth = 240;
    static constexpr int kBitmapHeight = 270;
    static constexpr int kHeaderBottom = 10; // the grid starts below the header band

    // Orientations and day counts outside the known ones fall back to
    // portrait and five days.
    TimetableLayout(int orientation, int dayCount, TimeRange range = {});

    Orientation orientation() const { return orientation_; }
    int Days() const { return days_; }
    int GridHeight() const { return height_; }
    int GridWidth() const { return width_; }
    int TimeColumnWidth() const { return timeColumn_; }
    int Gap() const { return gap_; }
    TimeRange Range() const { return range_; }

    int ColumnLeft(int day) const;
    int ColumnRight(int day) const;
    TimetableRect HeaderRect(int day, int textSize) const;
    TimetableRect BodyRect(int day) const;

    int TopOf(int start) const;
    int BottomOf(int end) const;
    int HourLineY(int k) const;
    std::vector<HourLabel> HourLabels(bool twelveHourClock, int fontHeight) const;

    // Places every block of a shown day and splits overlapping ones, greedily
    // in list order; blocks of other days keep an empty rectangle.
    void LayOutBlocks(std::vector<TimetableBlock> &blocks) const;

    QPoint ToDevice(QPoint p) const;
    QPoint FromDevice(QPoint p) const;
    // Both corners mapped; the result is normalised (left <= right, top <= bottom).
    TimetableRect ToDevice(const TimetableRect &r) const;

private:
    int ScaleTime(long long seconds) const;

    Orientation orientation_;
    int days_;
    int height_;
    int width_;
    int timeColumn_;
    int gap_;
    TimeRange range_;
};

// Pixel height of the timetable fonts for TextSize 0..2 (others clamp).
int TimetableFontHeight(int textSize);
