/*
 * Runs each catalogue dialog modally and turns its outcome into an optional: the entered values
 * after OK, nullopt after any other way of closing. Each dialog lives on the stack for one call,
 * so the catalogue and database references it keeps need to last only that long.
 */
#include "storage/gui/GuiCatalogueDialogs.h"

#include "storage/gui/CopyDatabaseDlg.h"
#include "storage/gui/DatabasePropertiesDlg.h"
#include "storage/gui/NewDatabaseDlg.h"

#include <QWidget>

namespace {
// Gives null for a null parent or an object that is no widget; the dialog then opens as a window
// without a parent.
QWidget *AsWidget(QObject *parent)
{
    return qobject_cast<QWidget *>(parent);
}
} // namespace

std::optional<CatalogueDialogs::NewChoice> GuiCatalogueDialogs::AskNewDatabase(QObject *parent,
                                                                              const DatabaseCatalogue &catalogue)
{
    CNewDatabaseDlg dialog(catalogue, AsWidget(parent));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The fields are read after exec() returns but before the dialog is destroyed, and returned as
    // values.
    return NewChoice{dialog.Name(), dialog.AsFile()};
}

std::optional<CatalogueDialogs::CopyChoice> GuiCatalogueDialogs::AskCopyDatabase(QObject *parent,
                                                                                const DatabaseCatalogue &catalogue)
{
    CCopyDatabaseDlg dialog(catalogue, AsWidget(parent));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return CopyChoice{dialog.Source(), dialog.Name(), dialog.AsFile()};
}

std::optional<QString> GuiCatalogueDialogs::AskDatabaseProperties(QObject *parent, const DatabaseCatalogue &catalogue,
                                                                  const ScheduleDatabase &database)
{
    CDatabasePropertiesDlg dialog(catalogue, database, AsWidget(parent));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Name();
}
