#pragma once
#include "edit/SheetPage.h"

class CEditLectureDlg;
class QPlainTextEdit;

// The notes page: the free text of the item that the details page edits.
class CEditNotes : public SheetPage {
    Q_OBJECT
public:
    explicit CEditNotes(CEditLectureDlg *details, QWidget *parent = nullptr);

    // Sets the item's notes, then lets the details page write and save again.
    bool ApplyPage() override;
    QPlainTextEdit *Editor() const { return edit_; }

protected:
    void InitPage() override;

private:
    CEditLectureDlg *details_;
    QPlainTextEdit *edit_;
};
