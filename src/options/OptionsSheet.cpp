/*
 * Runs the option pages in one modal dialog, with a tab bar and a page stack that are kept in step
 * by hand. A tab change first validates the page being left and only then switches the stack,
 * which initialises a page on its first show. OK repeats the check over the opened pages before it
 * lets them write. ShowOptionsSheet wraps the dialog: it reloads the settings afterwards and
 * brings the view up to date. Tabs, stack and pages_ share one index, so AddPage must add to all
 * three.
 */
#include "options/OptionsSheet.h"

#include "options/OptionsCalendarPage.h"
#include "options/OptionsDisplayPage.h"
#include "options/OptionsHost.h"
#include "options/OptionsMiscPage.h"
#include "options/OptionsRemindersPage.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"
#include "view/ItemListCtrl.h"
#include "view/ScheduleView.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

COptionsSheet::COptionsSheet(const AppSettings &settings, bool htmlViewerReady, DatabaseCatalogue *catalogue,
                             QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(LoadString(IDS_OPTIONS_CAPTION));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    // A tab bar over a stack rather than a tab widget: leaving a page is
    // refused before the next one is shown (and initialised).
    tabs_ = new QTabBar(this);
    tabs_->setDocumentMode(true);
    tabs_->setExpanding(false);
    stack_ = new QStackedWidget(this);
    layout->addWidget(tabs_);
    layout->addWidget(stack_, 1);
    AddPage(new COptionsDisplayPage(settings, htmlViewerReady, stack_));
    AddPage(new COptionsCalendarPage(settings, stack_));
    AddPage(new COptionsMiscPage(catalogue, stack_));
    AddPage(new COptionsRemindersPage(stack_));
    ShowPage(0);
    // Connected after the pages are added and the first is shown, because adding the first tab
    // already changes the current index.
    connect(tabs_, &QTabBar::currentChanged, this, &COptionsSheet::OnTabChanged);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void COptionsSheet::AddPage(OptionsPage *page)
{
    pages_.push_back(page);
    tabs_->addTab(page->windowTitle());
    stack_->addWidget(page);
}

void COptionsSheet::ShowPage(int index)
{
    {
        // Without the blocker, setting the tab would call OnTabChanged and validate the page again
        // in the middle of a switch.
        const QSignalBlocker blocker(tabs_);
        tabs_->setCurrentIndex(index);
    }
    stack_->setCurrentIndex(index);
}

void COptionsSheet::OnTabChanged(int index)
{
    // The tab bar has already moved when the signal comes, but the stack has not, so its current
    // widget is still the page being left.
    auto *left = static_cast<OptionsPage *>(stack_->currentWidget());
    if (left->IsInitialised() && !left->Validate()) {
        // Puts the tab back on the page that the stack still shows.
        ShowPage(stack_->currentIndex());
        return;
    }
    stack_->setCurrentIndex(index);
}

void COptionsSheet::accept()
{
    // Everything is checked before anything is written, so that a refusal
    // leaves the settings as they were.
    for (size_t i = 0; i < pages_.size(); ++i) {
        OptionsPage *page = pages_[i];
        // IsValid is silent, so the pages can be tested without being shown; a page never opened
        // has nothing to check.
        if (!page->IsInitialised() || page->IsValid())
            continue;
        // Validate expects its page to be visible, as it may put the focus on a control there.
        ShowPage(int(i));
        page->Validate();
        return;
    }
    for (OptionsPage *page : pages_)
        if (page->IsInitialised())
            page->Apply();
    QDialog::accept();
}

void COptionsSheet::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (ctrl && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        const int step = event->key() == Qt::Key_Tab ? 1 : -1;
        // Adding the count keeps the sum from going negative: from tab 0 of 4, a step of -1 gives
        // (0 - 1 + 4) % 4 = 3, the last tab. The tab's signal then runs the usual check on
        // leaving.
        tabs_->setCurrentIndex((tabs_->currentIndex() + step + tabs_->count()) % tabs_->count());
        return;
    }
    QDialog::keyPressEvent(event);
}

namespace {

// The course rows' height depends on the setting, so the list is made
// again before it is filled.
void RebuildCourseList(ScheduleView &view)
{
    if (ItemListCtrl *list = view.List())
        list->SetListMode(ItemListCtrl::CourseRows);
    view.RefreshView();
}

} // namespace

void ShowOptionsSheet(QWidget *parent, OptionsHost &app)
{
    {
        COptionsSheet sheet(app.Settings(), app.HtmlViewerReady(), app.Catalogue(), parent);
        sheet.exec();
    }
    // Copied before LoadSettings, since Settings() returns a reference and the old value is needed
    // for the comparison below.
    const bool courseLinks = app.Settings().ExtCourseView;
    app.LoadSettings();
    ScheduleView *view = app.View();
    if (!view)
        return;
    if (courseLinks != app.Settings().ExtCourseView && view->Mode() == ScheduleView::CourseList)
        RebuildCourseList(*view);
    else
        view->RefreshView();
    view->update();
}
