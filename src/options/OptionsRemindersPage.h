#pragma once
#include "options/OptionsPage.h"

class QCheckBox;
class QSpinBox;

// The "Reminders" page: how many minutes before a lecture its notification
// comes (0 for none), and whether Quillow stays in the tray when its window
// is closed.
class COptionsRemindersPage : public OptionsPage {
    Q_OBJECT
public:
    enum ControlId : int {
        IDC_REMINDER_MINUTES = 1070,
        IDC_KEEP_IN_TRAY = 1071,
    };

    // trayAvailable: whether the desktop has a tray to stay in.
    explicit COptionsRemindersPage(bool trayAvailable, QWidget *parent = nullptr);
    explicit COptionsRemindersPage(QWidget *parent = nullptr);

    void Apply() override;

protected:
    void OnInitDialog() override;

private:
    QSpinBox *minutes_;
    QCheckBox *keepInTray_;
};
