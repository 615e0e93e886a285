#include "view/TimetablePainter.h"

#include "platform/AppSettings.h"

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

// Text with its cell's top-left corner at (x, y), no background.
void DrawTextAt(QPainter &p, int x, int y, const QString &text)
{
    p.drawText(QPoint(x, y + QFontMetrics(p.font()).ascent()), text);
}

struct Fonts {
    QFont normal;
    QFont italic;
    int height;
};

Fonts MakeFonts(const AppSettings &s)
{
    Fonts f{QFont(QStringLiteral("Tahoma")), {}, TimetableFontHeight(s.TextSize)};
    f.normal.setPixelSize(f.height);
    f.normal.setWeight(QFont::Normal);
    f.normal.setStyleStrategy(s.ClearType ? QFont::PreferAntialias : QFont::NoAntialias);
    f.italic = f.normal;
    f.italic.setItalic(true);
    return f;
}

void PaintDayColumns(QPainter &p, const TimetablePicture &pic, const Fonts &fonts, const QColor &ground)
{
    const TimetableLayout &layout = pic.layout;
    const QLocale locale = pic.settings.DisplayLocale();
    const QFontMetrics metrics(fonts.normal);
    for (int day = 0; day < layout.Days(); ++day) {
        const TimetableRect header = layout.HeaderRect(day, pic.settings.TextSize);
        const QString name = ShortDayName(locale, day);
        const int w = metrics.horizontalAdvance(name);
        DrawTextAt(p, header.left + (header.right - header.left - w) / 2, header.top, name);
        const TimetableRect body = layout.BodyRect(day);
        Fill(p, body, ground);
        FrameInside(p, body, Qt::black);
    }
}

void PaintHourLabels(QPainter &p, const TimetablePicture &pic, const Fonts &fonts)
{
    const TimetableLayout &layout = pic.layout;
    const Qt::Alignment align = (layout.orientation() == Portrait ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
    const int tickLeft = layout.TimeColumnWidth() / 2;
    // The tick ends before (L - 1, y), as a line to a point does.
    const int tickWidth = layout.TimeColumnWidth() - 1 - tickLeft;
    for (const HourLabel &label : layout.HourLabels(pic.settings.TwelveHourClock, fonts.height)) {
        p.save();
        p.setClipRect(ToQRect(label.rect));
        p.drawText(ToQRect(label.rect), int(align), label.text);
        p.restore();
        if (tickWidth > 0)
            p.fillRect(QRect(tickLeft, label.y, tickWidth, 1), Qt::black);
    }
}

void PaintBlock(QPainter &p, const TimetablePicture &pic, const Fonts &fonts, const TimetableBlock &b)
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
    p.setClipRect(ToQRect(inner));
    const int x = inner.left + 2; // b.rect.left + 3
    DrawTextAt(p, x, b.rect.top + 3, b.line1);
    DrawTextAt(p, x, b.rect.top + fonts.height + 4, b.line2);
    p.setFont(fonts.italic);
    DrawTextAt(p, x, b.rect.top + 2 * fonts.height + 5, b.line3);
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

void PaintTimetable(QImage &image, const TimetablePicture &pic)
{
    if (image.isNull())
        return;
    image.fill(Qt::white);
    QPainter p(&image);
    if (!p.isActive())
        return;
    p.setTransform(DeviceTransform(pic.layout));
    const Fonts fonts = MakeFonts(pic.settings);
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
