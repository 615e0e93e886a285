/*
 * Implements the two commands that change single items: adding a lecture, course or task, and
 * ticking a task off. For adding, a check function fills a new item from the options and returns a
 * message or an empty string, and the Add template hands an accepted item to the database and
 * saves it. Ticking off walks the selected databases, changes the first matching task and saves
 * just that database. Both return 0 on success, 2 for wrong usage and 1 when the store, a
 * database, a task or the save fails.
 */
#include "cli/CliCommandsImpl.h"

#include "cli/CliCommand.h"
#include "cli/CliSchedule.h"
#include "model/ScheduleDatabase.h"
#include "storage/DatabaseCatalogue.h"

#include <QDateTime>
#include <QTime>

namespace {

// "08:15" as seconds after midnight, -1 when it is no time of day.
int TimeOfDay(const QString &text)
{
    // For "08:15" this gives 8 * 3600 + 15 * 60 = 29700.
    const QTime t = QTime::fromString(text, QStringLiteral("H:mm"));
    return t.isValid() ? t.msecsSinceStartOfDay() / 1000 : -1;
}

// Reads a date with or without a time; a bare date means midnight. An empty or malformed text
// returns false and leaves *out as it was, which is how a missing option is caught by the callers.
bool Date(const QString &text, DateTime *out)
{
    QDateTime d = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!d.isValid())
        d = QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (!d.isValid())
        return false;
    *out = MakeLocalDateTime(d.date().year(), d.date().month(), d.date().day(), d.time().hour(), d.time().minute(), 0);
    return true;
}

// Returns 0 for Monday to 6 for Sunday, or -1. Names are matched by their first three letters in
// any case, so "Monday" and "MON" both give 0; the order of the list is therefore the numbering.
int Weekday(const QString &text)
{
    static const QStringList names = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    const int byName = names.indexOf(text.left(3).toLower());
    if (byName >= 0)
        return byName;
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n >= 0 && n <= 6 ? n : -1;
}

// Fills the lecture first and judges it afterwards, so a rejected lecture is left partly valid and
// has to be thrown away by the caller.
QString CheckLecture(const CliArgs &a, Lecture *l)
{
    l->course = a.Value(QStringLiteral("course"));
    l->location = a.Value(QStringLiteral("location"));
    l->annotation = a.Value(QStringLiteral("annotation"));
    l->notes = a.Value(QStringLiteral("notes"));
    l->weekday = Weekday(a.Value(QStringLiteral("weekday")).isEmpty() ? QStringLiteral("0") : a.Value(QStringLiteral("weekday")));
    l->start = TimeOfDay(a.Value(QStringLiteral("start")).isEmpty() ? QStringLiteral("8:00") : a.Value(QStringLiteral("start")));
    // The defaults are applied separately. With --start 11:00 and no --end, the end is 36000
    // against a start of 39600, and the check below refuses it.
    l->end = TimeOfDay(a.Value(QStringLiteral("end")).isEmpty() ? QStringLiteral("10:00") : a.Value(QStringLiteral("end")));
    // Starts as true because toInt() does not run when --color is left out.
    bool ok = true;
    l->colorIndex = a.Value(QStringLiteral("color")).isEmpty() ? 0 : a.Value(QStringLiteral("color")).toInt(&ok);
    if (l->weekday < 0)
        return QStringLiteral("--weekday is 0 (Monday) to 6 (Sunday) or a day name");
    // The -1 of an unreadable time is caught before the comparison; an end equal to the start is
    // accepted.
    if (l->start < 0 || l->end < 0 || l->end < l->start)
        return QStringLiteral("--start and --end are times of day (H:mm), the end not before the start");
    if (!ok || l->colorIndex < 0 || l->colorIndex > 7)
        return QStringLiteral("--color is 0 to 7");
    return {};
}

QString CheckCourse(const CliArgs &a, Course *c)
{
    c->name = a.Value(QStringLiteral("name"));
    c->code = a.Value(QStringLiteral("code"));
    c->url = a.Value(QStringLiteral("url"));
    c->abbreviation = a.Value(QStringLiteral("abbreviation"));
    c->notes = a.Value(QStringLiteral("notes"));
    const QString start = a.Value(QStringLiteral("start")), end = a.Value(QStringLiteral("end"));
    if (c->name.isEmpty())
        return QStringLiteral("--name is needed");
    // Without --end the course ends on its start date. The order matters: the two dates are
    // compared once both have been parsed.
    if (!Date(start, &c->startDate) || !Date(end.isEmpty() ? start : end, &c->endDate) || c->endDate < c->startDate)
        return QStringLiteral("--start and --end are dates (yyyy-MM-dd), the end not before the start");
    return {};
}

QString CheckTask(const CliArgs &a, Task *t)
{
    t->subject = a.Value(QStringLiteral("subject"));
    t->type = a.Value(QStringLiteral("type"));
    t->course = a.Value(QStringLiteral("course"));
    t->notes = a.Value(QStringLiteral("notes"));
    if (!Date(a.Value(QStringLiteral("due")), &t->dueDate))
        return QStringLiteral("--due is a date (yyyy-MM-dd or \"yyyy-MM-dd HH:mm\")");
    return {};
}

// Shared path of the three kinds; T and the check function must belong together. Returns the exit
// code for the command.
template <class T> int Add(ScheduleDatabase &db, const CliArgs &a, QString (*check)(const CliArgs &, T *),
                           QTextStream &err)
{
    // Held by the unique_ptr so that an item refused by the check is deleted on return.
    auto item = std::make_unique<T>(&db);
    if (const QString problem = check(a, item.get()); !problem.isEmpty()) {
        err << "quillow-cli add: " << problem << "\n";
        return 2;
    }
    // From here on this function no longer owns the item; the raw pointer is passed on to the
    // database.
    item.release()->AddToDatabase(&db);
    return SaveOrReport(db, "add", err);
}

} // namespace

int RunAdd(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const CliArgs a(args, {});
    const QString kind = a.Positional().value(0);
    if (!a.Error().isEmpty() || !QStringList{"lecture", "course", "task"}.contains(kind)) {
        err << "quillow-cli add: say lecture, course or task, then --field value pairs\n";
        return 2;
    }
    CliSchedule schedule;
    QString error;
    if (!schedule.Open(true, &error)) {
        err << "quillow-cli add: " << error << "\n";
        return 1;
    }
    const QString name = a.Value(QStringLiteral("db"));
    // The lookup result may be null in either case, so it is tested before being dereferenced
    // below.
    ScheduleDatabase *db = name.isEmpty() ? schedule.Catalogue().DefaultDatabase() : schedule.Catalogue().FindDatabase(name);
    if (!db) {
        err << "quillow-cli add: no database named \"" << name << "\"\n";
        return 1;
    }
    // The kind was checked above, so the last branch can mean nothing but a task.
    const int rc = kind == QStringLiteral("lecture") ? Add<Lecture>(*db, a, CheckLecture, err)
                   : kind == QStringLiteral("course") ? Add<Course>(*db, a, CheckCourse, err)
                                                       : Add<Task>(*db, a, CheckTask, err);
    if (rc == 0)
        out << "Added a " << kind << " to \"" << db->GetDisplayName() << "\".\n";
    return rc;
}

int RunDone(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const CliArgs a(args, {QStringLiteral("--undo")});
    const QString which = a.Positional().value(0);
    if (!a.Error().isEmpty() || which.isEmpty()) {
        err << "quillow-cli done: say which task (its number in \"list tasks\", or its subject)\n";
        return 2;
    }
    CliSchedule schedule;
    QString error;
    std::vector<ScheduleDatabase *> dbs;
    if (!schedule.Open(true, &error) || !schedule.Select(a.Values(QStringLiteral("db")), &dbs, &error)) {
        err << "quillow-cli done: " << error << "\n";
        return 1;
    }
    // A text that reads as a whole number is taken as a position, so a task whose subject is "12"
    // has to be addressed by its number.
    bool isNumber = false;
    const int number = which.toInt(&isNumber);
    // Counts on across the databases, as RunList does: with three tasks in the first database,
    // number 4 is the first task of the second. The numbers agree when both commands get the same
    // --db options.
    int n = 0;
    for (ScheduleDatabase *db : dbs) {
        for (Task *t : db->tasks) {
            ++n;
            // Subjects must match exactly, and with duplicates the first one in this order wins.
            if (isNumber ? n != number : t->subject != which)
                continue;
            // Sets the state instead of toggling it, so repeating the command changes nothing.
            t->completed = !a.Has(QStringLiteral("--undo"));
            if (const int rc = SaveOrReport(*db, "done", err))
                return rc;
            out << (t->completed ? "Ticked off: " : "Open again: ") << (t->subject.isEmpty() ? t->type : t->subject)
                << "\n";
            return 0;
        }
    }
    err << "quillow-cli done: no task " << which << "\n";
    return 1;
}
