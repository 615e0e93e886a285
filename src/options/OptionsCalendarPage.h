#pragma once
#include "options/OptionsPage.h"
#include "platform/AppSettings.h"

class HourSpinBox;
class QCheckBox;
class QRadioButton;

// The "Calendar" page: week length, clock, weekday language, the time axis
// and whether lectures are entered with a duration.
class COptionsCalendarPage : public OptionsPage {
    Q_OBJECT
public:
    explicit COptionsCalendarPage(const AppSettings &settings, QWidget *parent = nullptr);

    bool IsValid() const override;
    bool Validate() override;
    void Apply() override;

protected:
    void OnInitDialog() override;

private:
    void AddWeekdays();
    void AddTimeDisplay();
    void AddScale();
    bool CheckHour(HourSpinBox *box);

    AppSettings settings_;
    QRadioButton *fiveDays_;
    QRadioButton *sevenDays_;
    QRadioButton *twelveHour_;
    QRadioButton *twentyFourHour_;
    QCheckBox *localWeekdays_;
    QRadioButton *autoscale_;
    QRadioButton *fixedScale_;
    HourSpinBox *firstHour_;
    HourSpinBox *lastHour_;
    QCheckBox *showDuration_;
};
