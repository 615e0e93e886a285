// iCalendar export read back by an independent parser, and import of what was exported.
#include "common/TestDatabase.h"
#include "ical/IcsExport.h"
#include "ical/IcsImport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>

namespace {

// Seconds are fixed at zero. The result depends on the process time zone, so this must be called
// after initTestCase has set TZ: 08:15 on 7 September 2026 in Berlin is 06:15 UTC.
DateTime Local(int y, int mo, int d, int h = 0, int mi = 0)
{
    return MakeLocalDateTime(y, mo, d, h, mi, 0);
}

// Lectures on several weekdays, a course with dates and one without, tasks
// done and not done, texts that iCalendar must escape.
void FillFixture(TestDatabase &db)
{
    // Lectures and tasks refer to a course by its name as plain text. Copying c->name below is
    // what gives two of the lectures the term from 1 September to 18 December.
    auto *c = db.Add<Course>();
    c->name = QStringLiteral("Linear Algebra");
    c->code = QStringLiteral("TDA123");
    c->abbreviation = QStringLiteral("LinAlg");
    c->url = QStringLiteral("https://uni.example/la");
    c->startDate = Local(2026, 9, 1);
    c->endDate = Local(2026, 12, 18);
    c->notes = QStringLiteral("Grading: 50% exam; 50% labs");

    auto *l = db.Add<Lecture>();
    l->course = c->name;
    l->location = QStringLiteral("HC1, Hall; B");
    l->annotation = QStringLiteral("bring notes");
    l->notes = QStringLiteral("line1\nline2 äöü");
    l->weekday = Monday;
    l->colorIndex = 3;
    // Lecture times are seconds since midnight: 8 * 3600 + 15 * 60 is 29700, or 08:15.
    l->start = 8 * 3600 + 15 * 60;
    l->end = 10 * 3600;

    l = db.Add<Lecture>();
    l->course = c->name;
    l->location = QStringLiteral("EL41");
    l->weekday = Friday;
    l->start = 10 * 3600;
    l->end = 12 * 3600;

    l = db.Add<Lecture>();
    // No Course called Physics is added, so this lecture has no term dates. The export test relies
    // on it being the single one counted in lecturesWithoutTerm.
    l->course = QStringLiteral("Physics");
    l->location = QStringLiteral("Kårhuset");
    l->weekday = Wednesday;
    l->colorIndex = 5;
    l->start = 13 * 3600;
    l->end = 15 * 3600 + 45 * 60;

    // The subject stays unset, so the export has to build the summary from type and course, "Exam:
    // Physics". The second task has a subject and is exported under that alone.
    auto *t = db.Add<Task>();
    t->type = QStringLiteral("Exam");
    t->course = QStringLiteral("Physics");
    t->dueDate = Local(2026, 12, 20, 9, 0);

    t = db.Add<Task>();
    t->type = QStringLiteral("Assignment");
    t->subject = QStringLiteral("Sheet 3, part; b");
    t->course = c->name;
    t->dueDate = Local(2026, 11, 2, 23, 59);
    t->completed = true;
}

// Writes the bytes to a temporary file, has a Python script parse them and returns the JSON object
// the script prints. A file that cannot be written, or output that is not a JSON object, gives an
// empty object, whose missing fields then fail the caller's comparisons. The directory and the
// file in it are removed on return.
QJsonObject ReadWithPython(const QByteArray &ics)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.ics"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(ics) != ics.size())
        return {};
    // Closing flushes the buffered bytes, so the interpreter started next finds the whole file.
    f.close();
    QProcess p;
    // Debian's interpreter, which has the distribution's icalendar module.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                            : QStringLiteral("python3");
    p.start(python, {QStringLiteral(QUILLOW_ICS_CHECK), path});
    p.waitForFinished(30000);
    // A failing script is reported here but does not fail the test by itself; its message helps to
    // explain a comparison that fails later.
    if (p.exitCode() != 0)
        qWarning() << p.readAllStandardError();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The summary alone does not identify an event, since both LinAlg lectures share it, so the
// weekday tells them apart. It counts from Monday as 0, which makes Friday 4. Without a match the
// result is an empty object.
QJsonObject EventWithSummary(const QJsonObject &cal, const QString &summary, int weekday)
{
    for (const QJsonValue &v : cal[QStringLiteral("events")].toArray()) {
        const QJsonObject e = v.toObject();
        if (e[QStringLiteral("summary")].toString() == summary &&
            e[QStringLiteral("start")].toObject()[QStringLiteral("weekday")].toInt() == weekday)
            return e;
    }
    return {};
}

QStringList Uids(const QJsonObject &cal)
{
    QStringList uids;
    for (const char *kind : {"events", "todos"})
        for (const QJsonValue &v : cal[QString::fromLatin1(kind)].toArray())
            uids << v.toObject()[QStringLiteral("uid")].toString();
    return uids;
}

// The copy holds as many items as the original, each with the fields of the
// original's item at its place.
template <class T, class Fields>
void SameItems(const std::vector<T *> &original, const std::vector<T *> &copy, Fields fields)
{
    // The size check has to come first: on a mismatch it leaves the function, so the loop cannot
    // index past the end of copy. A failed QCOMPARE returns from this helper, not from the test
    // that called it.
    QCOMPARE(copy.size(), original.size());
    for (size_t i = 0; i < original.size(); ++i)
        QCOMPARE(fields(*copy[i]), fields(*original[i]));
}

} // namespace

class TestIcal : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The expected times below hold for Berlin. The C library takes up the changed variable
        // through tzset, which has to happen before the first conversion.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    // Reading the export with a separate parser can show mistakes that exporter and importer
    // share, which the import test further down cannot.
    void exportReadsBackInAnotherParser()
    {
        TestDatabase db(QStringLiteral("Term"));
        FillFixture(db);
        // A fixed time instead of the clock's, because the lecture without a term is counted from
        // it. 5 October 2026 is a Monday.
        const DateTime now = Local(2026, 10, 5, 12, 0);
        IcsExportResult r;
        QString error;
        QVERIFY2(ExportIcs({&db}, now, &r, &error), qPrintable(error));
        QCOMPARE(r.timeZone, QStringLiteral("Europe/Berlin"));
        QCOMPARE(r.lecturesWithoutTerm, 1);
        QVERIFY(ExportSummary(r).contains(QStringLiteral("16 weeks")));

        const QJsonObject cal = ReadWithPython(r.text);
        QCOMPARE(cal[QStringLiteral("timezones")].toArray().size(), 1);
        // One event for each of the three lectures; the weeks are in the repeat rule, not in
        // events of their own.
        QCOMPARE(cal[QStringLiteral("events")].toArray().size(), 3);

        // The abbreviation names the course's lectures; the first one falls on
        // the first Monday of the term, the rule ends with the term's last day.
        QJsonObject mon = EventWithSummary(cal, QStringLiteral("LinAlg"), 0);
        QCOMPARE(mon[QStringLiteral("start")].toObject()[QStringLiteral("local")].toString(),
                 QStringLiteral("2026-09-07 08:15:00"));
        QCOMPARE(mon[QStringLiteral("start")].toObject()[QStringLiteral("tzid")].toString(),
                 QStringLiteral("Europe/Berlin"));
        QCOMPARE(mon[QStringLiteral("end")].toObject()[QStringLiteral("local")].toString(),
                 QStringLiteral("2026-09-07 10:00:00"));
        QCOMPARE(mon[QStringLiteral("freq")].toString(), QStringLiteral("WEEKLY"));
        // The limit is the end of the last day: 23:59:59 in Berlin's winter time is 22:59:59 UTC.
        // 18 December is a Friday, so a limit at the start of that day would lose the last Friday
        // lecture.
        QCOMPARE(mon[QStringLiteral("until")].toString(), QStringLiteral("2026-12-18 22:59:59 UTC"));
        QCOMPARE(mon[QStringLiteral("location")].toString(), QStringLiteral("HC1, Hall; B"));
        // The description holds the annotation, a blank line and then the notes, whose own line
        // break must survive the escaping.
        QCOMPARE(mon[QStringLiteral("description")].toString(), QStringLiteral("bring notes\n\nline1\nline2 äöü"));

        // The term begins on a Tuesday, so its first Friday, the 4th, comes before its first
        // Monday, the 7th. A series starts on its own first weekday, not in the first full week.
        QJsonObject fri = EventWithSummary(cal, QStringLiteral("LinAlg"), 4);
        QCOMPARE(fri[QStringLiteral("start")].toObject()[QStringLiteral("local")].toString(),
                 QStringLiteral("2026-09-04 10:00:00"));

        // No course: the next 16 weeks from today.
        QJsonObject wed = EventWithSummary(cal, QStringLiteral("Physics"), 2);
        QCOMPARE(wed[QStringLiteral("start")].toObject()[QStringLiteral("local")].toString(),
                 QStringLiteral("2026-10-07 13:00:00"));
        QCOMPARE(wed[QStringLiteral("end")].toObject()[QStringLiteral("local")].toString(),
                 QStringLiteral("2026-10-07 15:45:00"));
        // With 5 October as day one, 16 weeks or 112 days end on 24 January 2027, again at
        // 23:59:59 local time.
        QCOMPARE(wed[QStringLiteral("until")].toString(), QStringLiteral("2027-01-24 22:59:59 UTC"));
        QCOMPARE(wed[QStringLiteral("location")].toString(), QStringLiteral("Kårhuset"));

        const QJsonArray todos = cal[QStringLiteral("todos")].toArray();
        QCOMPARE(todos.size(), 2);
        QCOMPARE(todos[0].toObject()[QStringLiteral("summary")].toString(), QStringLiteral("Exam: Physics"));
        QCOMPARE(todos[0].toObject()[QStringLiteral("due")].toObject()[QStringLiteral("local")].toString(),
                 QStringLiteral("2026-12-20 09:00:00"));
        QCOMPARE(todos[0].toObject()[QStringLiteral("status")].toString(), QStringLiteral("NEEDS-ACTION"));
        QCOMPARE(todos[1].toObject()[QStringLiteral("summary")].toString(), QStringLiteral("Sheet 3, part; b"));
        QCOMPARE(todos[1].toObject()[QStringLiteral("status")].toString(), QStringLiteral("COMPLETED"));

        // A second export names every item the same way.
        IcsExportResult again;
        // The later time of export must not reach the identifiers. A calendar program matches
        // items by UID, so a changed one would turn an update into a duplicate.
        QVERIFY(ExportIcs({&db}, now + 3600, &again, &error));
        const QStringList uids = Uids(cal);
        QCOMPARE(uids.size(), 5);
        QCOMPARE(Uids(ReadWithPython(again.text)), uids);
        // A set drops duplicates, so equal sizes mean that no two items share a UID.
        QCOMPARE(QSet<QString>(uids.begin(), uids.end()).size(), uids.size());
    }

    void importOfAnExportGivesTheSameItems()
    {
        TestDatabase original(QStringLiteral("Term"));
        FillFixture(original);
        IcsExportResult r;
        QString error;
        QVERIFY(ExportIcs({&original}, Local(2026, 10, 5, 12, 0), &r, &error));

        TestDatabase copy(QStringLiteral("Copy"));
        IcsImportReport report;
        QVERIFY2(ImportIcs(r.text, copy, &report, &error), qPrintable(error));
        QCOMPARE(report.lectures, 3);
        // The Physics lecture must come back without a course, although a series from another
        // program brings one, as the next test shows.
        QCOMPARE(report.courses, 1);
        QCOMPARE(report.tasks, 2);
        QCOMPARE(report.unsupportedRules + report.droppedExceptions + report.otherEvents, 0);

        // Putting the fields into one list lets a single QCOMPARE cover the item. A field added to
        // Course is not checked until it is named here, and the same goes for the two lists below.
        SameItems(original.courses, copy.courses, [](const Course &c) -> QVariantList {
            return {c.name, c.code, c.abbreviation, c.url, c.startDate, c.endDate, c.notes};
        });
        SameItems(original.lectures, copy.lectures, [](const Lecture &l) -> QVariantList {
            return {l.course, l.location, l.annotation, l.notes, l.weekday, l.colorIndex, l.start, l.end};
        });
        // The exam went out as "Exam: Physics" and must come back as type and course with no
        // subject. The assignment's summary names neither type nor course, so these have to travel
        // elsewhere in the calendar.
        SameItems(original.tasks, copy.tasks, [](const Task &t) -> QVariantList {
            return {t.subject, t.type, t.course, t.dueDate, t.completed, t.notes};
        });
    }

    void importReportsWhatItCannotHold()
    {
        const QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
                               "BEGIN:VEVENT\r\nUID:a\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Seminar\r\n"
                               "DTSTART:20260907T090000\r\nDTEND:20260907T100000\r\n"
                               "RRULE:FREQ=WEEKLY;BYDAY=MO,TH;UNTIL=20261218T225959Z\r\n"
                               "EXDATE:20261005T090000\r\nEND:VEVENT\r\n"
                               "BEGIN:VEVENT\r\nUID:b\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Colloquium\r\n"
                               "DTSTART:20260901T160000\r\nRRULE:FREQ=MONTHLY;BYDAY=1TU\r\nEND:VEVENT\r\n"
                               "BEGIN:VEVENT\r\nUID:c\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Final exam Chemistry\r\n"
                               "DTSTART:20261215T100000\r\nEND:VEVENT\r\n"
                               "BEGIN:VEVENT\r\nUID:d\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Party\r\n"
                               "DTSTART:20261216T200000\r\nEND:VEVENT\r\n"
                               "END:VCALENDAR\r\n";
        TestDatabase db(QStringLiteral("In"));
        IcsImportReport report;
        QString error;
        QVERIFY(ImportIcs(ics, db, &report, &error));
        // BYDAY=MO,TH gives a lecture for Monday and one for Thursday. The monthly series gives
        // none and is counted as unsupported instead.
        QCOMPARE(report.lectures, 2);
        QCOMPARE(report.unsupportedRules, 1);
        // The one EXDATE counts once, although its series becomes two lectures.
        QCOMPARE(report.droppedExceptions, 1);
        QCOMPARE(report.otherEvents, 1);
        // "Final exam Chemistry" becomes a task of type Exam, due when the event starts. "Party"
        // has no repeat rule either, but is merely counted in otherEvents.
        QCOMPARE(report.tasks, 1);
        QCOMPARE(db.lectures[0]->weekday, int(Monday));
        QCOMPARE(db.lectures[1]->weekday, int(Thursday));
        QCOMPARE(db.lectures[1]->start, 9 * 3600);
        QCOMPARE(db.lectures[1]->end, 10 * 3600);
        // The series brings its course, with the series' dates.
        QCOMPARE(db.courses.size(), size_t(1));
        QCOMPARE(db.courses[0]->name, QStringLiteral("Seminar"));
        QCOMPARE(db.courses[0]->startDate, Local(2026, 9, 7));
        // UNTIL is 22:59:59 UTC, still 18 December in Berlin, and the course keeps the day as
        // local midnight.
        QCOMPARE(db.courses[0]->endDate, Local(2026, 12, 18));
        QCOMPARE(db.tasks[0]->type, QStringLiteral("Exam"));
        QCOMPARE(db.tasks[0]->dueDate, Local(2026, 12, 15, 10, 0));
        const QString summary = ImportSummary(report);
        QVERIFY(summary.contains(QStringLiteral("1 events repeat other than weekly")));

        QVERIFY(!ImportIcs("not a calendar", db, &report, &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestIcal)
#include "tst_ical.moc"
