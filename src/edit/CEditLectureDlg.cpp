/*
 * Builds the details page and fills its list from the edited item, or with defaults when there is
 * none. The constructor settles kind_ and item_ and leaves the list empty; InitPage later adds the
 * rows that belong to the kind. rowPositions_ records where they landed and is the link to
 * applying the page, which finds its values through it. While it is empty, the page counts as
 * never filled and applying it changes nothing.
 */
#include "edit/CEditLectureDlg.h"

#include "edit/EditControlIds.h"
#include "edit/FieldHelpers.h"
#include "edit/FieldListCtrl.h"
#include "edit/ItemKind.h"
#include "model/Clock.h"
#include "model/ScheduleDatabase.h"
#include "platform/StringTable.h"
#include "res/StringIds.h"
#include "storage/DatabaseCatalogue.h"

#include <QVBoxLayout>

namespace {

// Seconds since midnight, 28800 and 36000: a new lecture is proposed from 08:00 to 10:00.
constexpr int kNewLectureStart = 8 * 3600;
constexpr int kNewLectureEnd = 10 * 3600;
constexpr DateTime kNewCourseLength = 2592000; // 30 days
constexpr int kColumnWidth = 225;

} // namespace

// A kind that is neither lecture nor course becomes TaskKind, which matches the default branches
// of the later switches.
CEditLectureDlg::CEditLectureDlg(DatabaseCatalogue &catalogue, const AppSettings &settings, int kind,
                                 ScheduleItem *item, QWidget *parent)
    : SheetPage(parent), catalogue_(catalogue), settings_(settings),
      kind_(kind == LectureKind || kind == CourseKind ? kind : TaskKind), item_(item)
{
    // An item of another kind than the page's cannot be shown by it.
    const bool matches = !item || (kind_ == LectureKind && dynamic_cast<Lecture *>(item))
                         || (kind_ == CourseKind && dynamic_cast<Course *>(item))
                         || (kind_ == TaskKind && dynamic_cast<Task *>(item));
    Q_ASSERT(matches);
    // In builds where the assertion is disabled, a mismatched item is dropped and the page behaves
    // as for a new one. Without this, the static casts in the fill and write methods would treat
    // the object as the wrong type.
    if (!matches)
        item_ = nullptr;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    list_ = new FieldListCtrl(this);
    list_->setObjectName(QString::number(IDC_FIELD_LIST));
    // Dates and times in the user's own formats; the "Locale" setting
    // chooses only the language of the weekday names.
    list_->SetDisplayLocale(QLocale::system());
    // The one column of the rows is 225 pixels wide: room for all eight swatches.
    list_->setMinimumWidth(kColumnWidth + 2 * list_->frameWidth());
    layout->addWidget(list_);
}

void CEditLectureDlg::InitPage()
{
    // The rows must exist before the first one can be selected.
    FillDetails();
    // A new item starts in its first row, ready for typing.
    if (!item_)
        list_->SelectRow(0);
}

void CEditLectureDlg::FillDetails()
{
    switch (kind_) {
    case LectureKind:
        FillLectureRows();
        break;
    case CourseKind:
        FillCourseRows();
        break;
    default:
        FillTaskRows();
        break;
    }
}

void CEditLectureDlg::FillLectureRows()
{
    // A null item_ stays null through the cast, and each row below tests it to choose between the
    // stored value and a default.
    const auto *lecture = static_cast<const Lecture *>(item_);
    const int start = lecture ? lecture->start : kNewLectureStart;
    // In duration mode the last time row shows end - start, so 28800 to 36000 appears as 2 hours.
    // A stored end before the start shows as zero, which CheckValues refuses until a longer
    // duration is entered. Both methods consult the page's own copy of the settings, so they agree
    // on what the row means.
    const int end = lecture ? lecture->end : kNewLectureEnd;
    // A braced list is evaluated from left to right, so the rows are added in the order written.
    // The row constants used when applying index this vector, hence a row that is added, removed
    // or moved here needs the same change there.
    rowPositions_ = {
        list_->AddTextRow(LoadString(IDS_FIELD_COURSE), lecture ? lecture->course : QString(),
                          catalogue_.ActiveCourseNames()),
        list_->AddTextRow(LoadString(IDS_FIELD_LOCATION), lecture ? lecture->location : QString()),
        list_->AddTextRow(LoadString(IDS_FIELD_ANNOTATION), lecture ? lecture->annotation : QString()),
        list_->AddColourRow(LoadString(IDS_FIELD_COLOUR), lecture ? lecture->colorIndex : 0),
        list_->AddChoiceRow(LoadString(IDS_FIELD_WEEKDAY), lecture ? lecture->weekday : Monday, WeekdayNames()),
        list_->AddDateTimeRow(LoadString(IDS_FIELD_START_TIME), TimeOfDayToDateTime(start), DateTimeMode::TimeOfDay),
        settings_.ShowDuration
            ? list_->AddDateTimeRow(LoadString(IDS_FIELD_DURATION), TimeOfDayToDateTime(std::max(0, end - start)),
                                    DateTimeMode::Duration)
            : list_->AddDateTimeRow(LoadString(IDS_FIELD_END_TIME), TimeOfDayToDateTime(end),
                                    DateTimeMode::TimeOfDay),
    };
    // Appended after the assignment above, which replaces the whole vector; calling it earlier
    // would lose the entry.
    AddStoreInRow();
}

void CEditLectureDlg::FillCourseRows()
{
    const auto *course = static_cast<const Course *>(item_);
    // Read once, so that the proposed end lies exactly kNewCourseLength after the proposed start.
    const DateTime now = Clock::Now();
    rowPositions_ = {
        list_->AddTextRow(LoadString(IDS_FIELD_COURSE_NAME), course ? course->name : QString()),
        list_->AddTextRow(LoadString(IDS_FIELD_ABBREVIATION), course ? course->abbreviation : QString()),
        list_->AddTextRow(LoadString(IDS_FIELD_CODE), course ? course->code : QString()),
        list_->AddTextRow(LoadString(IDS_FIELD_HOMEPAGE), course ? course->url : QString()),
        list_->AddDateTimeRow(LoadString(IDS_FIELD_START_DATE), course ? course->startDate : now,
                              DateTimeMode::Date),
        list_->AddDateTimeRow(LoadString(IDS_FIELD_END_DATE), course ? course->endDate : now + kNewCourseLength,
                              DateTimeMode::Date),
    };
    AddStoreInRow();
}

void CEditLectureDlg::FillTaskRows()
{
    const auto *task = static_cast<const Task *>(item_);
    // Four rows, then the database choice. The due date of a new task starts at the current time,
    // and its subject and type start empty.
    rowPositions_ = {
        list_->AddTextRow(LoadString(IDS_FIELD_COURSE), task ? task->course : QString(),
                          catalogue_.ActiveCourseNames()),
        list_->AddTextRow(LoadString(IDS_FIELD_TASK_TYPE), task ? task->type : QString(),
                          LoadString(IDS_TASK_TYPES)),
        list_->AddTextRow(LoadString(IDS_FIELD_TODO), task ? task->subject : QString()),
        list_->AddDateTimeRow(LoadString(IDS_FIELD_DUE_DATE), task ? task->dueDate : Clock::Now(),
                              DateTimeMode::Date),
    };
    AddStoreInRow();
}

void CEditLectureDlg::AddStoreInRow()
{
    // The preselected index counts active databases, on the basis that the choices are the active
    // names in catalogue order.
    rowPositions_.push_back(
        list_->AddChoiceRow(LoadString(IDS_FIELD_STORE_IN), StoreInPosition(), catalogue_.ActiveDatabaseNames()));
}

// Joins the names with commas into the single string that the choice row takes, Monday first.
QString CEditLectureDlg::WeekdayNames() const
{
    const QLocale locale = settings_.DisplayLocale();
    QStringList names;
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
        const QString name = locale.dayName(day, QLocale::LongFormat);
        // A missing name gets a substitute instead of being skipped; otherwise the later days
        // would move up and their positions would stand for the wrong weekday.
        names << (name.isEmpty() ? LoadString(IDS_UNKNOWN_DAY_NAME) : name);
    }
    return names.join(u',');
}

// Finds the entry to preselect: the item's own database, or the default one for a new item.
int CEditLectureDlg::StoreInPosition() const
{
    const ScheduleDatabase *home = item_ ? item_->database : catalogue_.DefaultDatabase();
    int position = 0;
    for (const ScheduleDatabase *db : catalogue_.Databases()) {
        // Inactive databases do not advance the position. With A active, B inactive and C active,
        // C is at 1, not 2.
        if (!db->active)
            continue;
        if (db == home)
            return position;
        ++position;
    }
    // The result equals the number of active databases, one past the last index.
    return position; // not in use: no entry
}
