/*
 * Sends reminders over D-Bus and follows them until they are clicked or closed. The constructor
 * subscribes to the service's two signals and asks for its capabilities; Show sends a
 * notification, and the id in the reply becomes the key under which the reminder's kind and
 * identity are remembered. A click looks that id up and reports the reminder, while a close just
 * forgets it. Replies and signals arrive through the event loop.
 */
#include "reminders/DesktopNotifier.h"

#include "platform/StringTable.h"
#include "res/StringIds.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
// The action a click on the notification itself invokes.
constexpr const char *kDefaultAction = "default";
// The name of the installed desktop entry and of its icon in the theme.
constexpr const char *kDesktopEntry = "org.morvane.Quillow";
} // namespace

DesktopNotifier::DesktopNotifier(const QDBusConnection &bus, QObject *parent) : QObject(parent), bus_(bus)
{
    if (!bus_.isConnected())
        return;
    const QString service = QString::fromLatin1(kService);
    const QString path = QString::fromLatin1(kPath);
    const QString interface = QString::fromLatin1(kInterface);
    // These connections are made by text signature, so the slots must keep the argument types
    // uint, QString and uint, uint, or the signals no longer reach them.
    bus_.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                 SLOT(OnActionInvoked(uint, QString)));
    bus_.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                 SLOT(OnNotificationClosed(uint, uint)));
    AskCapabilities();
}

void DesktopNotifier::AskCapabilities()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                             QString::fromLatin1(kInterface),
                                                             QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<QStringList> reply = *w;
        // An error reply leaves the flag as it was, false, and bodies go out as plain text.
        if (reply.isValid())
            bodyMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
        w->deleteLater();
    });
}

void DesktopNotifier::Show(const Reminder &reminder)
{
    if (!bus_.isConnected()) {
        emit failed(bus_.lastError().message());
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface), QStringLiteral("Notify"));
    // Only the body can carry markup under this interface, so the summary is passed as it is.
    const QString body = bodyMarkup_ ? reminder.body.toHtmlEscaped() : reminder.body;
    // Actions are a flat list of pairs, a key followed by its label.
    const QStringList actions{QString::fromLatin1(kDefaultAction), LoadString(IDS_REMINDER_OPEN)};
    const QString entry = QString::fromLatin1(kDesktopEntry);
    const QVariantMap hints{{QStringLiteral("desktop-entry"), entry}};
    // Order and exact types form the signature of Notify. The uint 0 asks for a new notification
    // rather than replacing one; the int -1 leaves the display time to the service.
    call << LoadString(IDS_APP_TITLE) << uint(0) << entry << reminder.summary << body << actions << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    // Copied, because the caller's reminder may be gone when the reply arrives.
    const ReminderKind kind = reminder.kind;
    const QString identity = reminder.identity;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, kind, identity](QDBusPendingCallWatcher *w) { OnNotifyReply(w, kind, identity); });
}

void DesktopNotifier::OnNotifyReply(QDBusPendingCallWatcher *watcher, ReminderKind kind, const QString &identity)
{
    const QDBusPendingReply<uint> reply = *watcher;
    watcher->deleteLater();
    if (reply.isError()) {
        emit failed(reply.error().message());
        return;
    }
    open_.insert(reply.value(), {kind, identity});
}

void DesktopNotifier::OnActionInvoked(uint id, const QString &action)
{
    // Other programs' notifications come by on the same signal.
    const auto it = open_.constFind(id);
    if (it == open_.constEnd() || action != QLatin1String(kDefaultAction))
        return;
    // Copied out before the removal, which invalidates the iterator. Removing first also means
    // that listeners see an OpenCount without this notification.
    const auto [kind, identity] = it.value();
    open_.remove(id);
    emit activated(kind, identity);
}

void DesktopNotifier::OnNotificationClosed(uint id, uint)
{
    // Unknown ids, from other programs or already removed by a click, have no effect here.
    open_.remove(id);
}
