#pragma once
#include <QObject>
#include <QPointer>
#include <memory>

class QMenu;
class QSystemTrayIcon;
class QWidget;

// The tray icon that keeps Quillow running for its reminders once the window
// is closed, when the user asked for that and the desktop has a tray.
// Closing the window then hides it; the icon or its menu brings it back.
class ReminderTray : public QObject {
    Q_OBJECT
public:
    // trayAvailable: whether the desktop has a tray (tests pretend one).
    ReminderTray(QWidget *window, bool trayAvailable, QObject *parent = nullptr);
    ~ReminderTray() override;

    // Shows or removes the icon for this choice.
    void SetKeepRunning(bool keep);
    // The choice is in effect: chosen and the desktop has a tray.
    bool KeepsRunning() const { return icon_ != nullptr; }
    // Shows the window, raised and active.
    void BringForward();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateIcon();

    QPointer<QWidget> window_;
    bool trayAvailable_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
};
