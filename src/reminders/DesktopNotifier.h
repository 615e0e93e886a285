#pragma once
#include "reminders/ReminderPlan.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <utility>

class QDBusPendingCallWatcher;

// Gives reminders to the desktop's notification service (the freedesktop
// interface on the session bus) and reports a click on one of them. All
// calls are asynchronous: a slow or missing service never holds up the window.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kService = "org.freedesktop.Notifications";
    static constexpr const char *kPath = "/org/freedesktop/Notifications";
    static constexpr const char *kInterface = "org.freedesktop.Notifications";

    explicit DesktopNotifier(const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    bool IsConnected() const { return bus_.isConnected(); }
    // Known once the service answered which capabilities it has.
    bool BodyMarkup() const { return bodyMarkup_; }
    void Show(const Reminder &reminder);
    // Notifications given and not yet closed or clicked.
    int OpenCount() const { return int(open_.size()); }

signals:
    void activated(ReminderKind kind, const QString &identity);
    // The service refused a notification or is not there.
    void failed(const QString &error);

private slots:
    void OnActionInvoked(uint id, const QString &action);
    void OnNotificationClosed(uint id, uint reason);

private:
    void AskCapabilities();
    void OnNotifyReply(QDBusPendingCallWatcher *watcher, ReminderKind kind, const QString &identity);

    QDBusConnection bus_;
    // Whether the service reads the body as markup, where '<' and '&' need escaping.
    bool bodyMarkup_ = false;
    QHash<uint, std::pair<ReminderKind, QString>> open_;
};
