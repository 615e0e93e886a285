#pragma once
#include "reminders/ReminderPlan.h"

#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <memory>

class DesktopNotifier;
class QWidget;
class ReminderScheduler;
class ReminderTray;

// Reminders of lectures and tasks for the main window: works out when they
// are due, gives them as desktop notifications, and keeps a tray icon when
// the user wants Quillow to go on running with the window closed. A click
// on a notification brings the window forward and reports the item.
class Reminders : public QObject {
    Q_OBJECT
public:
    using DatabaseSource = std::function<std::vector<ScheduleDatabase *>()>;

    Reminders(QWidget *window, DatabaseSource databases, QObject *parent = nullptr);
    // For tests: another bus, and a tray that may be pretended.
    Reminders(QWidget *window, DatabaseSource databases, const QDBusConnection &bus, bool trayAvailable,
              QObject *parent = nullptr);
    ~Reminders() override;

    // After the databases were reloaded and after the settings changed.
    void Refresh();
    // The item a notification was about, if it is still there.
    ScheduleItem *FindItem(ReminderKind kind, const QString &identity) const;

    ReminderScheduler &Scheduler() const { return *scheduler_; }
    DesktopNotifier &Notifier() const { return *notifier_; }
    ReminderTray &Tray() const { return *tray_; }

signals:
    // A notification was clicked; the window is already brought forward.
    void activated(ReminderKind kind, const QString &identity);

private:
    DatabaseSource databases_;
    std::unique_ptr<ReminderScheduler> scheduler_;
    std::unique_ptr<DesktopNotifier> notifier_;
    std::unique_ptr<ReminderTray> tray_;
};
