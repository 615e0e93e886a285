#pragma once
#include "model/DateTime.h"

#include <QDateTime>
#include <QString>

class QComboBox;

// Comma-separated lists: no quoting, the empty text is one empty entry and
// two commas in a row enclose an empty entry.
QString ListEntry(const QString &list, int n);
bool ListContains(const QString &list, const QString &text);
// Every entry in list order, empty ones included.
void FillChoiceBox(const QString &list, QComboBox *box);

// A time of day as a date-time: that time on 1 January 1988, local time.
DateTime TimeOfDayToDateTime(int seconds);

// Date-times and Qt's, both local time; out-of-range values are clamped.
QDateTime ToQDateTime(DateTime t);
DateTime FromQDateTime(const QDateTime &t);
