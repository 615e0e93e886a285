#pragma once
#include <QString>

class QBoxLayout;
class QDialog;
class QLineEdit;
class QRadioButton;

// Pieces the catalogue dialogs share; each control's objectName is its id.
namespace DialogParts {

// A label above the name box (control 1050).
QLineEdit *AddNameBox(QDialog *dialog, QBoxLayout *layout, int labelId, const QString &text = QString());
// A radio button of the store kind (1048 local, 1049 file).
QRadioButton *AddStoreChoice(QDialog *dialog, QBoxLayout *layout, int controlId, int textId, bool checked);
// OK and Cancel at the bottom, wired to accept and reject.
void AddOkCancel(QDialog *dialog, QBoxLayout *layout);

} // namespace DialogParts
