/*
 * Edits an item's notes in a plain text field. The page holds no item itself but asks the details
 * page for it each time, since a new item appears only once that page has been applied.
 */
#include "edit/CEditNotes.h"

#include "edit/CEditLectureDlg.h"
#include "edit/EditControlIds.h"
#include "model/ScheduleItem.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

CEditNotes::CEditNotes(CEditLectureDlg *details, QWidget *parent) : SheetPage(parent), details_(details)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName(QString::number(IDC_NOTES));
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control instead of entering a tab character.
    edit_->setTabChangesFocus(true);
    layout->addWidget(edit_);
}

void CEditNotes::InitPage()
{
    // A new item does not exist yet, so the editor stays empty.
    if (ScheduleItem *item = details_->Item())
        edit_->setPlainText(item->notes);
}

bool CEditNotes::ApplyPage()
{
    const QString text = edit_->toPlainText();
    // For a new item this relies on the details page having been applied first.
    if (ScheduleItem *item = details_->Item())
        item->notes = text;
    // Run again to save the notes. The course name was already written by the first run, so the
    // rename question does not come up twice.
    details_->ApplyDetails();
    return true;
}
