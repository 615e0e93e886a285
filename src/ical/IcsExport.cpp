/*
 * Writes the given schedule databases as one iCalendar text. ExportIcs loads libical, creates the
 * calendar, adds a time zone description when there is a zone id, and lets one Writer add courses
 * as journal entries, lectures as weekly events and tasks as to-dos. The Writer is pointed at each
 * database in turn, while the counts add up in the shared result. Standard fields serve other
 * calendars; the X-QUILLOW properties carry values for a later import. ExportSummary turns the
 * counts into a message.
 */
#include "ical/IcsExport.h"

#include "ical/IcalHandles.h"
#include "ical/IcsTime.h"
#include "ical/IcsUid.h"
#include "model/ScheduleDatabase.h"

#include <QCoreApplication>

namespace {

constexpr int kDay = 86400;

// Borrows the calendar and the result, which must outlive it. The course table is filled anew for
// each database.
struct Writer {
    icalcomponent *calendar;
    QByteArray zone; // empty: UTC
    DateTime now;
    IcsUid uids;
    IcsExportResult *result;
    QHash<QString, const ::Course *> courses; // of the database being written

    void AddCommon(icalcomponent *c, const QString &uid)
    {
        icalcomponent_set_uid(c, Ical::Utf8(uid).constData());
        icalcomponent_add_property(c, icalproperty_new_dtstamp(IcsTime::Utc(now)));
    }

    // Takes over p, which the caller has already created: a non-empty value hands it to the
    // component, an empty one frees it, since nothing else would own it.
    static void SetText(icalcomponent *c, icalproperty *p, const QString &value)
    {
        if (value.isEmpty())
            icalproperty_free(p);
        else
            icalcomponent_add_property(c, p);
    }

    static void AddCategory(icalcomponent *c, const QString &course)
    {
        if (!course.isEmpty())
            icalcomponent_add_property(c, icalproperty_new_categories(Ical::Utf8(course).constData()));
    }

    // Builds one event on the first matching weekday and a weekly rule to the end of the term.
    // Without a course of that name the term is a default one starting now, and the lecture is
    // counted for the summary.
    void AddLecture(const ::Lecture &l)
    {
        // The first course of the lecture's database with its name, as FindCourse has it.
        const ::Course *course = courses.value(l.course);
        // One day is taken off because both ends count: two weeks would give now plus 13 days, a
        // range of 14 days.
        DateTime first = now, last = now + (kDefaultTermWeeks * 7 - 1) * kDay;
        if (course) {
            first = course->startDate;
            // Keeps a course whose end lies before its start from giving a backward range.
            last = std::max(course->startDate, course->endDate);
        } else {
            ++result->lecturesWithoutTerm;
        }

        // The first day of the term that falls on the lecture's weekday.
        const int shift = (l.weekday - WeekdayOf(first) + 7) % 7;
        // The + 7 before the remainder keeps it from being negative: lecture weekday 2 and first
        // day 5 give (2 - 5 + 7) % 7 = 4 days ahead; equal weekdays give 0.
        const DateTime firstDay = first + DateTime(shift) * kDay;

        icalcomponent *ev = icalcomponent_new_vevent();
        AddCommon(ev, uids.ForLecture(l));
        const QString summary = course && !course->abbreviation.isEmpty() ? course->abbreviation : l.course;
        icalcomponent_set_summary(ev, Ical::Utf8(summary).constData());
        icalcomponent_add_property(ev, IcsTime::TimeProperty(ICAL_DTSTART_PROPERTY, IcsTime::AtTimeOfDay(firstDay, l.start), zone));
        icalcomponent_add_property(ev, IcsTime::TimeProperty(ICAL_DTEND_PROPERTY, IcsTime::AtTimeOfDay(firstDay, l.end), zone));

        icalrecurrencetype rule;
        icalrecurrencetype_clear(&rule);
        rule.freq = ICAL_WEEKLY_RECURRENCE;
        const CalendarFields end = LocalFields(last);
        // UNTIL is inclusive and written in UTC, so it is set to the last local second of the last
        // day; midnight at its start would drop a lecture held that day.
        rule.until = IcsTime::Utc(MakeLocalDateTime(end.year, end.month, end.day, 23, 59, 59));
        icalcomponent_add_property(ev, icalproperty_new_rrule(rule));
        SetText(ev, icalproperty_new_location(Ical::Utf8(l.location).constData()), l.location);
        // Annotation and notes are joined with a blank line for other calendars; the X- properties
        // below keep them apart.
        QString description = l.annotation;
        if (!l.notes.isEmpty())
            description += (description.isEmpty() ? QString() : QStringLiteral("\n\n")) + l.notes;
        SetText(ev, icalproperty_new_description(Ical::Utf8(description).constData()), description);
        AddCategory(ev, l.course);
        // What other calendars have no field for, so that an import gives the lecture back.
        Ical::AddX(ev, "X-QUILLOW-ITEM", QStringLiteral("lecture"));
        Ical::AddX(ev, "X-QUILLOW-COURSE", l.course);
        Ical::AddX(ev, "X-QUILLOW-ANNOTATION", l.annotation);
        Ical::AddX(ev, "X-QUILLOW-NOTES", l.notes);
        Ical::AddX(ev, "X-QUILLOW-COLOR", QString::number(l.colorIndex));
        if (!course)
            Ical::AddX(ev, "X-QUILLOW-NO-COURSE", QStringLiteral("1")); // an import creates none
        icalcomponent_add_component(calendar, ev);
        ++result->lectures;
    }

    void AddTask(const ::Task &t)
    {
        icalcomponent *todo = icalcomponent_new_vtodo();
        AddCommon(todo, uids.ForTask(t));
        // An empty subject is replaced for display, so type Exam and course Physics show as Exam:
        // Physics. X-QUILLOW-SUBJECT keeps the original and is left out when that is empty.
        QString summary = t.subject;
        if (summary.isEmpty())
            summary = t.type.isEmpty() ? t.course : t.type + QStringLiteral(": ") + t.course;
        SetText(todo, icalproperty_new_summary(Ical::Utf8(summary).constData()), summary);
        icalcomponent_add_property(todo, IcsTime::TimeProperty(ICAL_DUE_PROPERTY, t.dueDate, zone));
        icalcomponent_add_property(todo, icalproperty_new_status(t.completed ? ICAL_STATUS_COMPLETED
                                                                             : ICAL_STATUS_NEEDSACTION));
        SetText(todo, icalproperty_new_description(Ical::Utf8(t.notes).constData()), t.notes);
        AddCategory(todo, t.course);
        Ical::AddX(todo, "X-QUILLOW-ITEM", QStringLiteral("task"));
        Ical::AddX(todo, "X-QUILLOW-COURSE", t.course);
        Ical::AddX(todo, "X-QUILLOW-TYPE", t.type);
        Ical::AddX(todo, "X-QUILLOW-SUBJECT", t.subject);
        icalcomponent_add_component(calendar, todo);
        ++result->tasks;
    }

    void AddCourse(const ::Course &c)
    {
        // A journal entry carries the course itself; calendars show it as a note.
        icalcomponent *j = icalcomponent_new_vjournal();
        AddCommon(j, uids.ForCourse(c));
        icalcomponent_set_summary(j, Ical::Utf8(c.name).constData());
        icalcomponent_add_property(j, IcsTime::TimeProperty(ICAL_DTSTART_PROPERTY, c.startDate, zone));
        SetText(j, icalproperty_new_url(Ical::Utf8(c.url).constData()), c.url);
        SetText(j, icalproperty_new_description(Ical::Utf8(c.notes).constData()), c.notes);
        AddCategory(j, c.name);
        Ical::AddX(j, "X-QUILLOW-ITEM", QStringLiteral("course"));
        Ical::AddX(j, "X-QUILLOW-COURSE", c.name);
        Ical::AddX(j, "X-QUILLOW-CODE", c.code);
        Ical::AddX(j, "X-QUILLOW-ABBREVIATION", c.abbreviation);
        Ical::AddX(j, "X-QUILLOW-START", FormatDateTime(c.startDate));
        // The journal entry gets no standard field for the end, so this is the sole place where
        // the end date is written.
        Ical::AddX(j, "X-QUILLOW-END", FormatDateTime(c.endDate));
        icalcomponent_add_component(calendar, j);
        ++result->courses;
    }
};

// The first and last moment the export names, for the zone's transitions.
std::pair<DateTime, DateTime> Span(const std::vector<ScheduleDatabase *> &databases, DateTime now)
{
    // Starting with the default term covers lectures without a course, whose dates appear in no
    // database field.
    DateTime from = now, to = now + kDefaultTermWeeks * 7 * kDay;
    auto take = [&](DateTime t) {
        from = std::min(from, t);
        to = std::max(to, t);
    };
    for (const ScheduleDatabase *db : databases) {
        for (const Course *c : db->courses) {
            take(c->startDate);
            take(c->endDate);
        }
        for (const Task *t : db->tasks)
            take(t->dueDate);
    }
    return {from, to};
}

} // namespace

bool ExportIcs(const std::vector<ScheduleDatabase *> &databases, DateTime now, IcsExportResult *result,
               QString *error)
{
    *result = {};
    if (!IcalLibrary::Load(error))
        return false;
    // Owns everything added below, so an early return frees the whole tree.
    Ical::Component calendar(icalcomponent_new_vcalendar());
    if (!calendar) {
        if (error)
            *error = QCoreApplication::translate("Ical", "The calendar could not be created.");
        return false;
    }
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Morvane//Quillow 1.2.2//EN"));
    const QByteArray zone = IcsTime::UserZoneId();
    result->timeZone = zone.isEmpty() ? QStringLiteral("UTC") : QString::fromUtf8(zone);

    if (!zone.isEmpty()) {
        const auto [from, to] = Span(databases, now);
        icalcomponent_add_component(calendar.get(), IcsTime::BuildTimeZone(zone, from, to));
    }

    Writer w{calendar.get(), zone, now, {}, result, {}};
    for (ScheduleDatabase *db : databases) {
        w.uids.SetDatabase(db->key);
        // A lecture is matched with courses of its own database, even if another has one of the
        // same name.
        w.courses.clear();
        // Filled backwards, so that the first course of a name is the one kept.
        for (auto it = db->courses.rbegin(); it != db->courses.rend(); ++it)
            w.courses.insert((*it)->name, *it);
        for (const Course *c : db->courses)
            w.AddCourse(*c);
        for (const Lecture *l : db->lectures)
            w.AddLecture(*l);
        for (const Task *t : db->tasks)
            w.AddTask(*t);
    }
    // On failure the counts in result stay filled though its text is empty, so callers must go by
    // the return value.
    char *text = icalcomponent_as_ical_string_r(calendar.get());
    if (!text) {
        if (error)
            *error = Ical::Text(icalerror_strerror(icalerrno));
        return false;
    }
    // Copies the string before libical's buffer is released.
    result->text = QByteArray(text);
    free(text);
    return true;
}

QString ExportSummary(const IcsExportResult &r)
{
    QString s = QCoreApplication::translate("Ical", "Exported %1 lectures, %2 tasks and %3 courses (time zone %4).")
                    .arg(r.lectures)
                    .arg(r.tasks)
                    .arg(r.courses)
                    .arg(r.timeZone);
    // The second sentence appears just when AddLecture fell back to the default term.
    if (r.lecturesWithoutTerm > 0)
        s += QLatin1Char(' ') + QCoreApplication::translate("Ical", "%1 lectures have no course with term dates; "
                                                                    "they repeat for the next %2 weeks.")
                                    .arg(r.lecturesWithoutTerm)
                                    .arg(kDefaultTermWeeks);
    return s;
}
