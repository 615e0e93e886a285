#pragma once
#include "model/LecturePalette.h"

#include <QPoint>
#include <QString>

class Lecture;

// A rectangle in timetable coordinates; right and bottom are exclusive.
struct TimetableRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(QPoint p) const { return left <= p.x() && p.x() < right && top <= p.y() && p.y() < bottom; }
    bool operator==(const TimetableRect &) const = default;
};

// One lecture as the timetable shows it. The block only refers to its
// lecture and must not outlive the next rebuild of the block list.
struct TimetableBlock {
    Lecture *lecture = nullptr;
    int weekday = 0;
    ColorRef colour = 0;
    int start = 0;
    int end = 0;
    QString line1; // course abbreviation, else the lecture's course text
    QString line2; // location
    QString line3; // annotation
    TimetableRect rect; // empty until laid out; stays empty for days not shown

    bool operator==(const TimetableBlock &) const = default;
};
