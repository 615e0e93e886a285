#pragma once
#include "edit/SheetPage.h"
#include "platform/AppSettings.h"

#include <vector>

class DatabaseCatalogue;
class FieldListCtrl;
class ScheduleDatabase;
class ScheduleItem;

// The details page: one row per field of a lecture, course or task, written
// back on OK. A new item comes into being only when the page is applied.
class CEditLectureDlg : public SheetPage {
    Q_OBJECT
public:
    // kind: an ItemKind; item: the item to edit, null for a new one.
    CEditLectureDlg(DatabaseCatalogue &catalogue, const AppSettings &settings, int kind, ScheduleItem *item,
                    QWidget *parent = nullptr);

    // Checks and writes the rows; false (after its message) when a check
    // failed and nothing was changed.
    bool ApplyDetails();
    bool ApplyPage() override { return ApplyDetails(); }

    int Kind() const { return kind_; }
    // The edited item; for a new one, null until the first successful apply.
    ScheduleItem *Item() const { return item_; }
    FieldListCtrl *FieldList() const { return list_; }

protected:
    void InitPage() override;

private:
    void FillDetails();
    void FillLectureRows();
    void FillCourseRows();
    void FillTaskRows();
    void AddStoreInRow();
    QString WeekdayNames() const;
    int StoreInPosition() const;
    // A lecture's start and end come out of its check.
    bool CheckValues(int &start, int &end) const;
    ScheduleItem *CreateItem(ScheduleDatabase *database) const;
    void RenameCourseReferencesIfWanted(const QString &newName);
    void WriteRows(int start, int end);
    int Pos(int row) const { return rowPositions_.at(row); }

    DatabaseCatalogue &catalogue_;
    AppSettings settings_;
    int kind_;
    ScheduleItem *item_;
    FieldListCtrl *list_;
    std::vector<int> rowPositions_; // list position of each row, in the order added
};
