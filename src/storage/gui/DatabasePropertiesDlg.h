#pragma once
#include <QDialog>

class DatabaseCatalogue;
class ScheduleDatabase;
class QLineEdit;

// Dialog 150 "DB Properties": the database's key, to rename it, and its counts.
class CDatabasePropertiesDlg : public QDialog {
    Q_OBJECT
public:
    CDatabasePropertiesDlg(const DatabaseCatalogue &catalogue, const ScheduleDatabase &database,
                           QWidget *parent = nullptr);

    QString Name() const;

    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    const DatabaseCatalogue &catalogue_;
    const ScheduleDatabase &database_;
    QLineEdit *name_;
};
