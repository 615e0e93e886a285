/*
 * Builds the calendar page of the options and carries its values from the settings to the controls
 * and back. The constructor only creates the controls; OnInitDialog fills them from settings_,
 * Validate checks the two hour boxes, and Apply writes every choice with WriteSetting. Since the
 * hour boxes accept free text, Apply depends on that check having passed.
 */
#include "options/OptionsCalendarPage.h"

#include "options/HourSpinBox.h"
#include "options/OptionsControlIds.h"
#include "platform/MessageBox.h"
#include "platform/SettingsTable.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// T needs a constructor taking a text and a parent, as Qt's buttons have. The control's id becomes
// its object name in decimal, by which it can be found.
template <class T> T *Control(int id, int textId, QWidget *parent)
{
    auto *control = new T(LoadString(textId), parent);
    control->setObjectName(QString::number(id));
    return control;
}

// Two radio buttons side by side in a titled box, exclusive of each other only.
QGroupBox *RadioPair(int titleId, QRadioButton *first, QRadioButton *second, QWidget *parent)
{
    auto *box = new QGroupBox(LoadString(titleId), parent);
    auto *row = new QHBoxLayout(box);
    row->addWidget(first);
    row->addWidget(second);
    auto *group = new QButtonGroup(box);
    group->addButton(first);
    group->addButton(second);
    return box;
}

} // namespace

COptionsCalendarPage::COptionsCalendarPage(const AppSettings &settings, QWidget *parent)
    : OptionsPage(IDS_OPT_PAGE_CALENDAR, IDS_OPT_DESC_CALENDAR, parent), settings_(settings)
{
    // Each step appends to Body(), so the order of these calls is the order on the page from top
    // to bottom.
    AddWeekdays();
    AddTimeDisplay();
    localWeekdays_ = Control<QCheckBox>(IDC_LOCAL_WEEKDAYS, IDS_OPT_LOCAL_WEEKDAYS, this);
    Body()->addWidget(localWeekdays_);
    AddScale();
    showDuration_ = Control<QCheckBox>(IDC_SHOW_DURATION, IDS_OPT_SHOW_DURATION, this);
    Body()->addWidget(showDuration_);
    auto *note = new QLabel(LoadString(IDS_OPT_SHOW_DURATION_NOTE), this);
    note->setContentsMargins(20, 0, 0, 0);
    Body()->addWidget(note);
    // Takes up the spare height, which keeps the controls together at the top.
    Body()->addStretch();
}

void COptionsCalendarPage::AddWeekdays()
{
    fiveDays_ = Control<QRadioButton>(IDC_FIVE_DAYS, IDS_OPT_5_DAYS, this);
    sevenDays_ = Control<QRadioButton>(IDC_SEVEN_DAYS, IDS_OPT_7_DAYS, this);
    Body()->addWidget(RadioPair(IDS_OPT_WEEKDAYS, fiveDays_, sevenDays_, this));
}

void COptionsCalendarPage::AddTimeDisplay()
{
    twelveHour_ = Control<QRadioButton>(IDC_TWELVE_HOUR, IDS_OPT_12_HOUR, this);
    twentyFourHour_ = Control<QRadioButton>(IDC_TWENTY_FOUR_HOUR, IDS_OPT_24_HOUR, this);
    Body()->addWidget(RadioPair(IDS_OPT_TIME_DISPLAY, twelveHour_, twentyFourHour_, this));
}

void COptionsCalendarPage::AddScale()
{
    autoscale_ = Control<QRadioButton>(IDC_AUTOSCALE, IDS_OPT_AUTOSCALE, this);
    fixedScale_ = Control<QRadioButton>(IDC_FIXED_SCALE, IDS_OPT_FIXED_SCALE, this);
    // This pair has no titled box around it, so the group alone ties the two buttons together.
    auto *group = new QButtonGroup(this);
    group->addButton(autoscale_);
    group->addButton(fixedScale_);
    Body()->addWidget(autoscale_);
    Body()->addWidget(fixedScale_);

    // An hour box has no caption to load, so it is made without Control and given its object name
    // here.
    firstHour_ = new HourSpinBox(this);
    firstHour_->setObjectName(QString::number(IDC_HOUR_FIRST));
    lastHour_ = new HourSpinBox(this);
    lastHour_->setObjectName(QString::number(IDC_HOUR_LAST));
    auto *hours = new QHBoxLayout;
    hours->setContentsMargins(20, 0, 0, 0);
    hours->addWidget(firstHour_);
    hours->addWidget(new QLabel(LoadString(IDS_OPT_HOURS_TO), this));
    hours->addWidget(lastHour_);
    hours->addStretch();
    Body()->addLayout(hours);
}

// Only the button to be chosen is checked in each pair; its group unchecks the other.
void COptionsCalendarPage::OnInitDialog()
{
    (settings_.DayCount == 7 ? sevenDays_ : fiveDays_)->setChecked(true);
    (settings_.TwelveHourClock ? twelveHour_ : twentyFourHour_)->setChecked(true);
    // Ticked only for the user's default locale; any other value leaves the box clear.
    localWeekdays_->setChecked(settings_.Locale == kLocaleUserDefault);
    (settings_.Autoscale ? autoscale_ : fixedScale_)->setChecked(true);
    firstHour_->SetPosition(settings_.Time1);
    lastHour_->SetPosition(settings_.Time2);
    showDuration_->setChecked(settings_.ShowDuration);
}

// An entry such as "24", "7.5" or an empty box gives no hour. The user is told, and the box gets
// the focus with its text selected, ready to be typed over.
bool COptionsCalendarPage::CheckHour(HourSpinBox *box)
{
    if (box->Hour())
        return true;
    ShowMessage(IDS_OPT_ERR_HOUR_RANGE, MsgIcon::Warning);
    box->setFocus();
    box->selectAll();
    return false;
}

// The same test as Validate, but without a message or a change of focus.
bool COptionsCalendarPage::IsValid() const
{
    return firstHour_->Hour() && lastHour_->Hour();
}

// Stops at the first bad box, so two wrong entries bring up one message, about the first hour.
bool COptionsCalendarPage::Validate()
{
    // No order between the two hours is required.
    return CheckHour(firstHour_) && CheckHour(lastHour_);
}

// Call this only while both boxes hold an hour: the values are dereferenced below without a test,
// and by then the settings above them have been written.
void COptionsCalendarPage::Apply()
{
    WriteSetting(Setting::Weekdays, sevenDays_->isChecked() ? 1 : 0);
    // Here 1 stands for the 24-hour clock and 0 for the twelve-hour one.
    WriteSetting(Setting::AmPm, twentyFourHour_->isChecked() ? 1 : 0);
    WriteSetting(Setting::UseNative, localWeekdays_->isChecked() ? 1 : 0);
    WriteSetting(Setting::Autoscale, autoscale_->isChecked() ? 1 : 0);
    WriteSetting(Setting::Time1, *firstHour_->Hour());
    WriteSetting(Setting::Time2, *lastHour_->Hour());
    WriteSetting(Setting::ShowDuration, showDuration_->isChecked() ? 1 : 0);
}
