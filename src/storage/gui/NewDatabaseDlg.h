#pragma once
#include <QDialog>

class DatabaseCatalogue;
class QLineEdit;
class QRadioButton;

// Dialog 148 "New db": a name and the kind of store.
class CNewDatabaseDlg : public QDialog {
    Q_OBJECT
public:
    CNewDatabaseDlg(const DatabaseCatalogue &catalogue, QWidget *parent = nullptr);

    QString Name() const;
    bool AsFile() const;

    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    const DatabaseCatalogue &catalogue_;
    QLineEdit *name_;
    QRadioButton *local_;
    QRadioButton *file_;
};

// The checks of a name for a new or copied database, made on OK: an empty
// name keeps the dialog open silently, bad characters give 65029, a name in
// use 65035; false keeps the dialog open with the focus in the name box.
bool AcceptNewDatabaseName(QLineEdit *name, const DatabaseCatalogue &catalogue, bool asFile);
