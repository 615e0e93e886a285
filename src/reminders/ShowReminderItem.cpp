/*
 * Switches the view to the mode that fits the kind, selects the item there and reports whether
 * that worked.
 */
#include "reminders/ShowReminderItem.h"

#include "model/Lecture.h"
#include "view/ItemListCtrl.h"
#include "view/ScheduleView.h"
#include "view/TimetableWidget.h"

namespace {

// Compares addresses, so item must come from the databases the list shows now; a pointer from
// before a reload is not found.
bool SelectTaskRow(ItemListCtrl &list, const ScheduleItem *item)
{
    for (int row = 0; row < list.RowCount(); ++row) {
        const ItemListModel::Row *r = list.RowAt(row);
        if (r && r->Item() == item) {
            const QModelIndex index = list.model()->index(row, 0);
            list.setCurrentIndex(index);
            list.scrollTo(index);
            list.setFocus();
            return true;
        }
    }
    return false;
}

} // namespace

bool ShowReminderItem(ScheduleView &view, ReminderKind kind, ScheduleItem *item)
{
    if (!item)
        return false;
    if (kind == ReminderKind::Lecture) {
        view.SetViewMode(ScheduleView::Timetable);
        // The cast is unchecked: kind must match the item's real type.
        view.TimetableView()->SelectLecture(static_cast<Lecture *>(item));
        // Read back from the view, so true means the lecture really is selected.
        return view.SelectedLecture() == item;
    }
    view.SetViewMode(ScheduleView::TaskList);
    return SelectTaskRow(*view.List(), item);
}
