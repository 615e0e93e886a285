/*
 * Prints databases, courses, lectures or tasks as tab-separated lines or as a JSON array. Each
 * item first becomes a JSON object through a Row overload, and both outputs are made from those
 * objects. The text output picks its columns by key, so the key names in Row and in the column
 * lists of RunList have to agree. The command opens the store for reading and changes nothing.
 */
#include "cli/CliCommand.h"
#include "cli/CliSchedule.h"
#include "cli/CliCommandsImpl.h"
#include "model/ScheduleDatabase.h"
#include "storage/DatabaseCatalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Drops the seconds and pads both parts to two digits: 29700 gives 29700 / 3600 = 8 and 495 % 60 =
// 15, so "08:15".
QString Time(int secondsOfDay)
{
    return QStringLiteral("%1:%2").arg(secondsOfDay / 3600, 2, 10, QLatin1Char('0')).arg(secondsOfDay / 60 % 60, 2, 10,
                                                                                         QLatin1Char('0'));
}

// Formats in local time, in the pattern that the editing commands read back as "yyyy-MM-dd HH:mm".
QString Date(DateTime t)
{
    const CalendarFields f = LocalFields(t);
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(f.year, 4, 10, QLatin1Char('0'))
        .arg(f.month, 2, 10, QLatin1Char('0'))
        .arg(f.day, 2, 10, QLatin1Char('0'))
        .arg(f.hour, 2, 10, QLatin1Char('0'))
        .arg(f.minute, 2, 10, QLatin1Char('0'));
}

// The dates are stored as text, so a JSON reader gets the same local times as the plain listing.
QJsonObject Row(const ScheduleDatabase &db, const Course &c)
{
    return {{"database", db.GetDisplayName()}, {"name", c.name},       {"code", c.code},
            {"abbreviation", c.abbreviation},  {"url", c.url},         {"startDate", Date(c.startDate)},
            {"endDate", Date(c.endDate)},      {"notes", c.notes}};
}

// The weekday stays a number, with 0 for Monday as in the add command.
QJsonObject Row(const ScheduleDatabase &db, const Lecture &l)
{
    return {{"database", db.GetDisplayName()}, {"course", l.course}, {"weekday", l.weekday},
            {"start", Time(l.start)},          {"end", Time(l.end)}, {"location", l.location},
            {"annotation", l.annotation},      {"color", l.colorIndex}, {"notes", l.notes}};
}

// The number is passed in because it is a position in the whole listing, not a property of the
// task.
QJsonObject Row(const ScheduleDatabase &db, const Task &t, int number)
{
    return {{"number", number},  {"database", db.GetDisplayName()}, {"type", t.type},
            {"subject", t.subject}, {"course", t.course},           {"due", Date(t.dueDate)},
            {"completed", t.completed}, {"notes", t.notes}};
}

// Makes one text line from the wanted keys, in their order. A key that the row lacks gives an
// empty cell, since an undefined value converts to an empty string.
QString Line(const QJsonObject &row, const QStringList &keys)
{
    QStringList cells;
    for (const QString &k : keys) {
        const QJsonValue v = row[k];
        // The one boolean with words of its own; others become "yes" or "no". JSON numbers are
        // doubles, and those in the rows are whole, so they are printed as integers.
        if (v.isBool() && k == QStringLiteral("completed"))
            cells << (v.toBool() ? QStringLiteral("done") : QStringLiteral("open"));
        else
            cells << (v.isBool() ? (v.toBool() ? QStringLiteral("yes") : QStringLiteral("no"))
                  : v.isDouble() ? QString::number(v.toInt())
                                 : v.toString());
    }
    return cells.join(QLatin1Char('\t'));
}

} // namespace

int RunList(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const CliArgs a(args, {QStringLiteral("--json")});
    const QString what = a.Positional().value(0);
    // The code below refers to these by index, so a new kind belongs at the end.
    static const QStringList kinds = {QStringLiteral("databases"), QStringLiteral("courses"),
                                      QStringLiteral("lectures"), QStringLiteral("tasks")};
    if (!a.Error().isEmpty() || !kinds.contains(what)) {
        err << "quillow-cli list: say databases, courses, lectures or tasks\n";
        return 2;
    }
    CliSchedule schedule;
    QString error;
    std::vector<ScheduleDatabase *> dbs;
    // The selection is made even when databases are listed, so an unknown --db name is an error
    // there too.
    if (!schedule.Open(false, &error) || !schedule.Select(a.Values(QStringLiteral("db")), &dbs, &error)) {
        err << "quillow-cli list: " << error << "\n";
        return 1;
    }
    QJsonArray rows;
    QStringList keys;
    // This listing takes the whole catalogue and not the selection, so databases that are not in
    // use appear as well, marked by inUse.
    if (what == kinds[0]) {
        keys = {QStringLiteral("name"), QStringLiteral("storage"), QStringLiteral("default"), QStringLiteral("inUse")};
        for (ScheduleDatabase *db : schedule.Catalogue().Databases())
            rows.append(QJsonObject{{"name", db->GetDisplayName()},
                                    {"storage", db->GetStoreKindName()},
                                    {"default", db == schedule.Catalogue().DefaultDatabase()},
                                    {"inUse", db->active}});
    } else {
        // Not reset for each database: after three tasks in the first, the second begins with 4.
        // RunDone counts the same way, so a change here must be made there too.
        int number = 0;
        for (ScheduleDatabase *db : dbs) {
            if (what == kinds[1])
                for (const Course *c : db->courses)
                    rows.append(Row(*db, *c));
            if (what == kinds[2])
                for (const Lecture *l : db->lectures)
                    rows.append(Row(*db, *l));
            if (what == kinds[3])
                for (const Task *t : db->tasks)
                    rows.append(Row(*db, *t, ++number));
        }
        // These columns shape the text output alone; JSON carries all fields of a row, notes
        // included.
        keys = what == kinds[1]   ? QStringList{"database", "name", "code", "startDate", "endDate"}
               : what == kinds[2] ? QStringList{"database", "course", "weekday", "start", "end", "location"}
                                  : QStringList{"number", "database", "type", "subject", "course", "due", "completed"};
    }
    if (a.Has(QStringLiteral("--json"))) {
        out << QJsonDocument(rows).toJson(QJsonDocument::Indented);
        return 0;
    }
    for (const QJsonValue &row : rows)
        out << Line(row.toObject(), keys) << "\n";
    return 0;
}
