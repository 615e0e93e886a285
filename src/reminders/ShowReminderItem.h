#pragma once
#include "reminders/ReminderPlan.h"

class ScheduleView;

// Shows item in the view and selects it: a lecture in the timetable, a task
// in the task list. False when the item is not shown there (gone, or its
// database no longer in use).
bool ShowReminderItem(ScheduleView &view, ReminderKind kind, ScheduleItem *item);
