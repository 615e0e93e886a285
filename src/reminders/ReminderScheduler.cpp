/*
 * Check does the whole work: it plans the reminders from shortly before now to the horizon, emits
 * those already due, remembers their keys and starts the timer for the next. The timer's timeout
 * leads back to Check, so the chain keeps itself going. The constructor only connects it, so
 * nothing happens until the first Refresh or Check.
 */
#include "reminders/ReminderScheduler.h"

#include "model/Clock.h"
#include "platform/AppSettings.h"
#include "platform/SettingsTable.h"

#include <algorithm>

namespace {
// Far enough to hold every weekly lecture once.
constexpr DateTime kHorizonSeconds = 8 * 86400;
constexpr DateTime kKeepGivenSeconds = 86400;
} // namespace

ReminderScheduler::ReminderScheduler(DatabaseSource databases, QObject *parent)
    : QObject(parent), databases_(std::move(databases))
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ReminderScheduler::Check);
}

void ReminderScheduler::Refresh()
{
    const AppSettings settings = AppSettings::Load();
    options_.lectureMinutes = ReadSetting(Setting::ReminderMinutes);
    options_.twelveHourClock = settings.TwelveHourClock;
    options_.onlyCurrentCourses = settings.ShowOnlyCurrent;
    Check();
}

void ReminderScheduler::Check()
{
    const DateTime now = Clock::Now();
    // Held at 0 when the clock reads less than the grace time.
    const DateTime from = now > kGraceSeconds ? now - kGraceSeconds : 0;
    const std::vector<Reminder> plan =
        PlanReminders(databases_ ? databases_() : std::vector<ScheduleDatabase *>(), from, now + kHorizonSeconds,
                      options_);
    ForgetOld(now);
    next_.reset();
    // The plan is sorted by due time, so the first entry after now is the next one and ends the
    // loop.
    for (const Reminder &r : plan) {
        if (r.due > now) {
            next_ = r.due;
            break;
        }
        const QString key = r.OnceKey();
        if (given_.contains(key))
            continue;
        // Recorded before the signal, so a slot that calls Check again does not give the same
        // reminder twice.
        given_.insert(key, r.event);
        emit reminderDue(r);
    }
    // Half a second past the due second, since the clock counts whole seconds.
    const qint64 wait = next_ ? qint64(*next_ - now) * 1000 + 500 : kMaxWaitMs;
    // A reminder 20 seconds away waits 20500 ms; one two hours away waits 60000 ms and is then
    // looked at again.
    timer_.start(int(std::min<qint64>(wait, kMaxWaitMs)));
}

void ReminderScheduler::ForgetOld(DateTime now)
{
    for (auto it = given_.begin(); it != given_.end();) {
        // Counted from the occurrence, not from when it was given: a task reminder given the day
        // before must stay known until the task is past.
        if (it.value() + kKeepGivenSeconds < now)
            it = given_.erase(it);
        else
            ++it;
    }
}
