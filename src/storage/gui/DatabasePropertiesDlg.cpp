/*
 * Shows a database's key in an editable box above its summary, and hands back the edited text as
 * the new name. Nothing is renamed here: accept() only refuses an empty name or one that finds
 * another database, and the caller acts on Name().
 */
#include "storage/gui/DatabasePropertiesDlg.h"

#include "model/ScheduleDatabase.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"
#include "storage/DatabaseCatalogue.h"
#include "res/ControlIds.h"
#include "platform/gui/DialogParts.h"
#include "platform/gui/Shell.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CDatabasePropertiesDlg::CDatabasePropertiesDlg(const DatabaseCatalogue &catalogue, const ScheduleDatabase &database,
                                               QWidget *parent)
    : QDialog(parent), catalogue_(catalogue), database_(database)
{
    setWindowTitle(LoadString(IDS_DBPROPS_CAPTION));
    auto *layout = new QVBoxLayout(this);
    // The box holds the key with native separators, and Name() returns it in that form, without
    // converting back.
    name_ = DialogParts::AddNameBox(this, layout, IDS_NEWDB_NAME_LABEL, QDir::toNativeSeparators(database.key));
    auto *summary = new QLabel(database.GetSummaryText(), this);
    summary->setObjectName(QString::number(IDC_DATABASE_SUMMARY));
    layout->addWidget(summary);
    DialogParts::AddOkCancel(this, layout);
}

QString CDatabasePropertiesDlg::Name() const
{
    return name_->text();
}

void CDatabasePropertiesDlg::accept()
{
    const QString name = Name();
    if (name.isEmpty()) {
        name_->setFocus();
        return;
    }
    const ScheduleDatabase *other = catalogue_.FindDatabase(name);
    // Compared by address: an unchanged name may find this very database, which is no conflict, so
    // OK without an edit passes.
    if (other && other != &database_) {
        ShowMessage(IDS_ERR_NAME_EXISTS, MsgIcon::Stop);
        name_->setFocus();
        return;
    }
    QDialog::accept();
}

void CDatabasePropertiesDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Shell::RaiseInputPanel(this);
    name_->setFocus();
}
