/*
 * Splits comma-separated lists for the rows and converts date-times to and from Qt's.
 */
#include "edit/FieldHelpers.h"

#include <QComboBox>
#include <QStringList>
#include <algorithm>
#include <limits>

QString ListEntry(const QString &list, int n)
{
    if (n < 0)
        return {};
    const QStringList entries = list.split(u',');
    return n < entries.size() ? entries.at(n) : QString();
}

bool ListContains(const QString &list, const QString &text)
{
    return list.split(u',').contains(text, Qt::CaseSensitive);
}

void FillChoiceBox(const QString &list, QComboBox *box)
{
    box->addItems(list.split(u','));
}

// Hours wrap at a day: 5400 gives 01:30:00 and 90000 gives 01:00:00, not 25:00:00.
DateTime TimeOfDayToDateTime(int seconds)
{
    return MakeLocalDateTime(1988, 1, 1, (seconds / 3600) % 24, (seconds / 60) % 60, seconds % 60);
}

QDateTime ToQDateTime(DateTime t)
{
    return QDateTime::fromSecsSinceEpoch(qint64(t));
}

// The clamp comes before the narrowing cast, so a date before 1970 becomes 0 instead of wrapping.
DateTime FromQDateTime(const QDateTime &t)
{
    const qint64 secs = t.toSecsSinceEpoch();
    return DateTime(std::clamp<qint64>(secs, 0, std::numeric_limits<DateTime>::max()));
}
