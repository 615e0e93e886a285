/*
 * Answers as org.freedesktop.Notifications and keeps what it was sent for a test to inspect.
 * Register puts the object and then the name on the bus; after that each Notify is appended to
 * calls and answered with an id, which InvokeAction can send back as a click. Calls arrive only
 * while the event loop runs.
 */
#pragma once
// A notification service of the test's own on the private bus, on its own
// connection: records every Notify call and can send ActionInvoked.
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>
#include <vector>

// Filled by position in Notify, so the fields keep the order of its arguments.
struct NotifyCall {
    QString appName;
    uint replacesId;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout;
};

class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // The connection is found by its name: a second server made while the first lives shares it.
    explicit NotificationServer(const QString &address, QStringList capabilities = {"actions", "body"})
        : bus_(QDBusConnection::connectToBus(address, QStringLiteral("notification-server"))),
          capabilities_(std::move(capabilities))
    {
    }
    ~NotificationServer() override
    {
        // The name is given up explicitly, since bus_ still holds the connection open after
        // disconnectFromBus.
        bus_.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        bus_.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("notification-server"));
    }

    bool Register()
    {
        // False when either step fails; the name is last, so whoever sees it finds the object.
        return bus_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                   QDBusConnection::ExportAllSlots)
               && bus_.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    void InvokeAction(uint id, const QString &action)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        signal << id << action;
        bus_.send(signal);
    }

    std::vector<NotifyCall> calls;

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        calls.push_back({appName, replacesId, icon, summary, body, actions, hints, timeout});
        // The first call gets 101, the second 102, whatever replacesId says.
        return uint(calls.size()) + 100;
    }
    QStringList GetCapabilities() { return capabilities_; }
    void CloseNotification(uint) {}

private:
    QDBusConnection bus_;
    QStringList capabilities_;
};
