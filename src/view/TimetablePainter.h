#pragma once
#include "view/TimetableLayout.h"

#include <QSize>
#include <vector>

class QImage;
class QPainter;
class QLocale;
struct AppSettings;

// What one picture of the week needs: blocks already laid out by layout.
struct TimetablePicture {
    const AppSettings &settings;
    const TimetableLayout &layout;
    const std::vector<TimetableBlock> &blocks;
    const Lecture *selected = nullptr;
};

// Draws the whole week into image (240 x 270 logical pixels, at the image's
// device pixel ratio), rotated for the landscape orientations.
void PaintTimetable(QImage &image, const TimetablePicture &picture);
// The same picture painted straight onto painter's device, pixels (device
// pixels, the size such an image would have) from its top left.
void PaintTimetable(QPainter &painter, const TimetablePicture &picture, QSize pixels);

// The abbreviated name of weekday (0 = Monday), "?" when the locale has none.
QString ShortDayName(const QLocale &locale, int weekday);
