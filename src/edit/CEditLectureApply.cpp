// Writing the details page back: checks, creation, course rename, move, save.
#include "edit/CEditLectureDlg.h"

#include "edit/DetailsRows.h"
#include "edit/FieldListCtrl.h"
#include "edit/ItemKind.h"
#include "model/ItemLists.h"
#include "platform/MessageBox.h"
#include "res/StringIds.h"
#include "storage/DatabaseCatalogue.h"

namespace {

using namespace DetailsRows;

constexpr int kSecondsPerDay = 86400;

// Enters the new item in the database's list for its type, as a plain pointer that is also
// returned to the caller.
template <class T> T *CreateIn(ScheduleDatabase *database)
{
    auto *item = new T(database);
    ItemLists::ListOf<T>(*database).push_back(item);
    return item;
}

} // namespace

// The order is check, create, rename, write, move, save. A later call works on the same item_, so
// applying the page twice does not create a second item.
bool CEditLectureDlg::ApplyDetails()
{
    if (rowPositions_.empty())
        return true; // never filled, so nothing was edited
    // Ends an edit in progress before the rows are read below.
    list_->EndEditing();
    // Row 0 is the course of a lecture or task and the name of a course. Leaving it empty for a
    // new item counts as success without creating one; the test for an empty catalogue also
    // protects the front() call below.
    const QString first = list_->RowText(Pos(0));
    if (!item_ && (first.isEmpty() || catalogue_.Databases().empty()))
        return true; // nothing to create
    int start = 0;
    int end = 0;
    // Must precede creation, so that refused values leave no new item behind in a database.
    if (!CheckValues(start, end))
        return false;
    if (!item_)
        item_ = CreateItem(catalogue_.Databases().front());
    // Has to run before WriteRows, which overwrites the old name that the comparison needs.
    if (kind_ == CourseKind)
        RenameCourseReferencesIfWanted(first);
    WriteRows(start, end);
    const int storeIn = kind_ == LectureKind ? int(LStoreIn) : kind_ == CourseKind ? int(CStoreIn) : int(TStoreIn);
    // The row holds a database name. When no database is found for it, the item stays where it is;
    // a new one then remains in the first database.
    if (ScheduleDatabase *target = catalogue_.FindDatabase(list_->RowText(Pos(storeIn))))
        item_->MoveToDatabase(target);
    // Saving comes last so that it covers both the written fields and the move.
    item_->SaveDatabases();
    return true;
}

// For courses and tasks start and end keep the caller's zeros, which WriteRows uses for lectures
// alone.
bool CEditLectureDlg::CheckValues(int &start, int &end) const
{
    if (kind_ == LectureKind) {
        start = SecondsOfDay(list_->RowDateTime(Pos(LStart)));
        if (settings_.ShowDuration) {
            end = start + SecondsOfDay(list_->RowDateTime(Pos(LEnd)));
            // The LEnd row holds a length here. 23:00 plus 2 hours is 82800 + 7200 = 90000, past
            // the day's 86400 seconds, and is refused, as is a length of zero.
            if (end >= kSecondsPerDay || end <= start) {
                ShowMessage(IDS_ERR_DURATION_RANGE, MsgIcon::Stop);
                return false;
            }
        } else {
            end = SecondsOfDay(list_->RowDateTime(Pos(LEnd)));
            // Unlike in the duration mode, an end equal to the start is accepted.
            if (start > end) {
                ShowMessage(IDS_ERR_END_BEFORE_START, MsgIcon::Stop);
                return false;
            }
        }
    } else if (kind_ == CourseKind) {
        // Equal dates pass, so a course may last a single day.
        if (list_->RowDateTime(Pos(CEndDate)) < list_->RowDateTime(Pos(CStartDate))) {
            ShowMessage(IDS_ERR_END_BEFORE_START, MsgIcon::Stop);
            return false;
        }
    }
    return true;
}

ScheduleItem *CEditLectureDlg::CreateItem(ScheduleDatabase *database) const
{
    switch (kind_) {
    case LectureKind:
        return CreateIn<Lecture>(database);
    case CourseKind:
        return CreateIn<Course>(database);
    default:
        return CreateIn<Task>(database);
    }
}

void CEditLectureDlg::RenameCourseReferencesIfWanted(const QString &newName)
{
    const QString oldName = static_cast<Course *>(item_)->name;
    // The question appears only if the name changed and something still refers to the old one.
    // Answering No leaves those references alone, but the course itself still gets its new name
    // from WriteRows.
    if (oldName == newName || !HasCourseReferences(catalogue_.Databases(), oldName))
        return;
    if (ShowMessage(IDS_ASK_RENAME_REFERENCES, MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes)
        RenameCourseReferences(catalogue_.Databases(), oldName, newName);
}

// The casts are unchecked. They hold because the constructor drops an item that does not match
// kind_, and CreateItem chooses the type by the same kind_.
void CEditLectureDlg::WriteRows(int start, int end)
{
    if (kind_ == LectureKind) {
        auto *lecture = static_cast<Lecture *>(item_);
        lecture->course = list_->RowText(Pos(LCourse));
        lecture->location = list_->RowText(Pos(LLocation));
        lecture->annotation = list_->RowText(Pos(LAnnotation));
        lecture->colorIndex = list_->RowNumber(Pos(LColour));
        lecture->weekday = list_->RowNumber(Pos(LWeekday));
        lecture->start = start;
        lecture->end = end;
    } else if (kind_ == CourseKind) {
        auto *course = static_cast<Course *>(item_);
        course->name = list_->RowText(Pos(CName));
        course->abbreviation = list_->RowText(Pos(CAbbreviation));
        course->code = list_->RowText(Pos(CCode));
        course->url = list_->RowText(Pos(CUrl));
        course->startDate = list_->RowDateTime(Pos(CStartDate));
        course->endDate = list_->RowDateTime(Pos(CEndDate));
    } else {
        auto *task = static_cast<Task *>(item_);
        task->course = list_->RowText(Pos(TCourse));
        task->type = list_->RowText(Pos(TType));
        task->subject = list_->RowText(Pos(TSubject));
        task->dueDate = list_->RowDateTime(Pos(TDueDate));
    }
}
