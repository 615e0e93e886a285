// The status lines of the course and task lists, worked out from the clock.
#include "model/Clock.h"
#include "model/Course.h"
#include "model/Lecture.h"
#include "model/LocaleText.h"
#include "model/ScheduleDatabase.h"
#include "model/Task.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

namespace {

constexpr DateTime kDay = 86400;

// The task values double as the task's state: GetStatusText picks out urgent tasks by comparing
// with IconTaskDueSoon.
enum StatusIcon {
    IconCourseAlert = 150,
    IconTaskOpen = 154,
    IconTaskDueSoon = 155,
    IconTaskCompleted = 156,
    IconTaskOverdue = 157,
    IconCourseLecture = 158,
};

// Local midnight `days` days after the day of t, normalised the calendar way.
DateTime MidnightAfter(DateTime t, int days)
{
    const CalendarFields f = LocalFields(t);
    return MakeLocalDateTime(f.year, f.month, f.day + days, 0, 0, 0);
}

QString TimeText(DateTime t)
{
    const CalendarFields f = LocalFields(t);
    return QLocale::system().toString(QTime(f.hour, f.minute), TimeFormatWithoutSeconds(QLocale::system()));
}

QString DateText(DateTime t)
{
    const CalendarFields f = LocalFields(t);
    return QLocale::system().toString(QDate(f.year, f.month, f.day), QLocale::ShortFormat).left(255);
}

QString DayName(const QLocale &locale, int weekday)
{
    // Qt counts days from 1 = Monday, as the weekday numbering does from 0.
    const QString name = (weekday >= 0 && weekday <= 6) ? locale.dayName(weekday + 1, QLocale::LongFormat) : QString();
    return name.isEmpty() ? LoadString(IDS_UNKNOWN_DAY_NAME) : name;
}

RowTextColor SystemColor(bool selected)
{
    return selected ? RowTextColor::HighlightText : RowTextColor::WindowText;
}

} // namespace

DateTime Lecture::GetNextStart() const
{
    const DateTime now = Clock::Now();
    // Days from today to the lecture's weekday, 0 to 6. The added 7 is needed because % keeps the
    // sign: Monday (0) seen from Thursday (3) gives -3, then 4.
    int days = ((weekday - WeekdayOf(now)) % 7 + 7) % 7;
    // Today's start has passed, so next week's counts; a start at this very second is still
    // today's.
    if (days == 0 && start < SecondsOfDay(now))
        days = 7;
    // Built from the calendar day, so that a daylight-saving change within
    // the coming week does not shift the lecture by an hour.
    const CalendarFields f = LocalFields(now);
    // The day may run past the end of the month and is normalised by the call. A start of 34200
    // splits into 9, 30 and 0.
    return MakeLocalDateTime(f.year, f.month, f.day + days, start / 3600, start / 60 % 60, start % 60);
}

// Completion is tested first, so a finished task is never shown as overdue.
int Task::GetStatusIcon() const
{
    if (completed)
        return IconTaskCompleted;
    const DateTime now = Clock::Now();
    if (now > dueDate)
        return IconTaskOverdue;
    // Whole days are compared: 172799 seconds left give 1, due soon, while 172800 give 2, still
    // open. A task due at this very second counts as due soon.
    return (dueDate - now) / kDay < 2 ? IconTaskDueSoon : IconTaskOpen;
}

QString Task::GetDueText() const
{
    // Days are calendar days, 23 or 25 hours long across a daylight-saving change.
    const DateTime now = Clock::Now();
    const DateTime today0 = MidnightAfter(now, 0);
    QString when;
    // Day boundaries decide, not the time left: at 23:30 a task due at 00:15 is due tomorrow,
    // though only 45 minutes away.
    if (dueDate >= today0 && dueDate < MidnightAfter(now, 1))
        when = LoadString(IDS_STATUS_TODAY);
    else if (dueDate >= today0 && dueDate < MidnightAfter(now, 2))
        when = LoadString(IDS_STATUS_TOMORROW);
    else if (dueDate < today0 && dueDate > MidnightAfter(now, -1))
        when = LoadString(IDS_STATUS_YESTERDAY); // yesterday's 00:00 itself takes the date form
    else
        when = DateText(dueDate);
    return LoadString(IDS_STATUS_DUE) + when;
}

RowTextColor Task::GetTextColor(bool selected) const
{
    if (!completed && Clock::Now() > dueDate)
        return RowTextColor::Red;
    return SystemColor(selected);
}

// Looks for an urgent task first and for the next lecture only when there is none. Besides
// returning the text it sets alert and statusIcon, and GetTextColor reads alert, so the row's
// colour is as current as the last call of this method.
QString Course::GetStatusText(const std::vector<ScheduleDatabase *> &databases, const QLocale &dayNames)
{
    const Task *dueSoon = nullptr;
    for (const ScheduleDatabase *db : databases) {
        if (!db->active)
            continue;
        // Completed and overdue tasks have other icons and are passed over here. Of the rest the
        // earliest due date wins, and the first one met wins a tie.
        for (const Task *t : db->tasks)
            if (t->course == name && t->GetStatusIcon() == IconTaskDueSoon && (!dueSoon || t->dueDate < dueSoon->dueDate))
                dueSoon = t;
    }
    if (dueSoon) {
        alert = true;
        statusIcon = IconCourseAlert;
        return dueSoon->GetDueText() + LoadString(IDS_STATUS_SEPARATOR)
               + (dueSoon->subject.isEmpty() ? dueSoon->type : dueSoon->subject);
    }

    alert = false;
    const Lecture *next = nullptr;
    DateTime nextStart = 0;
    for (const ScheduleDatabase *db : databases) {
        if (!db->active)
            continue;
        for (const Lecture *l : db->lectures) {
            if (l->course != name)
                continue;
            const DateTime s = l->GetNextStart();
            if (!next || s < nextStart) {
                next = l;
                nextStart = s;
            }
        }
    }
    // Neither an urgent task nor a lecture: no icon and an empty text.
    if (!next) {
        statusIcon = 0;
        return QString();
    }

    statusIcon = IconCourseLecture;
    const DateTime now = Clock::Now();
    QString when;
    // Starts are looked for from now onwards, so the upper bounds are enough. A Thursday 09:00
    // lecture seen on Thursday at 10:00 starts in seven days and gets the day's name.
    if (nextStart < MidnightAfter(now, 1))
        when = LoadString(IDS_STATUS_AT);
    else if (nextStart < MidnightAfter(now, 2))
        when = LoadString(IDS_STATUS_TOMORROW_AT);
    else
        when = DayName(dayNames, next->weekday) + LoadString(IDS_STATUS_DAY_AT);
    return LoadString(IDS_STATUS_NEXT_LECTURE) + when + TimeText(nextStart);
}

RowTextColor Course::GetTextColor(bool selected) const
{
    return alert ? RowTextColor::Red : SystemColor(selected);
}
