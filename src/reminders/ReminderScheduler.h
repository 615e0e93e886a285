#pragma once
#include "reminders/ReminderPlan.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

// Works out the coming reminders of the databases in use from the clock and
// gives each one once, when it is due, through reminderDue. One timer waits
// for the next one; it also wakes at least once a minute, because a
// suspended machine or a changed clock makes a long wait wrong. Only
// reminders due in the last few minutes are given, so a resume or a clock
// jump brings no flood of old ones.
class ReminderScheduler : public QObject {
    Q_OBJECT
public:
    using DatabaseSource = std::function<std::vector<ScheduleDatabase *>()>;

    // How late a reminder may still be given.
    static constexpr DateTime kGraceSeconds = 5 * 60;
    static constexpr int kMaxWaitMs = 60 * 1000;

    explicit ReminderScheduler(DatabaseSource databases, QObject *parent = nullptr);

    // Reads the settings again and checks at once; after the databases were
    // reloaded or the settings changed.
    void Refresh();
    void SetOptions(const ReminderOptions &options) { options_ = options; }
    const ReminderOptions &Options() const { return options_; }
    // Gives what is due now and sets the timer for the next.
    void Check();

    // When the next reminder after now falls due, if any within a week.
    std::optional<DateTime> NextDue() const { return next_; }
    const QTimer &Timer() const { return timer_; }

signals:
    void reminderDue(const Reminder &reminder);

private:
    void ForgetOld(DateTime now);

    DatabaseSource databases_;
    ReminderOptions options_;
    QTimer timer_;
    std::optional<DateTime> next_;
    // OnceKey of each reminder given -> its occurrence, kept for a day.
    QHash<QString, DateTime> given_;
};
