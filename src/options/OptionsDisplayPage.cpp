/*
 * Creates its controls in the constructor, sets them from a private copy of the settings when the
 * page is first shown, and writes them to the settings table in Apply. Check boxes are stored as 0
 * or 1 and lists as the index of the chosen entry. A control's line in OnInitDialog and its line
 * in Apply must therefore name the same setting and use the same encoding.
 */
#include "options/OptionsDisplayPage.h"

#include "options/OptionsControlIds.h"
#include "platform/SettingsTable.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace {

// The object name is the id in decimal, so the colour box is named "1008".
QCheckBox *CheckBox(int id, int textId, QWidget *parent)
{
    auto *box = new QCheckBox(LoadString(textId), parent);
    box->setObjectName(QString::number(id));
    return box;
}

} // namespace

COptionsDisplayPage::COptionsDisplayPage(const AppSettings &settings, bool htmlViewerReady, QWidget *parent)
    : OptionsPage(IDS_OPT_PAGE_DISPLAY, IDS_OPT_DESC_DISPLAY, parent), settings_(settings),
      htmlViewerReady_(htmlViewerReady)
{
    useColor_ = CheckBox(IDC_USE_COLOR, IDS_OPT_USE_COLOR, this);
    clearType_ = CheckBox(IDC_USE_CLEARTYPE, IDS_OPT_USE_CLEARTYPE, this);
    Body()->addWidget(useColor_);
    Body()->addWidget(clearType_);
    // The order of the entries is the stored format: portrait is 0, landscape left 1, landscape
    // right 2. Moving an entry would change the meaning of settings already saved.
    orientation_ = AddList(IDC_ORIENTATION, IDS_OPT_ORIENTATION,
                           {IDS_ORIENT_PORTRAIT, IDS_ORIENT_LANDSCAPE_LEFT, IDS_ORIENT_LANDSCAPE_RIGHT});
    textSize_ = AddList(IDC_TEXT_SIZE, IDS_OPT_TEXT_SIZE,
                        {IDS_TEXT_SIZE_SMALL, IDS_TEXT_SIZE_MEDIUM, IDS_TEXT_SIZE_LARGE});
    onlyCurrent_ = CheckBox(IDC_ONLY_CURRENT, IDS_OPT_ONLY_CURRENT, this);
    courseLinks_ = CheckBox(IDC_COURSE_LINKS, IDS_OPT_COURSE_LINKS, this);
    externalBrowser_ = CheckBox(IDC_EXTERNAL_BROWSER, IDS_OPT_EXTERNAL_BROWSER, this);
    Body()->addWidget(onlyCurrent_);
    Body()->addWidget(courseLinks_);
    Body()->addWidget(externalBrowser_);
    Body()->addStretch();
}

// The form layout makes the label and ties it to the list as its buddy; Body() then owns the row.
// Only the list is returned, since only its index is read later.
QComboBox *COptionsDisplayPage::AddList(int id, int labelId, std::initializer_list<int> entryIds)
{
    auto *list = new QComboBox(this);
    list->setObjectName(QString::number(id));
    for (int entry : entryIds)
        list->addItem(LoadString(entry));
    auto *row = new QFormLayout;
    row->addRow(LoadString(labelId), list);
    Body()->addLayout(row);
    return list;
}

void COptionsDisplayPage::OnInitDialog()
{
    useColor_->setChecked(settings_.Color);
    clearType_->setChecked(settings_.ClearType);
    // The settings read a stored index outside the list as its default.
    orientation_->setCurrentIndex(settings_.LeftHand);
    textSize_->setCurrentIndex(settings_.TextSize);
    onlyCurrent_->setChecked(settings_.ShowOnlyCurrent);
    courseLinks_->setChecked(settings_.ExtCourseView);
    // Without the viewer every page opens in the external browser anyway.
    externalBrowser_->setChecked(settings_.ExternalWebBrowser || !htmlViewerReady_);
    externalBrowser_->setEnabled(htmlViewerReady_);
}

// Needs OnInitDialog to have run: before that the controls hold their construction state, which
// would overwrite the real settings.
void COptionsDisplayPage::Apply()
{
    WriteSetting(Setting::Color, useColor_->isChecked() ? 1 : 0);
    WriteSetting(Setting::ClearType, clearType_->isChecked() ? 1 : 0);
    WriteSetting(Setting::LeftHand, orientation_->currentIndex());
    WriteSetting(Setting::TextSize, textSize_->currentIndex());
    WriteSetting(Setting::ShowOnlyCurrent, onlyCurrent_->isChecked() ? 1 : 0);
    WriteSetting(Setting::ExtCourseView, courseLinks_->isChecked() ? 1 : 0);
    WriteSetting(Setting::ExternalWebBrowser, externalBrowser_->isChecked() ? 1 : 0);
}
