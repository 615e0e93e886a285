/*
 * Asks which database to copy, under what name and into which kind of store. The constructor fills
 * the source list once from the catalogue, and accept() lets the dialog close only when the name
 * passes the check shared with the new-database dialog. The caller reads the three answers after
 * that, while the dialog object still exists.
 */
#include "storage/gui/CopyDatabaseDlg.h"

#include "model/ScheduleDatabase.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"
#include "storage/DatabaseCatalogue.h"
#include "res/ControlIds.h"
#include "platform/gui/DialogParts.h"
#include "platform/gui/Shell.h"
#include "storage/gui/NewDatabaseDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

CCopyDatabaseDlg::CCopyDatabaseDlg(const DatabaseCatalogue &catalogue, QWidget *parent)
    : QDialog(parent), catalogue_(catalogue)
{
    setWindowTitle(LoadString(IDS_COPYDB_CAPTION));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(LoadString(IDS_COPYDB_SOURCE_LABEL), this));
    source_ = new QComboBox(this);
    source_->setObjectName(QString::number(IDC_SOURCE_DATABASE));
    QStringList names;
    for (const ScheduleDatabase *db : catalogue.Databases())
        names << db->GetDisplayName();
    // A sorted list, as the drop-down keeps it, alphabetically in the user's language.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; });
    source_->addItems(names);
    // An empty catalogue gives index -1, no selection, and Source() then returns an empty text.
    source_->setCurrentIndex(names.isEmpty() ? -1 : 0);
    layout->addWidget(source_);
    name_ = DialogParts::AddNameBox(this, layout, IDS_COPYDB_NAME_LABEL);
    local_ = DialogParts::AddStoreChoice(this, layout, IDC_LOCAL_DATABASE, IDS_COPYDB_LOCAL, true);
    file_ = DialogParts::AddStoreChoice(this, layout, IDC_FILE_DATABASE, IDS_COPYDB_FILE, false);
    DialogParts::AddOkCancel(this, layout);
}

// The display name as listed, not the database's key.
QString CCopyDatabaseDlg::Source() const
{
    return source_->currentText();
}

QString CCopyDatabaseDlg::Name() const
{
    return name_->text();
}

bool CCopyDatabaseDlg::AsFile() const
{
    return file_->isChecked();
}

// The store choice is read at this moment, so the name is judged for the kind selected last. On
// refusal the base accept() is not called and the entries stay as they are.
void CCopyDatabaseDlg::accept()
{
    if (AcceptNewDatabaseName(name_, catalogue_, AsFile()))
        QDialog::accept();
}

void CCopyDatabaseDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Shell::RaiseInputPanel(this);
    // Focus starts on the source, not on the name box as in the other two dialogs.
    source_->setFocus();
}
