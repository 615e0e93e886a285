/*
 * Creates labelled controls and buttons and appends them to the caller's layout in the order of
 * the calls. The dialog is the parent of each widget and deletes it, so callers must not delete
 * the pointers they get back.
 */
#include "platform/gui/DialogParts.h"

#include "platform/StringTable.h"
#include "res/ControlIds.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace DialogParts {

QLineEdit *AddNameBox(QDialog *dialog, QBoxLayout *layout, int labelId, const QString &text)
{
    layout->addWidget(new QLabel(LoadString(labelId), dialog));
    auto *name = new QLineEdit(text, dialog);
    name->setObjectName(QString::number(IDC_DATABASE_NAME));
    layout->addWidget(name);
    return name;
}

QRadioButton *AddStoreChoice(QDialog *dialog, QBoxLayout *layout, int controlId, int textId, bool checked)
{
    auto *button = new QRadioButton(LoadString(textId), dialog);
    button->setObjectName(QString::number(controlId));
    // Radio buttons with the same parent exclude each other by default, so checking one unchecks
    // its siblings.
    button->setChecked(checked);
    layout->addWidget(button);
    return button;
}

void AddOkCancel(QDialog *dialog, QBoxLayout *layout)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // Both slots are virtual, so a dialog that overrides accept or reject gets the call.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace DialogParts
