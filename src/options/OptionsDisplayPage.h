#pragma once
#include "options/OptionsPage.h"
#include "platform/AppSettings.h"

class QCheckBox;
class QComboBox;

// The "Display" page: colour, ClearType, orientation, text size, the course
// filters and which browser opens web pages.
class COptionsDisplayPage : public OptionsPage {
    Q_OBJECT
public:
    COptionsDisplayPage(const AppSettings &settings, bool htmlViewerReady, QWidget *parent = nullptr);

    void Apply() override;

protected:
    void OnInitDialog() override;

private:
    QComboBox *AddList(int id, int labelId, std::initializer_list<int> entryIds);

    AppSettings settings_;
    bool htmlViewerReady_;
    QCheckBox *useColor_;
    QCheckBox *clearType_;
    QComboBox *orientation_;
    QComboBox *textSize_;
    QCheckBox *onlyCurrent_;
    QCheckBox *courseLinks_;
    QCheckBox *externalBrowser_;
};
