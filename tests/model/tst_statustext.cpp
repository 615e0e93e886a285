/*
 * Checks the status text, icon and text colour that tasks and courses report for a given moment.
 * Each test sets a fixed clock, fills one or two in-memory databases through AddLecture and
 * AddTask, and then compares what the task or course answers. A course gets the list of databases
 * to look through and matches tasks and lectures by course name across them. Its icon, colour and
 * alert are read after GetStatusText, the one call that receives that list.
 */
#include "common/Seams.h"
#include "model/Clock.h"
#include "model/ScheduleDatabase.h"
#include "storage/MemoryDatabase.h"

#include <QtTest>
#include <ctime>
#include <memory>

namespace {

// The text holds year, month, day and then the time, separated by commas; the tests leave out
// trailing parts, as in "2024,6,12,10" for 10:00.
DateTime At(const char *text)
{
    return ParseDateTime(QString::fromLatin1(text));
}

// Weekdays count from Monday as 0 to Sunday as 6, and start is in seconds after midnight: 3 and
// 36000 mean Thursday 10:00. The database and the caller then hold the same pointer.
Lecture *AddLecture(ScheduleDatabase &db, const QString &course, int weekday, int start)
{
    auto *l = new Lecture(&db);
    l->course = course;
    l->weekday = weekday;
    l->start = start;
    l->end = start + 3600;
    db.lectures.push_back(l);
    return l;
}

Task *AddTask(ScheduleDatabase &db, const QString &course, DateTime due, const QString &subject,
              const QString &type = QStringLiteral("Exam"), bool completed = false)
{
    auto *t = new Task(&db);
    t->course = course;
    t->dueDate = due;
    t->subject = subject;
    t->type = type;
    t->completed = completed;
    db.tasks.push_back(t);
    return t;
}

// Builds the date by the system locale, since a fixed expected text would fit just one machine's
// settings.
QString ShortDate(DateTime t)
{
    const CalendarFields f = LocalFields(t);
    return QLocale::system().toString(QDate(f.year, f.month, f.day), QLocale::ShortFormat);
}

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

} // namespace

class TestStatusText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A zone with daylight saving: 2024-03-31 has 23 hours, 2024-10-27 has 25.
        qputenv("TZ", "Europe/Berlin");
        // The C library takes over the changed TZ here; local times parsed before this call could
        // use the machine's own zone.
        tzset();
    }

    void taskIconAndColour_data()
    {
        QTest::addColumn<qint64>("dueIn");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("colour");
        QTest::addColumn<int>("selectedColour");
        const int red = int(RowTextColor::Red), text = int(RowTextColor::WindowText),
                  high = int(RowTextColor::HighlightText);
        QTest::newRow("due exactly now") << qint64(0) << false << 155 << text << high;
        // The limit for due soon is two days, 2 * 86400 = 172800 s: one second less gives icon
        // 155, the full two days 154.
        QTest::newRow("due in 172799 s") << qint64(172799) << false << 155 << text << high;
        QTest::newRow("due in 172800 s") << qint64(172800) << false << 154 << text << high;
        // Overdue red stays on a selected row, where the other states change to the highlight text
        // colour.
        QTest::newRow("overdue by 1 s") << qint64(-1) << false << 157 << red << red;
        QTest::newRow("completed, overdue") << qint64(-100000) << true << 156 << text << high;
        QTest::newRow("completed, due soon") << qint64(60) << true << 156 << text << high;
    }
    void taskIconAndColour()
    {
        QFETCH(qint64, dueIn);
        QFETCH(bool, completed);
        const DateTime now = At("2024,6,12,15,0,0");
        const Seams::FixedClock clock(now);
        MemoryDatabase db;
        Task *t = AddTask(db, "C", DateTime(now + dueIn), "s", "Exam", completed);
        QTEST(t->GetStatusIcon(), "icon");
        QTEST(int(t->GetTextColor(false)), "colour");
        QTEST(int(t->GetTextColor(true)), "selectedColour");
    }

    void dueText_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("expected"); // "date" for the short date form
        QTest::newRow("23:59 yesterday") << "2024,6,12,15" << "2024,6,11,23,59" << "Due yesterday";
        // The start of yesterday falls outside the yesterday range, while the starts of today and
        // tomorrow belong to their own day.
        QTest::newRow("00:00 yesterday") << "2024,6,12,15" << "2024,6,11,0,0" << "date";
        QTest::newRow("00:00 today") << "2024,6,12,15" << "2024,6,12,0,0" << "Due today";
        QTest::newRow("later today") << "2024,6,12,15" << "2024,6,12,23,59,59" << "Due today";
        QTest::newRow("00:00 tomorrow") << "2024,6,12,15" << "2024,6,13,0,0" << "Due tomorrow";
        QTest::newRow("23:59 tomorrow") << "2024,6,12,15" << "2024,6,13,23,59" << "Due tomorrow";
        QTest::newRow("00:00 day after tomorrow") << "2024,6,12,15" << "2024,6,14,0,0" << "date";
        QTest::newRow("last year") << "2024,6,12,15" << "2023,6,12,15" << "date";
        // On a 25-hour day 23:30 is still today; after a 23-hour day the
        // previous midnight is less than 86400 s back and still takes the date form.
        QTest::newRow("25-hour day, 23:30") << "2024,10,27,10" << "2024,10,27,23,30" << "Due today";
        QTest::newRow("after 23-hour day, 00:00 yesterday") << "2024,4,1,9" << "2024,3,31,0,0" << "date";
        QTest::newRow("after 23-hour day, 00:30 yesterday") << "2024,4,1,9" << "2024,3,31,0,30" << "Due yesterday";
    }
    void dueText()
    {
        QFETCH(QString, now);
        QFETCH(QString, due);
        QFETCH(QString, expected);
        const Seams::FixedClock clock(ParseDateTime(now));
        MemoryDatabase db;
        Task *t = AddTask(db, "C", ParseDateTime(due), "s");
        if (expected == "date")
            expected = "Due " + ShortDate(t->dueDate);
        QCOMPARE(t->GetDueText(), expected);
    }

    void nextLecture_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QList<int>>("lectures"); // weekday, start pairs
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("nextStart");
        QTest::newRow("Sunday 09:00, Sunday lecture at 10:00")
            << "2024,6,16,9" << QList<int>{6, 36000} << "Next lecture at 10:00" << "2024,6,16,10,0,0";
        // Today's start has passed, so the lecture moves a full week to 23 June, and the day is
        // named although it is the same weekday.
        QTest::newRow("Sunday 11:00, Sunday lecture at 10:00")
            << "2024,6,16,11" << QList<int>{6, 36000} << "Next lecture Sunday at 10:00" << "2024,6,23,10,0,0";
        QTest::newRow("starting exactly now counts today")
            << "2024,6,17,12" << QList<int>{0, 43200} << "Next lecture at 12:00" << "2024,6,17,12,0,0";
        QTest::newRow("Monday: passed Monday and a Tuesday lecture")
            << "2024,6,17,12" << QList<int>{0, 28800, 1, 34200} << "Next lecture tomorrow at 09:30"
            << "2024,6,18,9,30,0";
        // 31 March loses an hour: midnight plus 36000 s would be 11:00 on the wall clock, so the
        // start has to follow the calendar.
        QTest::newRow("across the spring change, tomorrow")
            << "2024,3,30,9" << QList<int>{6, 36000} << "Next lecture tomorrow at 10:00" << "2024,3,31,10,0,0";
        QTest::newRow("across the spring change, Monday")
            << "2024,3,30,9" << QList<int>{0, 36000} << "Next lecture Monday at 10:00" << "2024,4,1,10,0,0";
        // Midnight of 26 October plus five times 86400 s would land at 23:00 on 30 October, and
        // the start at 07:30 instead of 08:30.
        QTest::newRow("across the autumn change, Thursday")
            << "2024,10,26,20" << QList<int>{3, 30600} << "Next lecture Thursday at 08:30" << "2024,10,31,8,30,0";
    }
    void nextLecture()
    {
        QFETCH(QString, now);
        QFETCH(QList<int>, lectures);
        const Seams::FixedClock clock(ParseDateTime(now));
        MemoryDatabase db;
        auto *course = new Course(&db);
        course->name = "Physics";
        db.courses.push_back(course);
        DateTime earliest = 0xFFFFFFFF;
        // Takes two numbers at a time, adds the lecture and keeps the smallest next start, which
        // must be the one the course text speaks of.
        for (int i = 0; i + 1 < lectures.size(); i += 2)
            earliest = std::min(earliest, AddLecture(db, "Physics", lectures[i], lectures[i + 1])->GetNextStart());
        // Tuesday 00:00 would be nearer than the expected lecture in several rows, such as Monday
        // 12:00, so a match that ignored case would change the text.
        AddLecture(db, "physics", 1, 0); // letter case differs: another course
        const std::vector<ScheduleDatabase *> all{&db};
        QTEST(course->GetStatusText(all, kEnglish), "expected");
        QCOMPARE(course->GetStatusIcon(), 158);
        QCOMPARE(course->GetTextColor(false), RowTextColor::WindowText);
        QTEST(FormatDateTime(earliest), "nextStart");
    }

    void dueSoonTaskAlertsCourse()
    {
        const Seams::FixedClock clock(At("2024,6,12,15,0,0"));
        MemoryDatabase a, b;
        auto *course = new Course(&a);
        course->name = "Maths";
        a.courses.push_back(course);
        // Would read as tomorrow at 10:00, but a task due soon goes before the lecture.
        AddLecture(a, "Maths", 3, 36000);
        AddTask(a, "Maths", At("2024,6,12,10"), "Overdue one");  // overdue: no alert
        AddTask(a, "Maths", At("2024,6,13,18"), "Later");
        // The course lives in a, yet tasks of b count by the same course name; with an empty
        // subject the type is shown.
        AddTask(b, "Maths", At("2024,6,13,9"), "", "Lab");       // earliest, no subject
        AddTask(b, "Maths", At("2024,6,13,9"), "Same time, met later");
        AddTask(b, "Maths", At("2024,6,13,8"), "Done", "Exam", true);
        const std::vector<ScheduleDatabase *> all{&a, &b};
        QCOMPARE(course->GetStatusText(all, kEnglish), QStringLiteral("Due tomorrow: Lab"));
        QVERIFY(course->alert);
        QCOMPARE(course->GetStatusIcon(), 150);
        QCOMPARE(course->GetTextColor(false), RowTextColor::Red);
        QCOMPARE(course->GetTextColor(true), RowTextColor::Red);

        // With b out of use, the nearest due-soon task of a is shown.
        b.active = false;
        QCOMPARE(course->GetStatusText(all, kEnglish), QStringLiteral("Due tomorrow: Later"));
    }

    void overdueTaskDoesNotAlert()
    {
        const Seams::FixedClock clock(At("2024,6,12,15,0,0")); // Wednesday
        MemoryDatabase db;
        auto *course = new Course(&db);
        course->name = "Maths";
        db.courses.push_back(course);
        // One hour overdue: the course goes on to the next lecture, without alert or red, though
        // the task itself would be red.
        AddTask(db, "Maths", At("2024,6,12,14"), "Overdue");
        AddLecture(db, "Maths", 4, 50400);
        const std::vector<ScheduleDatabase *> all{&db};
        QCOMPARE(course->GetStatusText(all, kEnglish), QStringLiteral("Next lecture Friday at 14:00"));
        QVERIFY(!course->alert);
        QCOMPARE(course->GetTextColor(true), RowTextColor::HighlightText);
    }

    void inactiveDatabasesNeverCount()
    {
        const Seams::FixedClock clock(At("2024,6,12,15,0,0"));
        MemoryDatabase own, other;
        auto *course = new Course(&own);
        course->name = "Maths";
        own.courses.push_back(course);
        AddTask(other, "Maths", At("2024,6,13,9"), "Soon");
        AddLecture(other, "Maths", 3, 36000);
        // With its database switched off, neither the task nor the lecture is seen, and the course
        // is left with empty text and icon 0.
        other.active = false;
        const std::vector<ScheduleDatabase *> all{&own, &other};
        QCOMPARE(course->GetStatusText(all, kEnglish), QString());
        QCOMPARE(course->GetStatusIcon(), 0);
        QVERIFY(!course->alert);
    }

    void dayNamesFromTheGivenLocale()
    {
        const Seams::FixedClock clock(At("2024,6,12,15,0,0")); // Wednesday
        MemoryDatabase db;
        auto *course = new Course(&db);
        course->name = "Maths";
        db.courses.push_back(course);
        AddLecture(db, "Maths", 4, 50400);
        const std::vector<ScheduleDatabase *> all{&db};
        // Just the weekday follows the locale passed in; the sentence around it stays as in the
        // other tests. Friday is two days ahead, so the day is named rather than called tomorrow.
        const QString text = course->GetStatusText(all, QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(text, QStringLiteral("Next lecture Freitag at 14:00"));
    }
};

QTEST_GUILESS_MAIN(TestStatusText)
#include "tst_statustext.moc"
