#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>

enum class FieldKind { Text, DateTime, Colour, Choice };
enum class DateTimeMode { Date, TimeOfDay, Duration };

// One labelled row of a field list.
struct FieldRow {
    QString label;            // shown with a colon behind it
    FieldKind kind = FieldKind::Text;
    QString text;             // Text: the text; DateTime: the comma text form, empty for none
    int number = 0;           // Colour: palette index; Choice: selected entry (-1 none)
    int position = 0;         // index in the list
    QString choices;          // Choice: the entries; Text: suggestions, empty for none
    QPointer<QWidget> editor; // the in-place editor while it is open
    DateTimeMode mode = DateTimeMode::Date;
};
