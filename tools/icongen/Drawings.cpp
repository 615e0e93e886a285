/*
 * Paints the program's icons as vector shapes through a QPainter, in design units that the caller
 * scales. Four helpers build the parts that recur, namely pens, ticks, timetables and clock faces,
 * and the public drawings combine them with shapes of their own. Later shapes cover earlier ones,
 * so the order of the calls is part of each picture. Each drawing sets the pen and brush it needs
 * and leaves them changed, so none relies on the painter's earlier state.
 */
#include "Drawings.h"

#include <QPainterPath>

namespace Drawings {
namespace {

const QColor kInk(40, 40, 48);
const QColor kPaper(255, 255, 255);
const QColor kGridBlue(52, 101, 164);
const QColor kRed(204, 0, 0);
const QColor kGreen(46, 160, 52);
const QColor kYellow(252, 211, 40);

QPen Pen(const QColor &c, qreal width)
{
    // Round caps reach half the pen's width past a line's ends, and they make a drawn point a
    // round dot.
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The tick's corners come from the box, and the stroke spills over it by half its width. For the
// box (2, 3, 12 x 10) it runs from (2, 8.5) down to (6.56, 13) and up to (14, 3).
void CheckMark(QPainter &p, const QColor &c, QRectF box, qreal width)
{
    QPainterPath tick;
    tick.moveTo(box.left(), box.top() + box.height() * 0.55);
    tick.lineTo(box.left() + box.width() * 0.38, box.bottom());
    tick.lineTo(box.right(), box.top());
    p.setPen(Pen(c, width));
    // drawPath also fills an open path, so a brush left from before would colour the inside of the
    // tick.
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

// A timetable in `r`: header band, day columns and a few lecture blocks.
void Timetable(QPainter &p, QRectF r, int days, qreal line)
{
    p.setPen(Pen(kInk, line));
    p.setBrush(kPaper);
    p.drawRect(r);
    const qreal header = r.height() * 0.22;
    p.fillRect(QRectF(r.left(), r.top(), r.width(), header), kGridBlue);
    const qreal col = r.width() / days;
    const QColor blocks[] = {QColor(160, 160, 255), QColor(160, 255, 160), QColor(255, 160, 160),
                             QColor(255, 255, 160), QColor(160, 255, 255)};
    const qreal body = r.height() - header;
    for (int i = 0; i < days; ++i) {
        // Blocks start at 12, 30 or 48 percent of the body and are 38 percent high, so the lowest
        // ends at 86 percent, inside the frame.
        const qreal top = r.top() + header + body * (0.12 + 0.18 * (i % 3));
        // The inset of one line width on each side requires columns wider than twice `line`. In
        // WeekGrid a column is 13 / 5 = 2.6, which leaves a block 0.6 wide.
        const QRectF block(r.left() + i * col + line, top, col - 2 * line, body * 0.38);
        p.fillRect(block, blocks[i % 5]);
    }
    p.setPen(Pen(kInk, line * 0.6));
    for (int i = 1; i < days; ++i)
        p.drawLine(QPointF(r.left() + i * col, r.top() + header), QPointF(r.left() + i * col, r.bottom()));
    p.setPen(Pen(kInk, line));
    p.setBrush(Qt::NoBrush);
    // The frame is drawn again because the header band has covered the inner half of its first
    // stroke.
    p.drawRect(r);
}

void ClockFace(QPainter &p, QPointF c, qreal radius)
{
    p.setPen(Pen(kInk, 1.3));
    p.setBrush(kPaper);
    p.drawEllipse(c, radius, radius);
    p.setPen(Pen(kInk, 0.8));
    for (int i = 0; i < 12; i += 3) {
        // `i` is the hour. fromPolar counts anticlockwise from three o'clock with up as positive,
        // so 90 - 30 * i puts 0 at the top and 3 at the right.
        const QPointF dir = QLineF::fromPolar(1, 90 - 30 * i).p2();
        p.drawLine(c + dir * radius * 0.72, c + dir * radius * 0.9);
    }
    p.setPen(Pen(kInk, 1.3));
    p.drawLine(c, c + QPointF(0, -radius * 0.62));
    p.setPen(Pen(kRed, 1.1));
    p.drawLine(c, c + QPointF(radius * 0.5, radius * 0.18));
}

} // namespace

void AppIcon(QPainter &p)
{
    Timetable(p, QRectF(3, 9, 36, 34), 5, 1.6);
    // The quill: a feather vane with a shaft, lying across the timetable.
    QPainterPath vane;
    vane.moveTo(14, 40);
    vane.cubicTo(18, 26, 30, 10, 45, 3);
    // The second curve ends where the first began, so the outline is closed without closeSubpath.
    vane.cubicTo(43, 16, 32, 30, 14, 40);
    p.setPen(Pen(kInk, 1.4));
    p.setBrush(QColor(250, 244, 228));
    p.drawPath(vane);
    p.setPen(Pen(QColor(150, 135, 110), 0.9));
    // Gives five barbs, at t = 0.25, 0.40, 0.55, 0.70 and 0.85, starting on the straight line from
    // the vane's base to its tip. The next step, 1.0, is far enough past 0.9 that rounding cannot
    // change the count.
    for (qreal t = 0.25; t < 0.9; t += 0.15) {
        const QPointF a(14 + (45 - 14) * t, 40 - (40 - 3) * t);
        p.drawLine(a, a + QPointF(-3.2, -2.0));
    }
    p.setPen(Pen(kInk, 1.6));
    p.drawLine(QPointF(9, 45), QPointF(43, 5));
    p.setPen(Pen(kGridBlue, 2.2));
    p.drawLine(QPointF(7.5, 46.5), QPointF(11, 42.5)); // inked nib
}

void ViewEdit(QPainter &p)
{
    p.setPen(Pen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(QRectF(1.5, 2.5, 11, 9));
    p.setPen(Pen(QColor(120, 120, 130), 1));
    p.drawLine(QPointF(3.5, 5), QPointF(10.5, 5));
    p.drawLine(QPointF(3.5, 7.5), QPointF(7.5, 7.5));
    p.setPen(Pen(kInk, 1.4));
    // The slightly transparent lens lets the end of the card's second line show through.
    p.setBrush(QColor(200, 225, 255, 220));
    p.drawEllipse(QPointF(9.5, 9), 3.3, 3.3);
    p.setPen(Pen(kInk, 2.2));
    p.drawLine(QPointF(12, 11.6), QPointF(14.6, 14.4));
}

void WeekGrid(QPainter &p)
{
    Timetable(p, QRectF(1.5, 2.5, 13, 11), 5, 1);
}

void Books(QPainter &p)
{
    struct Spine { qreal x, top, width; QColor colour; };
    const Spine spines[] = {{1.5, 3.5, 3.5, QColor(190, 40, 40)},
                            {5.5, 2.0, 3.5, kGridBlue},
                            {9.5, 4.5, 3.0, kGreen}};
    for (const Spine &s : spines) {
        p.setPen(Pen(kInk, 1));
        p.setBrush(s.colour);
        // The height is taken from the top edge, so all three spines stand on y = 14.
        p.drawRect(QRectF(s.x, s.top, s.width, 14 - s.top));
        p.setPen(Pen(kPaper, 0.8));
        p.drawLine(QPointF(s.x + 0.8, s.top + 2), QPointF(s.x + s.width - 0.8, s.top + 2));
    }
    // A fourth book leaning against the others.
    p.save();
    // Moving the origin first makes the book's foot the pivot, and the negative angle tilts its
    // top left, towards the others. Without the save and restore, the tilt would stay on the
    // caller's painter.
    p.translate(13.2, 14);
    p.rotate(-14);
    p.setPen(Pen(kInk, 1));
    p.setBrush(QColor(220, 160, 40));
    p.drawRect(QRectF(0, -10.5, 2.6, 10.5));
    p.restore();
}

void Checklist(QPainter &p)
{
    p.setPen(Pen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(QRectF(1.5, 0.5, 13, 15));
    for (int row = 0; row < 3; ++row) {
        const qreal y = 2.5 + row * 4.4;
        p.setPen(Pen(kInk, 0.8));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(3, y, 3, 3));
        p.setPen(Pen(QColor(120, 120, 130), 1));
        p.drawLine(QPointF(7.8, y + 1.5), QPointF(12.8, y + 1.5));
        // The third row stays unticked.
        if (row < 2)
            CheckMark(p, kGreen, QRectF(3.2, y - 0.6, 3.4, 3.2), 1.2);
    }
}

void ClipboardCheck(QPainter &p)
{
    p.setPen(Pen(QColor(90, 60, 30), 1));
    p.setBrush(QColor(176, 124, 70));
    p.drawRoundedRect(QRectF(2, 1.5, 12, 14), 1.2, 1.2);
    // Without a pen the sheet gets no outline of its own on the board.
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    p.drawRect(QRectF(3.5, 3.5, 9, 10.5));
    p.setPen(Pen(kInk, 0.8));
    p.setBrush(QColor(190, 190, 200));
    p.drawRoundedRect(QRectF(5, 0.5, 6, 3), 0.8, 0.8);
    CheckMark(p, kRed, QRectF(4.6, 5.6, 6.8, 6.2), 2);
}

void Clock(QPainter &p)
{
    ClockFace(p, QPointF(8, 8), 6.6);
}

void ClockWarning(QPainter &p)
{
    // Smaller than in Clock and moved up and left, to make room for the triangle.
    ClockFace(p, QPointF(7, 7), 6);
    QPainterPath triangle;
    triangle.moveTo(11.5, 7.5);
    triangle.lineTo(15.5, 15);
    triangle.lineTo(7.5, 15);
    triangle.closeSubpath();
    p.setPen(Pen(QColor(120, 90, 0), 1));
    p.setBrush(kYellow);
    p.drawPath(triangle);
    p.setPen(Pen(kInk, 1.2));
    p.drawLine(QPointF(11.5, 10), QPointF(11.5, 12.3));
    p.drawPoint(QPointF(11.5, 13.8));
}

void GreenCheck(QPainter &p)
{
    // The same tick twice: the 2.4 stroke over the 3.6 one leaves a dark rim of 0.6 on each side.
    CheckMark(p, QColor(20, 100, 25), QRectF(2, 3, 12, 10), 3.6);
    CheckMark(p, kGreen, QRectF(2, 3, 12, 10), 2.4);
}

void RedCross(QPainter &p)
{
    p.setPen(Pen(QColor(140, 0, 0), 1));
    p.setBrush(kRed);
    p.drawEllipse(QPointF(8, 8), 6.8, 6.8);
    p.setPen(Pen(kPaper, 2));
    p.drawLine(QPointF(5.2, 5.2), QPointF(10.8, 10.8));
    p.drawLine(QPointF(10.8, 5.2), QPointF(5.2, 10.8));
}

void SmallGrid(QPainter &p)
{
    // WeekGrid's frame with three columns, whose blocks are 13 / 3 - 2 = 2.33 wide instead of 0.6.
    Timetable(p, QRectF(1.5, 2.5, 13, 11), 3, 1);
}

} // namespace Drawings
