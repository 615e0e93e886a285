#pragma once
#include "model/DateTime.h"

#include <QString>
#include <vector>

class Lecture;
class ScheduleDatabase;
class ScheduleItem;
class Task;

// The numbers of the view's modes, as the item kinds elsewhere.
enum class ReminderKind : int { Lecture = 0, Task = 2 };

// One notification to give: when, about what, and its texts.
struct Reminder {
    ReminderKind kind = ReminderKind::Lecture;
    // Finds the item again after the databases were reloaded (FindReminderItem).
    QString identity;
    DateTime due = 0;   // when the notification is given
    DateTime event = 0; // the lecture's start or the task's due time
    QString summary;
    QString body;

    // Same item and same occurrence: given once, whatever the lead time.
    QString OnceKey() const;
};

struct ReminderOptions {
    int lectureMinutes = 10; // 0: no lecture reminders
    int taskHour = 8;        // the morning of the day before and of the due day
    bool twelveHourClock = true;
    bool onlyCurrentCourses = false;
};

// Every reminder of the active databases due in [from, to], earliest first.
std::vector<Reminder> PlanReminders(const std::vector<ScheduleDatabase *> &databases, DateTime from, DateTime to,
                                    const ReminderOptions &options);

QString ReminderIdentity(const Lecture &lecture);
QString ReminderIdentity(const Task &task);
// The item of the active databases with that identity, or null.
ScheduleItem *FindReminderItem(const std::vector<ScheduleDatabase *> &databases, ReminderKind kind,
                               const QString &identity);
