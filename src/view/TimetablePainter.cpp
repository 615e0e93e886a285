#include "view/TimetablePainter.h"

#include "platform/AppSettings.h"
#include "platform/gui/Fonts.h"

#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QPainter>

namespace {

constexpr int kMaxNameLength = 255;

QColor ToQColor(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

ColorRef Scaled(ColorRef c, int numerator, int denominator)
{
    return MakeColorRef(RedOf(c) * numerator / denominator, GreenOf(c) * numerator / denominator,
                        BlueOf(c) * numerator / denominator);
}

QRect ToQRect(const TimetableRect &r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

TimetableRect Shrunk(const TimetableRect &r) { return {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}; }

// The painter works in timetable coordinates; this transform is ToDevice, so
// every rectangle covers exactly the pixels between its mapped corners and
// text follows the rotated axis.
QTransform DeviceTransform(const TimetableLayout &layout)
{
    const QPoint o = layout.ToDevice(QPoint(0, 0));
    const QPoint ex = layout.ToDevice(QPoint(1, 0)) - o;
    const QPoint ey = layout.ToDevice(QPoint(0, 1)) - o;
    return QTransform(ex.x(), ex.y(), ey.x(), ey.y(), o.x(), o.y());
}

// Exactly the border pixels inside r.
void FrameInside(QPainter &p, const TimetableRect &r, const QColor &colour)
{
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    p.fillRect(QRect(r.left, r.top, r.Width(), 1), colour);
    p.fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), colour);
    p.fillRect(QRect(r.left, r.top, 1, r.Height()), colour);
    p.fillRect(QRect(r.right - 1, r.top, 1, r.Height()), colour);
}

void Fill(QPainter &p, const TimetableRect &r, const QColor &colour)
{
    if (r.Width() > 0 && r.Height() > 0)
        p.fillRect(ToQRect(r), colour);
}

struct TextFonts {
    QFont normal;
    QFont italic;
    int height;     // the cell height of both
    int ascent;     // the baseline's distance from the cell's top
    bool upright;   // portrait: text is drawn straight onto the bitmap
};

TextFonts MakeFonts(const AppSettings &s, const TimetableLayout &layout)
{
    const int cell = TimetableFontHeight(s.TextSize);
    TextFonts f{Fonts::ByCellHeight(cell, {.antialias = s.ClearType}), {}, cell, 0,
                layout.orientation() == Portrait};
    f.italic = Fonts::ByCellHeight(cell, {.italic = true, .antialias = s.ClearType});
    f.ascent = Fonts::CellAscent(f.normal);
    return f;
}

// Text with its cell's top-left corner at (x, y), no background. Rotated
// text is drawn upright into a small image that the quarter turn of the
// painter's transform then moves pixel by pixel: rotating the glyphs' outlines
// instead would draw them unhinted and ragged.
void DrawTextAt(QPainter &p, const TextFonts &fonts, int x, int y, const QString &text)
{
    if (text.isEmpty())
        return;
    if (fonts.upright) {
        p.drawText(QPoint(x, y + fonts.ascent), text);
        return;
    }
    const QFontMetrics metrics(p.font());
    const int pad = fonts.height; // room for overhangs (italics, bearings)
    const QSize size(metrics.horizontalAdvance(text) + 2 * pad, fonts.height + 2 * pad);
    const qreal dpr = p.device()->devicePixelRatioF();
    QImage upright((QSizeF(size) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    upright.setDevicePixelRatio(dpr);
    upright.fill(Qt::transparent);
    QPainter textPainter(&upright);
    textPainter.setFont(p.font());
    textPainter.setPen(p.pen());
    textPainter.drawText(QPoint(pad, pad + fonts.ascent), text);
    textPainter.end();
    p.drawImage(QPoint(x - pad, y - pad), upright);
}

void PaintDayColumns(QPainter &p, const TimetablePicture &pic, const TextFonts &fonts, const QColor &ground)
{
    const TimetableLayout &layout = pic.layout;
    const QLocale locale = pic.settings.DisplayLocale();
    const QFontMetrics metrics(fonts.normal);
    for (int day = 0; day < layout.Days(); ++day) {
        const TimetableRect header = layout.HeaderRect(day, pic.settings.TextSize);
        const QString name = ShortDayName(locale, day);
        const int w = metrics.horizontalAdvance(name);
        DrawTextAt(p, fonts, header.left + (header.right - header.left - w) / 2, header.top, name);
        const TimetableRect body = layout.BodyRect(day);
        Fill(p, body, ground);
        FrameInside(p, body, Qt::black);
    }
}

void PaintHourLabels(QPainter &p, const TimetablePicture &pic, const TextFonts &fonts)
{
    const TimetableLayout &layout = pic.layout;
    const bool right = layout.orientation() == Portrait;
    const QFontMetrics metrics(fonts.normal);
    const int tickLeft = layout.TimeColumnWidth() / 2;
    // The tick ends before (L - 1, y), as a line to a point does.
    const int tickWidth = layout.TimeColumnWidth() - 1 - tickLeft;
    for (const HourLabel &label : layout.HourLabels(pic.settings.TwelveHourClock, fonts.height)) {
        p.save();
        p.setClipRect(ToQRect(label.rect), Qt::IntersectClip);
        const int x = right ? label.rect.right - metrics.horizontalAdvance(label.text) : label.rect.left;
        DrawTextAt(p, fonts, x, label.rect.top, label.text);
        p.restore();
        if (tickWidth > 0)
            p.fillRect(QRect(tickLeft, label.y, tickWidth, 1), Qt::black);
    }
}

void PaintBlock(QPainter &p, const TimetablePicture &pic, const TextFonts &fonts, const TimetableBlock &b)
{
    const bool colour = pic.settings.Color;
    const bool selected = b.lecture && b.lecture == pic.selected;
    if (colour)
        Fill(p, b.rect, ToQColor(b.colour));
    FrameInside(p, b.rect, Qt::black);
    const TimetableRect inner = Shrunk(b.rect);
    if (selected && colour) {
        Fill(p, inner, ToQColor(Scaled(b.colour, 3, 4)));
        FrameInside(p, inner, ToQColor(Scaled(b.colour, 1, 2)));
    }
    if (inner.Width() <= 0 || inner.Height() <= 0)
        return;
    p.save();
    p.setClipRect(ToQRect(inner), Qt::IntersectClip); // within the picture's own
    const int x = inner.left + 2; // b.rect.left + 3
    DrawTextAt(p, fonts, x, b.rect.top + 3, b.line1);
    DrawTextAt(p, fonts, x, b.rect.top + fonts.height + 4, b.line2);
    p.setFont(fonts.italic);
    DrawTextAt(p, fonts, x, b.rect.top + 2 * fonts.height + 5, b.line3);
    p.restore();
    if (selected && !colour) {
        p.setCompositionMode(QPainter::CompositionMode_Difference);
        p.fillRect(ToQRect(inner), Qt::white);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

} // namespace

QString ShortDayName(const QLocale &locale, int weekday)
{
    const QString name = weekday >= 0 && weekday < 7 ? locale.dayName(weekday + 1, QLocale::ShortFormat) : QString();
    return name.isEmpty() ? QStringLiteral("?") : name.left(kMaxNameLength);
}

namespace {

// The week over the white ground, painted by p from the device's top left.
void PaintWeek(QPainter &p, const TimetablePicture &pic)
{
    p.setTransform(DeviceTransform(pic.layout));
    const TextFonts fonts = MakeFonts(pic.settings, pic.layout);
    p.setFont(fonts.normal);
    p.setPen(Qt::black);
    p.setBackgroundMode(Qt::TransparentMode);
    const QColor ground = pic.settings.Color ? ToQColor(LecturePalette::Silver()) : QColor(Qt::white);
    PaintDayColumns(p, pic, fonts, ground);
    PaintHourLabels(p, pic, fonts);
    for (const TimetableBlock &b : pic.blocks)
        if (b.rect.Width() > 0 && b.rect.Height() > 0)
            PaintBlock(p, pic, fonts, b);
}

} // namespace

void PaintTimetable(QImage &image, const TimetablePicture &pic)
{
    if (image.isNull())
        return;
    image.fill(Qt::white);
    QPainter p(&image);
    if (!p.isActive())
        return;
    PaintWeek(p, pic);
}

void PaintTimetable(QPainter &p, const TimetablePicture &pic, QSize pixels)
{
    // Exactly the pixels an image of that size would hold, whatever the ratio.
    const qreal dpr = p.device()->devicePixelRatioF();
    const QRectF area(0, 0, pixels.width() / dpr, pixels.height() / dpr);
    p.save();
    p.setClipRect(area);
    p.fillRect(area, Qt::white);
    PaintWeek(p, pic);
    p.restore();
}
