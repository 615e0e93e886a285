#pragma once
#include <QDialog>
#include <vector>

struct AppSettings;
class CEditLectureDlg;
class CEditNotes;
class DatabaseCatalogue;
class QDialogButtonBox;
class QTabWidget;
class ScheduleItem;
class SheetPage;

// The "Edit object" sheet: the details page, then the notes page, OK and
// Cancel. OK applies the pages that were shown, in page order, and stays
// open when one of them refuses.
class CEditSheet : public QDialog {
    Q_OBJECT
public:
    // kind: an ItemKind; item: the item to edit, null for a new one.
    CEditSheet(DatabaseCatalogue &catalogue, const AppSettings &settings, int kind, ScheduleItem *item,
               QWidget *parent = nullptr);

    CEditLectureDlg *Details() const { return details_; }
    CEditNotes *Notes() const { return notes_; }
    QTabWidget *Tabs() const { return tabs_; }
    QDialogButtonBox *Buttons() const { return buttons_; }

    void accept() override;

private:
    QTabWidget *tabs_;
    CEditLectureDlg *details_;
    CEditNotes *notes_;
    QDialogButtonBox *buttons_;
    std::vector<SheetPage *> pages_;
};
