// The rules and effects of the view's commands.
#include "view/ScheduleView.h"

#include "model/ScheduleDatabase.h"
#include "platform/AppSettings.h"
#include "platform/MessageBox.h"
#include "res/StringIds.h"
#include "storage/DatabaseCatalogue.h"
#include "view/Clipboard.h"
#include "view/ItemListCtrl.h"
#include "view/TimetableWidget.h"

bool ScheduleView::WebBrowserAvailable() const
{
    return htmlViewerReady && htmlViewerReady() && !Settings().ExternalWebBrowser;
}

bool ScheduleView::InfoEnabled() const
{
    return viewMode_ != WebPage && CurrentItem() != nullptr;
}

bool ScheduleView::CourseInfoEnabled() const
{
    const Lecture *lecture = SelectedLecture();
    return lecture && lecture->FindCourse();
}

bool ScheduleView::HomepageEnabled() const
{
    const Course *course = CurrentCourse();
    return course && !course->url.isEmpty();
}

void ScheduleView::Info()
{
    if (viewMode_ == WebPage)
        return;
    ScheduleItem *item = CurrentItem();
    if (!item)
        return;
    if (showItemEditor)
        showItemEditor(viewMode_, item);
    RefreshView();
}

void ScheduleView::CourseInfo()
{
    Lecture *lecture = SelectedLecture();
    if (!lecture)
        return;
    if (Course *course = lecture->FindCourse(); course && showItemEditor)
        showItemEditor(CourseList, course);
    RefreshView();
}

void ScheduleView::ShowHomepage()
{
    const Course *course = CurrentCourse();
    if (!course)
        return;
    if (course->url.isEmpty()) {
        if (errorSound)
            errorSound();
        return;
    }
    OpenUrl(course->url);
}

void ScheduleView::DeleteItem(bool ask)
{
    // The question comes first, also when there is nothing to delete.
    if (ask && ShowMessage(IDS_ASK_DELETE_OBJECT, MsgIcon::Warning, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    switch (viewMode_) {
    case Timetable:
        if (Lecture *lecture = SelectedLecture()) {
            ScheduleDatabase *db = lecture->database;
            timetable_->SelectLecture(nullptr);
            lecture->Delete();
            if (db)
                db->Save();
        }
        timetable_->SelectLecture(nullptr);
        update();
        break;
    case CourseList:
    case TaskList: {
        ScheduleItem *item = CurrentItem();
        if (!item)
            return;
        ScheduleDatabase *db = item->database;
        list_->Clear(); // no row may show the item once it is gone
        item->Delete();
        if (db)
            db->Save();
        break;
    }
    case WebPage:
        break;
    }
    RefreshView();
}

bool ScheduleView::Copy()
{
    ScheduleItem *item = CurrentItem();
    return item && CopyItemToClipboard(item);
}

void ScheduleView::Cut()
{
    if (Copy())
        DeleteItem(false);
}

void ScheduleView::Paste()
{
    if (!catalogue_)
        return;
    // A text that cannot be loaded, or no default database, leaves the view
    // as it was. Items that went in are shown even when the save failed: the
    // save's message says the change is shown but not stored.
    bool merged = false;
    if (Failed(PasteFromClipboard(*catalogue_, &merged)) && !merged)
        return;
    RefreshView();
    update();
}

void ScheduleView::Options()
{
    if (showOptions)
        showOptions();
}

void ScheduleView::Download()
{
    if (showDownload)
        showDownload();
}

void ScheduleView::About()
{
    if (showAbout)
        showAbout();
}

void ScheduleView::NewDatabase()
{
    if (catalogue_)
        catalogue_->NewDatabase(this);
}

void ScheduleView::CopyDatabase()
{
    if (catalogue_)
        catalogue_->CopyDatabase(this);
}

void ScheduleView::DeleteEverything()
{
    if (catalogue_)
        catalogue_->DeleteEverything();
}
