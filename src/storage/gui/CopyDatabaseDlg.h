#pragma once
#include <QDialog>

class DatabaseCatalogue;
class QComboBox;
class QLineEdit;
class QRadioButton;

// Dialog 149 "Copy database": a source, a new name and the kind of store.
class CCopyDatabaseDlg : public QDialog {
    Q_OBJECT
public:
    CCopyDatabaseDlg(const DatabaseCatalogue &catalogue, QWidget *parent = nullptr);

    QString Source() const;
    QString Name() const;
    bool AsFile() const;

    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    const DatabaseCatalogue &catalogue_;
    QComboBox *source_;
    QLineEdit *name_;
    QRadioButton *local_;
    QRadioButton *file_;
};
