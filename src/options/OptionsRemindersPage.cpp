/*
 * Edits two settings, the reminder's lead time and the stay-in-tray choice, which it reads from
 * the settings table at first show and writes back in Apply. Unlike a page that is handed a
 * settings object, it takes no values from its creator. The availability of a tray is fixed at
 * construction and decides only whether the box can be changed and whether a note explains why
 * not.
 */
#include "options/OptionsRemindersPage.h"

#include "platform/SettingsTable.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace {

QLabel *Note(int textId, QWidget *parent)
{
    auto *note = new QLabel(LoadString(textId), parent);
    note->setWordWrap(true);
    return note;
}

} // namespace

// Asks the desktop, then delegates; the other constructor lets the caller state the answer.
COptionsRemindersPage::COptionsRemindersPage(QWidget *parent)
    : COptionsRemindersPage(QSystemTrayIcon::isSystemTrayAvailable(), parent)
{
}

COptionsRemindersPage::COptionsRemindersPage(bool trayAvailable, QWidget *parent)
    : OptionsPage(IDS_OPT_PAGE_REMINDERS, IDS_OPT_DESC_REMINDERS, parent)
{
    const SettingRow &row = SettingInfo(Setting::ReminderMinutes);
    minutes_ = new QSpinBox(this);
    minutes_->setObjectName(QString::number(IDC_REMINDER_MINUTES));
    // The limits come from the setting's own table row, so the box and the table cannot disagree.
    minutes_->setRange(row.min, row.max);
    // Qt shows this text instead of the number while the value equals the minimum, row.min.
    minutes_->setSpecialValueText(LoadString(IDS_OPT_REMINDER_OFF));
    auto *label = new QLabel(LoadString(IDS_OPT_REMINDER_MINUTES), this);
    label->setBuddy(minutes_);
    auto *line = new QHBoxLayout;
    line->addWidget(label);
    line->addWidget(minutes_);
    line->addStretch();
    Body()->addLayout(line);
    Body()->addWidget(Note(IDS_OPT_REMINDER_TASKS_NOTE, this));

    keepInTray_ = new QCheckBox(LoadString(IDS_OPT_KEEP_IN_TRAY), this);
    keepInTray_->setObjectName(QString::number(IDC_KEEP_IN_TRAY));
    // The choice is kept for a desktop that has a tray, but cannot be made here.
    keepInTray_->setEnabled(trayAvailable);
    Body()->addWidget(keepInTray_);
    if (!trayAvailable)
        Body()->addWidget(Note(IDS_OPT_NO_TRAY, this));
    Body()->addStretch();
}

void COptionsRemindersPage::OnInitDialog()
{
    minutes_->setValue(ReadSetting(Setting::ReminderMinutes));
    keepInTray_->setChecked(ReadFlag(Setting::KeepRunningInTray));
    minutes_->setFocus();
}

void COptionsRemindersPage::Apply()
{
    WriteSetting(Setting::ReminderMinutes, minutes_->value());
    // A disabled box still holds the value read in OnInitDialog, so without a tray the stored
    // choice is written back unchanged.
    WriteSetting(Setting::KeepRunningInTray, keepInTray_->isChecked() ? 1 : 0);
}
