#pragma once
#include "edit/FieldRow.h"

#include <QLocale>
#include <QRect>

// The in-place editors of the field rows: which widget a row gets, where it
// stands and how its value goes back into the row.
namespace FieldEditors {

// The editor for row over its value, a child of parent; none for a colour
// row. rowRect is the row's rectangle in parent's coordinates.
QWidget *Open(const FieldRow &row, QWidget *parent, const QRect &rowRect, const QLocale &locale);
// Where row's editor stands for a row at rowRect.
QRect Geometry(const FieldRow &row, const QRect &rowRect);
// The editor's value into the row.
void Store(FieldRow &row);
// Whether the editor takes text, so that the input panel is wanted.
bool TakesText(const FieldRow &row);

// The locale's short date with the year in four digits.
QString DatePickerFormat(const QLocale &locale);
// The locale's time format with seconds.
QString TimePickerFormat(const QLocale &locale);

} // namespace FieldEditors
