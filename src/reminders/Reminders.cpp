/*
 * Joins the three parts: the scheduler says when, the notifier shows it, and a click on the
 * notification raises the window before activated goes out. The signal carries a kind and an
 * identity instead of a pointer, because the databases may have been reloaded in between; FindItem
 * looks the item up afresh.
 */
#include "reminders/Reminders.h"

#include "platform/SettingsTable.h"
#include "reminders/DesktopNotifier.h"
#include "reminders/ReminderScheduler.h"
#include "reminders/ReminderTray.h"

#include <QSystemTrayIcon>

Reminders::Reminders(QWidget *window, DatabaseSource databases, QObject *parent)
    : Reminders(window, std::move(databases), QDBusConnection::sessionBus(), QSystemTrayIcon::isSystemTrayAvailable(),
                parent)
{
}

Reminders::Reminders(QWidget *window, DatabaseSource databases, const QDBusConnection &bus, bool trayAvailable,
                     QObject *parent)
    : QObject(parent), databases_(std::move(databases))
{
    scheduler_ = std::make_unique<ReminderScheduler>(databases_);
    notifier_ = std::make_unique<DesktopNotifier>(bus);
    tray_ = std::make_unique<ReminderTray>(window, trayAvailable);
    connect(scheduler_.get(), &ReminderScheduler::reminderDue, notifier_.get(), &DesktopNotifier::Show);
    connect(notifier_.get(), &DesktopNotifier::activated, this, [this](ReminderKind kind, const QString &identity) {
        // Works without a tray icon too, since BringForward needs only the window.
        tray_->BringForward();
        emit activated(kind, identity);
    });
}

// Defined here because the unique_ptr members need the complete types, which the header only
// declares.
Reminders::~Reminders() = default;

void Reminders::Refresh()
{
    tray_->SetKeepRunning(ReadFlag(Setting::KeepRunningInTray));
    scheduler_->Refresh();
}

ScheduleItem *Reminders::FindItem(ReminderKind kind, const QString &identity) const
{
    // An empty source counts as no databases, since calling an empty std::function would throw.
    return databases_ ? FindReminderItem(databases_(), kind, identity) : nullptr;
}
