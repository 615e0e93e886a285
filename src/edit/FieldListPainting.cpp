// How FieldListCtrl paints its rows.
#include "edit/FieldHelpers.h"
#include "edit/FieldListCtrl.h"
#include "model/LocaleText.h"
#include "model/LecturePalette.h"

#include <QPainter>

namespace {

constexpr int kLabelEnd = 73;
constexpr int kLabelTop = 2;
constexpr int kLineLeft = 79;
constexpr int kValueLeft = 81;
// One less than the width, so neighbouring swatches share a one-pixel frame line.
constexpr int kSwatchPitch = 17;
constexpr int kSwatchWidth = 18;

QColor FromColorRef(ColorRef c)
{
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

// A one-pixel frame on the border pixels of r.
void FrameRect(QPainter &painter, const QRect &r, const QColor &colour)
{
    // QRect's right() and bottom() are the last pixels inside, so all four strips lie within r.
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), colour);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), colour);
}

} // namespace

// The list shows what the stored row holds; a value still in an open editor appears only after
// CloseEditor. A choice of -1 gives an empty text.
QString FieldListCtrl::ValueText(const FieldRow &row) const
{
    switch (row.kind) {
    case FieldKind::Text:
        return row.text;
    case FieldKind::Choice:
        return ListEntry(row.choices, row.number);
    case FieldKind::Colour:
        return {};
    case FieldKind::DateTime:
        break;
    }
    const QDateTime value = ToQDateTime(ParseDateTime(row.text));
    switch (row.mode) {
    case DateTimeMode::Date:
        return locale_.toString(value.date(), QLocale::ShortFormat);
    case DateTimeMode::TimeOfDay:
        return locale_.toString(value.time(), TimeFormatWithoutSeconds(locale_));
    case DateTimeMode::Duration:
        // A duration is kept as a time of day, so 5400 seconds, stored as 01:30:00, shows as
        // "1:30" in any locale.
        return value.time().toString(QStringLiteral("H:mm"));
    }
    return {};
}

// Draws the value first, then the label, which shows whether or not the row is being edited. A
// position without a row draws nothing.
void FieldListCtrl::DrawRow(QPainter &painter, const QRect &rect, int position) const
{
    const FieldRow *row = Row(position);
    if (!row)
        return;
    painter.save();
    const int left = rect.x();
    const int right = rect.x() + rect.width();
    const int bottom = rect.y() + rect.height();
    // An open editor covers the value; colour rows have none.
    if (!IsEditing(position) || row->kind == FieldKind::Colour) {
        // For a row at y = 38 and 19 high, bottom is 57 and the line is at y = 55.
        painter.fillRect(QRect(left + kLineLeft, bottom - 2, right - left - kLineLeft, 1),
                         palette().color(QPalette::Disabled, QPalette::Text));
        const QRect value(left + kValueLeft, rect.y(), right - left - kValueLeft, rect.height());
        if (row->kind == FieldKind::Colour) {
            DrawColourSwatches(painter, value, row->number);
        } else {
            // Keeps a long value from running into the label's column.
            painter.setClipRect(value);
            painter.setFont(valueFont_);
            painter.setPen(palette().color(QPalette::WindowText));
            painter.setBackgroundMode(Qt::OpaqueMode);
            painter.setBackground(palette().brush(QPalette::Base));
            painter.drawText(value, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ValueText(*row));
            painter.setBackgroundMode(Qt::TransparentMode);
            // The label lies left of the value, so the clip has to go before it is drawn.
            painter.setClipping(false);
        }
    }
    painter.setFont(labelFont_);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(left, rect.y() + kLabelTop, kLabelEnd, rect.height() - kLabelTop),
                     Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, row->label + u':');
    painter.restore();
}

// An index outside the palette marks no swatch.
void FieldListCtrl::DrawColourSwatches(QPainter &painter, const QRect &value, int chosen) const
{
    const int top = value.y() + 1;
    const int height = value.height() - 5; // to the value's bottom - 4
    for (int i = 0; i < LecturePalette::kLectureColours; ++i) {
        // Swatch 2 starts 34 pixels into the value and is 18 wide, so its last column is the first
        // of swatch 3.
        const QRect swatch(value.x() + kSwatchPitch * i, top, kSwatchWidth, height);
        FrameRect(painter, swatch, Qt::black);
        int inset = 1;
        if (i == chosen) {
            // The chosen swatch gets a second frame inside the first, which leaves 14 pixels of
            // colour across instead of 16.
            FrameRect(painter, swatch.adjusted(1, 1, -1, -1), Qt::black);
            inset = 2;
        }
        painter.fillRect(swatch.adjusted(inset, inset, -inset, -inset), FromColorRef(LecturePalette::Entry(i)));
    }
}
