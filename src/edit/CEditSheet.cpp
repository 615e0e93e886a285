/*
 * Assembles the edit dialog from two tabbed pages and applies them on OK. The notes page works on
 * the item held by the details page, so the details page is built first and also comes first in
 * pages_. The buttons and the field list's own signals lead to the same accept and reject.
 */
#include "edit/CEditSheet.h"

#include "edit/CEditLectureDlg.h"
#include "edit/CEditNotes.h"
#include "edit/FieldListCtrl.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The handheld's sheet filled its 240-pixel screen.
constexpr QSize kSheetSize(240, 300);

} // namespace

CEditSheet::CEditSheet(DatabaseCatalogue &catalogue, const AppSettings &settings, int kind, ScheduleItem *item,
                       QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(LoadString(IDS_EDIT_CAPTION));
    auto *layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    // Created without a parent; addTab then hands the pages to the tab widget, which deletes them
    // with the dialog.
    details_ = new CEditLectureDlg(catalogue, settings, kind, item);
    notes_ = new CEditNotes(details_);
    tabs_->addTab(details_, LoadString(IDS_EDIT_PAGE_DETAILS));
    tabs_->addTab(notes_, LoadString(IDS_EDIT_PAGE_NOTES));
    // This order is the order of applying: a new item must be created by the details page before
    // the notes page can store text in it.
    pages_ = {details_, notes_};
    layout->addWidget(tabs_);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons_);

    FieldListCtrl *list = details_->FieldList();
    // QDialog::accept is virtual, so the connection reaches the override below and the pages are
    // applied, just as with the OK button.
    connect(list, &FieldListCtrl::confirmRequested, this, &QDialog::accept);
    connect(list, &FieldListCtrl::cancelRequested, this, &QDialog::reject);
    // 240 by 300 is a minimum for the opening size; a larger size hint wins in either direction.
    resize(kSheetSize.expandedTo(sizeHint()));
}

// Pages are applied one after another without rollback: what an earlier page wrote stays even if a
// later one refuses.
void CEditSheet::accept()
{
    for (SheetPage *page : pages_) {
        if (!page->IsInitialised())
            continue; // never shown, so nothing of it to apply
        if (!page->ApplyPage()) {
            // Brings the refusing page to the front, so the user sees the rows to correct; the
            // dialog remains open.
            tabs_->setCurrentWidget(page);
            return;
        }
    }
    // Reached only when no page refused; the base class closes the dialog with the accepted
    // result.
    QDialog::accept();
}
