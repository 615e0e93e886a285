#pragma once
#include <QPainter>

// Each drawing paints into a square of `units` design units (16 for the
// small icons, 48 for the program icon); the caller scales the painter so
// that one picture serves every pixel size.
namespace Drawings {

inline constexpr qreal kSmallUnits = 16;
inline constexpr qreal kAppUnits = 48;

void AppIcon(QPainter &p);        // quill over a week timetable (48 units)

void ViewEdit(QPainter &p);       // toolbar: magnifier over a card
void WeekGrid(QPainter &p);       // toolbar: week timetable
void Books(QPainter &p);          // toolbar: course list
void Checklist(QPainter &p);      // toolbar: task list

void ClipboardCheck(QPainter &p); // status 150
void Clock(QPainter &p);          // status 154
void ClockWarning(QPainter &p);   // status 155
void GreenCheck(QPainter &p);     // status 156
void RedCross(QPainter &p);       // status 157
void SmallGrid(QPainter &p);      // status 158

} // namespace Drawings
