/*
 * Works out which reminders fall into a time window and finds the schedule item behind a reminder
 * again. PlanReminders walks the active databases, lets AddLectures and AddTask append what is
 * due, and sorts the result by time. Nothing is stored between calls: a reminder carries a text
 * identity built from its item's fields, and FindReminderItem rebuilds those identities to match
 * it.
 */
#include "reminders/ReminderPlan.h"

#include "model/Course.h"
#include "model/Lecture.h"
#include "model/ScheduleDatabase.h"
#include "model/Task.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"

#include <QTime>
#include <algorithm>

namespace {

// Keeps joined parts apart, so that "ab" with "c" and "a" with "bc" give different keys.
constexpr QChar kSeparator(0x1f);

// text with each "%s" replaced by the next of args.
QString Fill(int textId, std::initializer_list<QString> args)
{
    QString text = LoadString(textId);
    qsizetype at = 0;
    for (const QString &arg : args) {
        at = text.indexOf(QStringLiteral("%s"), at);
        // Arguments beyond the last placeholder are dropped.
        if (at < 0)
            break;
        text.replace(at, 2, arg);
        // Searching goes on behind the inserted text, so a "%s" inside a course name is not taken
        // for a placeholder.
        at += arg.size();
    }
    return text;
}

QString TimeText(DateTime t, bool twelveHour)
{
    const CalendarFields f = LocalFields(t);
    return QTime(f.hour, f.minute).toString(twelveHour ? QStringLiteral("h:mm AP") : QStringLiteral("HH:mm"));
}

// Local `hour`:00 on the day `days` after the day of t.
DateTime AtHour(DateTime t, int days, int hour, int minute = 0, int second = 0)
{
    // Counting in calendar days instead of adding 86400 seconds keeps the wall-clock hour when the
    // clocks change. The day may leave the month, as in 1 - 1 = 0, and MakeLocalDateTime has to
    // cope with that.
    const CalendarFields f = LocalFields(t);
    return MakeLocalDateTime(f.year, f.month, f.day + days, hour, minute, second);
}

bool CourseIsCurrent(const Lecture &lecture, DateTime at)
{
    const Course *course = lecture.FindCourse();
    // A lecture without a course record counts as current; both end dates are inclusive.
    return !course || (course->startDate <= at && at <= course->endDate);
}

Reminder LectureReminder(const Lecture &lecture, DateTime start, DateTime due, const ReminderOptions &options)
{
    Reminder r;
    r.kind = ReminderKind::Lecture;
    r.identity = ReminderIdentity(lecture);
    r.due = due;
    r.event = start;
    r.summary = lecture.course.isEmpty() ? LoadString(IDS_REMINDER_LECTURE) : lecture.course;
    const QString time = TimeText(start, options.twelveHourClock);
    r.body = lecture.location.isEmpty() ? Fill(IDS_REMINDER_LECTURE_AT, {time})
                                        : Fill(IDS_REMINDER_LECTURE_AT_IN, {time, lecture.location});
    return r;
}

// For a window from Monday 08:00 to 09:00 and a lead of 15 minutes, starts from 08:15 to 09:15
// qualify. A Monday lecture at 09:00 gives a reminder due at 08:45.
void AddLectures(const Lecture &lecture, DateTime from, DateTime to, const ReminderOptions &options,
                 std::vector<Reminder> &out)
{
    const DateTime lead = DateTime(options.lectureMinutes) * 60;
    // Starts in [from + lead, to + lead]; one day more on each side covers
    // days of 23 or 25 hours.
    for (int day = -1; AtHour(from, day, 0) <= to + lead; ++day) {
        // lecture.start counts seconds from midnight: 34200 gives 9 hours, 570 % 60 = 30 minutes
        // and 0 seconds.
        const DateTime start = AtHour(from, day, lecture.start / 3600, lecture.start / 60 % 60, lecture.start % 60);
        if (WeekdayOf(start) != lecture.weekday || start < from + lead || start > to + lead)
            continue;
        // The course is checked at the lecture's start, not at the earlier moment of the reminder.
        if (!options.onlyCurrentCourses || CourseIsCurrent(lecture, start))
            out.push_back(LectureReminder(lecture, start, start - lead, options));
    }
}

void AddTask(const Task &task, DateTime from, DateTime to, const ReminderOptions &options, std::vector<Reminder> &out)
{
    if (task.completed)
        return;
    QString text = task.subject.isEmpty() ? task.type : task.subject;
    if (!task.course.isEmpty())
        text = Fill(IDS_REMINDER_TASK_TEXT, {text, task.course});
    const QString time = TimeText(task.dueDate, options.twelveHourClock);
    const struct {
        int days;
        int summaryId;
    } mornings[] = {{-1, IDS_REMINDER_DUE_TOMORROW}, {0, IDS_REMINDER_DUE_TODAY}};
    // A task due Friday at 14:00 with taskHour 8 has candidates on Thursday and Friday at 08:00.
    // Each is tested against the window separately, so one call may add none, one or both.
    for (const auto &m : mornings) {
        const DateTime due = AtHour(task.dueDate, m.days, options.taskHour);
        if (due < from || due > to)
            continue;
        Reminder r;
        r.kind = ReminderKind::Task;
        r.identity = ReminderIdentity(task);
        r.due = due;
        r.event = due; // each morning is its own occurrence
        r.summary = Fill(m.summaryId, {time});
        r.body = text;
        out.push_back(r);
    }
}

} // namespace

QString Reminder::OnceKey() const
{
    // The event time separates the weekly occurrences of a lecture. As it is the start and not the
    // due time, changing the lead leaves the key the same.
    return QString::number(int(kind)) + kSeparator + identity + kSeparator + QString::number(event);
}

std::vector<Reminder> PlanReminders(const std::vector<ScheduleDatabase *> &databases, DateTime from, DateTime to,
                                    const ReminderOptions &options)
{
    std::vector<Reminder> out;
    if (to < from)
        return out;
    for (const ScheduleDatabase *db : databases) {
        if (!db->active)
            continue;
        // Zero or negative minutes switch lecture reminders off; tasks are still planned.
        if (options.lectureMinutes > 0)
            for (const Lecture *l : db->lectures)
                AddLectures(*l, from, to, options, out);
        for (const Task *t : db->tasks)
            AddTask(*t, from, to, options, out);
    }
    // Being stable, the sort keeps reminders due at the same time in database order, with lectures
    // before tasks within a database.
    std::stable_sort(out.begin(), out.end(), [](const Reminder &a, const Reminder &b) { return a.due < b.due; });
    return out;
}

QString ReminderIdentity(const Lecture &lecture)
{
    const QString db = lecture.database ? lecture.database->key : QString();
    // The location is left out, so a change of room keeps the identity, while a new course name,
    // weekday or start time gives another one.
    return QStringList{db, lecture.course, QString::number(lecture.weekday), QString::number(lecture.start)}.join(
        kSeparator);
}

QString ReminderIdentity(const Task &task)
{
    const QString db = task.database ? task.database->key : QString();
    // Moving the due date changes the identity, so a reminder made before the move no longer finds
    // the task.
    return QStringList{db, task.subject, task.type, task.course, QString::number(task.dueDate)}.join(kSeparator);
}

ScheduleItem *FindReminderItem(const std::vector<ScheduleDatabase *> &databases, ReminderKind kind,
                               const QString &identity)
{
    // The first match wins when items share all identity fields. Null comes back when the item was
    // removed or edited in one of those fields, or its database is no longer active. The pointer
    // returned is the database's own, not a copy.
    for (ScheduleDatabase *db : databases) {
        if (!db->active)
            continue;
        if (kind == ReminderKind::Lecture) {
            for (Lecture *l : db->lectures)
                if (ReminderIdentity(*l) == identity)
                    return l;
        } else {
            for (Task *t : db->tasks)
                if (ReminderIdentity(*t) == identity)
                    return t;
        }
    }
    return nullptr;
}
