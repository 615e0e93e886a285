/*
 * Turns iCalendar text into courses, lectures and tasks in a ScheduleDatabase. ImportIcs parses
 * the text, finds the calendar and runs one Importer over its journals, then its events, then its
 * to-dos. Journals go first because whatever names a new course first also sets its dates and
 * details; from then on the shared set of course names keeps a second one from being made. A
 * weekly event becomes one lecture per weekday, a single event becomes a task or is just counted.
 * What cannot be held is tallied in the report, which ImportSummary puts into words.
 */
#include "ical/IcsImport.h"

#include "ical/IcalHandles.h"
#include "ical/IcsExport.h"
#include "ical/IcsTime.h"
#include "model/ScheduleDatabase.h"

#include <QCoreApplication>
#include <QSet>

namespace {

constexpr int kDay = 86400;

// Rebuilt from calendar fields, not by rounding down to a multiple of 86400: local midnight
// depends on the zone, and a day with a clock change is not 86400 seconds long.
DateTime Midnight(DateTime t)
{
    const CalendarFields f = LocalFields(t);
    return MakeLocalDateTime(f.year, f.month, f.day, 0, 0, 0);
}

QString FirstCategory(icalcomponent *c)
{
    icalproperty *p = icalcomponent_get_first_property(c, ICAL_CATEGORIES_PROPERTY);
    return p ? Ical::Text(icalproperty_get_categories(p)) : QString();
}

QString Prop(icalcomponent *c, icalproperty_kind kind)
{
    icalproperty *p = icalcomponent_get_first_property(c, kind);
    return p ? Ical::Text(icalproperty_get_value_as_string(p)) : QString();
}

// The text kinds use their typed getters because the generic string form that Prop reads keeps
// iCalendar escapes, such as a backslash before a comma.
QString TextProp(icalcomponent *c, icalproperty_kind kind)
{
    icalproperty *p = icalcomponent_get_first_property(c, kind);
    if (!p)
        return {};
    switch (kind) {
    case ICAL_SUMMARY_PROPERTY: return Ical::Text(icalproperty_get_summary(p));
    case ICAL_LOCATION_PROPERTY: return Ical::Text(icalproperty_get_location(p));
    case ICAL_DESCRIPTION_PROPERTY: return Ical::Text(icalproperty_get_description(p));
    case ICAL_URL_PROPERTY: return Ical::Text(icalproperty_get_url(p));
    default: return Prop(c, kind);
    }
}

// Quillow's own field when the component came from Quillow (which leaves
// empty fields out), else what other calendars wrote.
QString XOr(icalcomponent *c, const char *name, const QString &fallback)
{
    if (Ical::XValue(c, "X-QUILLOW-ITEM").isNull())
        return fallback;
    // An absent field here means an empty one, so the fallback must not stand in for it.
    const QString x = Ical::XValue(c, name);
    return x.isNull() ? QString() : x;
}

QString CourseOf(icalcomponent *c)
{
    QString course = FirstCategory(c);
    if (course.isEmpty())
        course = TextProp(c, ICAL_SUMMARY_PROPERTY);
    return XOr(c, "X-QUILLOW-COURSE", course);
}

int CountExceptions(icalcomponent *c)
{
    return icalcomponent_count_properties(c, ICAL_EXDATE_PROPERTY) +
           icalcomponent_count_properties(c, ICAL_RDATE_PROPERTY);
}

// Weekdays (0 = Monday) of a weekly rule, or empty when the rule is not one
// a lecture can hold.
QList<int> WeeklyDays(const icalrecurrencetype &r, int startWeekday)
{
    // libical ends each BY list with ICAL_RECURRENCE_ARRAY_MAX, so that value in the first place
    // means the list is empty. BYDAY is the one list allowed; COUNT and UNTIL are left to TermEnd.
    if (r.freq != ICAL_WEEKLY_RECURRENCE || r.interval > 1 || r.by_second[0] != ICAL_RECURRENCE_ARRAY_MAX ||
        r.by_minute[0] != ICAL_RECURRENCE_ARRAY_MAX || r.by_hour[0] != ICAL_RECURRENCE_ARRAY_MAX ||
        r.by_month_day[0] != ICAL_RECURRENCE_ARRAY_MAX || r.by_year_day[0] != ICAL_RECURRENCE_ARRAY_MAX ||
        r.by_week_no[0] != ICAL_RECURRENCE_ARRAY_MAX || r.by_month[0] != ICAL_RECURRENCE_ARRAY_MAX ||
        r.by_set_pos[0] != ICAL_RECURRENCE_ARRAY_MAX)
        return {};
    QList<int> days;
    for (int i = 0; i < ICAL_BY_DAY_SIZE && r.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        // A position, as in 1MO for the first Monday, picks single weeks, which a weekly lecture
        // cannot express.
        if (icalrecurrencetype_day_position(r.by_day[i]) != 0)
            return {};
        // Monday is 2 in libical and gives (2 + 5) % 7 = 0; Sunday is 1 and gives 6.
        const int d = (int(icalrecurrencetype_day_day_of_week(r.by_day[i])) + 5) % 7; // 1 = Sunday
        if (!days.contains(d))
            days.append(d);
    }
    // Without BYDAY the rule repeats on the weekday of its start. An empty result therefore always
    // means a refused rule.
    if (days.isEmpty())
        days.append(startWeekday);
    return days;
}

// Keeps references to the database and the report, so both must outlive it. courseNames_ starts
// with the courses already there, and each course made here must be added to it.
class Importer {
public:
    Importer(ScheduleDatabase &db, IcsImportReport &report) : db_(db), report_(report)
    {
        for (const Course *c : db.courses)
            courseNames_.insert(c->name);
    }

    void Journal(icalcomponent *j)
    {
        const QString name = Ical::XValue(j, "X-QUILLOW-COURSE");
        // Without a course name the journal is not a course entry. A course already known keeps
        // its own data.
        if (name.isNull() || courseNames_.contains(name))
            return;
        auto *c = NewItem<Course>();
        c->name = name;
        c->code = Ical::XValue(j, "X-QUILLOW-CODE");
        c->abbreviation = Ical::XValue(j, "X-QUILLOW-ABBREVIATION");
        c->url = TextProp(j, ICAL_URL_PROPERTY);
        c->notes = TextProp(j, ICAL_DESCRIPTION_PROPERTY);
        // ParseDateTime turns a missing value into 1988-01-01 00:00:00, not into 0.
        c->startDate = ParseDateTime(Ical::XValue(j, "X-QUILLOW-START"));
        c->endDate = ParseDateTime(Ical::XValue(j, "X-QUILLOW-END"));
        courseNames_.insert(name);
        ++report_.courses;
    }

    void Event(icalcomponent *ev)
    {
        if (icalcomponent_get_first_property(ev, ICAL_RECURRENCEID_PROPERTY)) {
            ++report_.droppedExceptions; // a changed occurrence of a series
            return;
        }
        icalproperty *rule = icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY);
        if (!rule) {
            SingleEvent(ev);
            return;
        }
        const DateTime start = IcsTime::ToDateTime(icalcomponent_get_dtstart(ev));
        const icalrecurrencetype r = icalproperty_get_rrule(rule);
        const QList<int> days = WeeklyDays(r, WeekdayOf(start));
        if (days.isEmpty()) {
            ++report_.unsupportedRules;
            return;
        }
        // Counted only once the rule is accepted, so a refused series shows up in the report as
        // one unsupported rule and nothing more.
        report_.droppedExceptions += CountExceptions(ev);
        const DateTime end = IcsTime::ToDateTime(icalcomponent_get_dtend(ev));
        const int from = SecondsOfDay(start);
        // Tuesday 10:00 to 11:30 gives 36000 and 41400; 23:00 to 01:00 gives 82800 and 86399. A
        // missing end converts to 0, is not after start, and leaves a lecture of zero length.
        int to = end > start && Midnight(end) == Midnight(start) ? SecondsOfDay(end) : from;
        if (end > start && Midnight(end) != Midnight(start))
            to = 86399; // past midnight: the lecture ends with its day
        const QString course = CourseOf(ev);
        for (int day : days) {
            auto *l = NewItem<Lecture>();
            l->course = course;
            l->location = TextProp(ev, ICAL_LOCATION_PROPERTY);
            l->annotation = XOr(ev, "X-QUILLOW-ANNOTATION", TextProp(ev, ICAL_DESCRIPTION_PROPERTY));
            l->notes = XOr(ev, "X-QUILLOW-NOTES", QString());
            // An absent or non-numeric colour becomes 0, and 12 becomes 7.
            l->colorIndex = std::clamp(XOr(ev, "X-QUILLOW-COLOR", QString()).toInt(), 0, 7);
            l->weekday = day;
            l->start = from;
            // When clocks go back during the event, a later end can show an earlier time of day;
            // the lecture must still not end before it starts.
            l->end = std::max(from, to);
            ++report_.lectures;
        }
        // With this mark the lectures keep their course name but no course is made for it.
        if (Ical::XValue(ev, "X-QUILLOW-NO-COURSE").isNull())
            EnsureCourse(course, Midnight(start), TermEnd(r, start, days.size()));
    }

    void Todo(icalcomponent *todo)
    {
        auto *t = NewItem<Task>();
        t->subject = XOr(todo, "X-QUILLOW-SUBJECT", TextProp(todo, ICAL_SUMMARY_PROPERTY));
        t->type = XOr(todo, "X-QUILLOW-TYPE", QString());
        t->course = XOr(todo, "X-QUILLOW-COURSE", FirstCategory(todo));
        icaltimetype due = icalcomponent_get_due(todo);
        // A to-do without a due time falls back to its start; with neither, the due date is 0.
        if (icaltime_is_null_time(due))
            due = icalcomponent_get_dtstart(todo);
        t->dueDate = IcsTime::ToDateTime(due);
        // Either sign is enough, as a calendar may write the status or the completion time alone.
        t->completed = icalcomponent_get_status(todo) == ICAL_STATUS_COMPLETED ||
                       icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY) != nullptr;
        t->notes = TextProp(todo, ICAL_DESCRIPTION_PROPERTY);
        ++report_.tasks;
    }

private:
    // The item joins the database before its fields are set; callers fill it in through the
    // returned pointer.
    template <class T> T *NewItem()
    {
        T *item = new T(&db_);
        item->AddToDatabase(&db_);
        return item;
    }

    void SingleEvent(icalcomponent *ev)
    {
        const QString summary = TextProp(ev, ICAL_SUMMARY_PROPERTY);
        const QString marks = summary + QLatin1Char(' ') + FirstCategory(ev);
        // Matches anywhere in the summary or first category and in any case, so "Final EXAM" and a
        // category "Exams" both count.
        if (!marks.contains(QStringLiteral("exam"), Qt::CaseInsensitive)) {
            ++report_.otherEvents;
            return;
        }
        auto *t = NewItem<Task>();
        t->type = QStringLiteral("Exam");
        t->subject = summary;
        t->course = XOr(ev, "X-QUILLOW-COURSE", FirstCategory(ev));
        t->dueDate = IcsTime::ToDateTime(icalcomponent_get_dtstart(ev));
        t->notes = TextProp(ev, ICAL_DESCRIPTION_PROPERTY);
        ++report_.tasks;
    }

    // Last day of the term for a course made from an event: the day of UNTIL, else the end of the
    // last week COUNT reaches, else the default term.
    static DateTime TermEnd(const icalrecurrencetype &r, DateTime start, qsizetype daysPerWeek)
    {
        if (!icaltime_is_null_time(r.until))
            return Midnight(IcsTime::ToDateTime(r.until));
        // COUNT=10 on two days a week: 9 / 2 = 4 whole weeks after the first, so 4 * 7 + 6 = 34
        // days after the start.
        if (r.count > 0)
            return Midnight(start) + DateTime((r.count - 1) / std::max<qsizetype>(1, daysPerWeek) * 7 + 6) * kDay;
        // 16 * 7 - 1 = 111 days on, the last day of the sixteenth week.
        return Midnight(start) + DateTime(kDefaultTermWeeks * 7 - 1) * kDay;
    }

    // The first event to name a new course fixes its term; later events of the same name do not
    // widen it.
    void EnsureCourse(const QString &name, DateTime first, DateTime last)
    {
        if (name.isEmpty() || courseNames_.contains(name))
            return;
        auto *c = NewItem<Course>();
        c->name = name;
        c->startDate = first;
        // An UNTIL before the start would otherwise give a course that ends before it begins.
        c->endDate = std::max(first, last);
        courseNames_.insert(name);
        ++report_.courses;
    }

    ScheduleDatabase &db_;
    IcsImportReport &report_;
    QSet<QString> courseNames_;
};

// libical keeps the position of this walk inside calendar, so f must not start another component
// walk on the same calendar. Nested components are not visited.
void ForEach(icalcomponent *calendar, icalcomponent_kind kind, const std::function<void(icalcomponent *)> &f)
{
    for (icalcomponent *c = icalcomponent_get_first_component(calendar, kind); c;
         c = icalcomponent_get_next_component(calendar, kind))
        f(c);
}

} // namespace

// report must not be null, and its old counts are cleared first. A calendar with no usable items
// still returns true.
bool ImportIcs(const QByteArray &text, ScheduleDatabase &target, IcsImportReport *report, QString *error)
{
    *report = {};
    if (!IcalLibrary::Load(error))
        return false;
    Ical::Component root(icalparser_parse_string(text.constData()));
    icalcomponent *calendar = root.get();
    // Text with several top-level components parses into a wrapper component; the first calendar
    // in it is taken.
    if (calendar && icalcomponent_isa(calendar) != ICAL_VCALENDAR_COMPONENT)
        calendar = icalcomponent_get_first_component(calendar, ICAL_VCALENDAR_COMPONENT);
    if (!calendar) {
        if (error)
            *error = QCoreApplication::translate("Ical", "The file is not an iCalendar document.");
        return false;
    }
    Importer importer(target, *report);
    ForEach(calendar, ICAL_VJOURNAL_COMPONENT, [&](icalcomponent *c) { importer.Journal(c); });
    ForEach(calendar, ICAL_VEVENT_COMPONENT, [&](icalcomponent *c) { importer.Event(c); });
    ForEach(calendar, ICAL_VTODO_COMPONENT, [&](icalcomponent *c) { importer.Todo(c); });
    return true;
}

// The first sentence is given even when the counts are zero; each of the others appears only when
// something was skipped or dropped.
QString ImportSummary(const IcsImportReport &r)
{
    QString s = QCoreApplication::translate("Ical", "Imported %1 lectures, %2 courses and %3 tasks.")
                    .arg(r.lectures)
                    .arg(r.courses)
                    .arg(r.tasks);
    if (r.unsupportedRules)
        s += QLatin1Char(' ') + QCoreApplication::translate("Ical", "%1 events repeat other than weekly and were skipped.")
                                    .arg(r.unsupportedRules);
    if (r.droppedExceptions)
        s += QLatin1Char(' ') + QCoreApplication::translate("Ical", "%1 exceptions to weekly events were not kept.")
                                    .arg(r.droppedExceptions);
    if (r.otherEvents)
        s += QLatin1Char(' ') + QCoreApplication::translate("Ical", "%1 single events that are not exams were skipped.")
                                    .arg(r.otherEvents);
    return s;
}
