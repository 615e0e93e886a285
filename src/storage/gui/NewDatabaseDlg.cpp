/*
 * Asks for the name and store kind of a new database, and holds the name check that the copy
 * dialog uses too. On OK, accept() passes the typed name and the selected store kind to
 * AcceptNewDatabaseName, which alone decides whether the dialog may close.
 */
#include "storage/gui/NewDatabaseDlg.h"

#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"
#include "storage/DatabaseCatalogue.h"
#include "res/ControlIds.h"
#include "platform/gui/DialogParts.h"
#include "platform/gui/Shell.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The left margin of 20 indents the note beneath the radio button it explains, and word wrap keeps
// a long text from widening the dialog.
QLabel *NoteLabel(int textId, QWidget *parent)
{
    auto *note = new QLabel(LoadString(textId), parent);
    note->setWordWrap(true);
    note->setContentsMargins(20, 0, 0, 0);
    return note;
}

} // namespace

// The checks run from cheapest to most specific and stop at the first that fails, so RefuseName
// sees only a name that is not empty and has no invalid characters. It returns true to refuse,
// which leaves ok false.
bool AcceptNewDatabaseName(QLineEdit *name, const DatabaseCatalogue &catalogue, bool asFile)
{
    const QString text = name->text();
    bool ok = false;
    if (text.isEmpty())
        ;
    else if (DatabaseCatalogue::HasInvalidNameCharacters(text))
        ShowMessage(IDS_ERR_INVALID_NAME, MsgIcon::Stop);
    else if (catalogue.RefuseName(text, asFile))
        ;
    else
        ok = true;
    if (!ok)
        name->setFocus();
    return ok;
}

CNewDatabaseDlg::CNewDatabaseDlg(const DatabaseCatalogue &catalogue, QWidget *parent)
    : QDialog(parent), catalogue_(catalogue)
{
    setWindowTitle(LoadString(IDS_NEWDB_CAPTION));
    auto *layout = new QVBoxLayout(this);
    name_ = DialogParts::AddNameBox(this, layout, IDS_NEWDB_NAME_LABEL);
    local_ = DialogParts::AddStoreChoice(this, layout, IDC_LOCAL_DATABASE, IDS_NEWDB_LOCAL, true);
    layout->addWidget(NoteLabel(IDS_NEWDB_LOCAL_NOTE, this));
    file_ = DialogParts::AddStoreChoice(this, layout, IDC_FILE_DATABASE, IDS_NEWDB_FILE, false);
    layout->addWidget(NoteLabel(IDS_NEWDB_FILE_NOTE, this));
    DialogParts::AddOkCancel(this, layout);
}

QString CNewDatabaseDlg::Name() const
{
    return name_->text();
}

bool CNewDatabaseDlg::AsFile() const
{
    return file_->isChecked();
}

void CNewDatabaseDlg::accept()
{
    if (AcceptNewDatabaseName(name_, catalogue_, AsFile()))
        QDialog::accept();
}

void CNewDatabaseDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Shell::RaiseInputPanel(this);
    name_->setFocus();
}
