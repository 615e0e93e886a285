/*
 * Turns the user's closing of the window into hiding it for as long as the tray icon exists. The
 * icon is itself the state: SetKeepRunning creates or drops it, and the event filter, on the
 * window from construction to destruction, looks for it before holding back a close.
 */
#include "reminders/ReminderTray.h"

#include "platform/StringTable.h"
#include "platform/gui/ResourceIcon.h"
#include "res/StringIds.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

ReminderTray::ReminderTray(QWidget *window, bool trayAvailable, QObject *parent)
    : QObject(parent), window_(window), trayAvailable_(trayAvailable)
{
    if (window_)
        window_->installEventFilter(this);
}

ReminderTray::~ReminderTray()
{
    if (window_)
        window_->removeEventFilter(this);
}

void ReminderTray::SetKeepRunning(bool keep)
{
    // Without a tray there would be no icon to bring a hidden window back, so the choice then
    // counts as off.
    keep = keep && trayAvailable_;
    if (keep && !icon_)
        CreateIcon();
    else if (!keep && icon_) {
        // The icon goes first: it uses the menu without owning it.
        icon_.reset();
        menu_.reset();
    }
}

void ReminderTray::CreateIcon()
{
    menu_ = std::make_unique<QMenu>();
    connect(menu_->addAction(LoadString(IDS_TRAY_SHOW)), &QAction::triggered, this, &ReminderTray::BringForward);
    menu_->addSeparator();
    // Queued, so the quit runs from the event loop after the menu has finished handling the click.
    connect(menu_->addAction(LoadString(IDS_TRAY_QUIT)), &QAction::triggered, qApp, &QCoreApplication::quit,
            Qt::QueuedConnection);
    icon_ = std::make_unique<QSystemTrayIcon>(ResourceIcon(QStringLiteral(":/icons/app-48.png")));
    icon_->setToolTip(LoadString(IDS_APP_TITLE));
    icon_->setContextMenu(menu_.get());
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            BringForward();
    });
    icon_->show();
}

void ReminderTray::BringForward()
{
    // The QPointer turns null when the window is destroyed elsewhere.
    if (!window_)
        return;
    // Also restores a minimized window, which raising alone would leave minimized.
    window_->showNormal();
    window_->raise();
    window_->activateWindow();
}

bool ReminderTray::eventFilter(QObject *watched, QEvent *event)
{
    // Hidden instead of closed when the user closes it (the program's own
    // Exit closes it for good), so the program and its reminders go on.
    if (watched == window_ && event->type() == QEvent::Close && icon_ && event->spontaneous()) {
        // Ignoring the event refuses the close, and returning true keeps it from the window's own
        // closeEvent.
        event->ignore();
        window_->hide();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
