// Which reminders fall due when, their texts, and the scheduler that gives
// each one once.
#include "ReminderFixture.h"

#include "model/Course.h"
#include "platform/SettingsTable.h"
#include "reminders/ReminderPlan.h"
#include "reminders/ReminderScheduler.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

class TestReminderPlan : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row, so settings written by one do not reach the next.
    void init()
    {
        QSettings(QStringLiteral("Morvane"), QStringLiteral("Quillow")).clear();
    }

    void lectures_data();
    void lectures();
    void tasks();
    void itemsAreFoundAgainAfterAReload();
    void eachReminderIsGivenOnce();
    void noFloodAfterAClockJump();
    void timerWaitsForTheNext();
    void refreshReadsTheSettings();
};

void TestReminderPlan::lectures_data()
{
    QTest::addColumn<int>("weekday");
    QTest::addColumn<int>("minutesBefore");
    QTest::addColumn<QString>("room");
    QTest::addColumn<bool>("twelveHour");
    QTest::addColumn<bool>("onlyCurrent");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("body"); // empty: no reminder in the window

    // The clock is Monday 09:50 and the lecture starts at 10:00; the window
    // is the five minutes up to now.
    QTest::newRow("ten minutes before") << 0 << 10 << "Room 101" << true << false << true
                                        << "Lecture at 10:00 AM in Room 101";
    QTest::newRow("no room") << 0 << 10 << "" << true << false << true << "Lecture at 10:00 AM";
    QTest::newRow("24-hour clock") << 0 << 10 << "B2" << false << false << true << "Lecture at 10:00 in B2";
    // Due at 09:55, which is still ahead of the clock.
    QTest::newRow("too early for 5 minutes") << 0 << 5 << "" << true << false << true << "";
    // Due at 09:47, between 09:45 and 09:50, so a check that comes late still finds it.
    QTest::newRow("13 minutes, within the last five") << 0 << 13 << "" << true << false << true
                                                      << "Lecture at 10:00 AM";
    QTest::newRow("0 minutes: off") << 0 << 0 << "" << true << false << true << "";
    // Weekday 1 is Tuesday, so the reminder falls a day after the window.
    QTest::newRow("another weekday") << 1 << 10 << "" << true << false << true << "";
    QTest::newRow("database not in use") << 0 << 10 << "" << true << false << false << "";
    // The course ended on Sunday. This row and the next differ only in onlyCurrent, which alone
    // decides whether its lectures still count.
    QTest::newRow("course over, all shown") << 0 << 10 << "" << true << false << true << "Lecture at 10:00 AM";
    QTest::newRow("course over, current only") << 0 << 10 << "" << true << true << true << "";
}

void TestReminderPlan::lectures()
{
    QFETCH(int, weekday);
    QFETCH(int, minutesBefore);
    QFETCH(QString, room);
    QFETCH(bool, twelveHour);
    QFETCH(bool, onlyCurrent);
    QFETCH(bool, active);
    QFETCH(QString, body);

    ReminderFixture f;
    TestDatabase &db = f.Database();
    db.active = active;
    ReminderFixture::AddLecture(db, QStringLiteral("Algebra"), weekday, 10, 0, room);
    auto *course = db.Add<Course>();
    // The lecture names its course by text, so this has to equal the name given to AddLecture for
    // the end date to matter.
    course->name = QStringLiteral("Algebra");
    course->startDate = At(-120, 0);
    course->endDate = At(-1, 0); // ended yesterday

    const DateTime now = At(0, 9, 50);
    const ReminderOptions options{minutesBefore, 8, twelveHour, onlyCurrent};
    // The window runs from 09:45 to 09:50, 300 seconds.
    const std::vector<Reminder> plan = PlanReminders(f.Databases(), now - 300, now, options);
    if (body.isEmpty()) {
        QCOMPARE(plan.size(), size_t(0));
        return;
    }
    // QCOMPARE leaves the function when it fails, so plan[0] is not read from an empty plan.
    QCOMPARE(plan.size(), size_t(1));
    QCOMPARE(plan[0].kind, ReminderKind::Lecture);
    QCOMPARE(plan[0].summary, QStringLiteral("Algebra"));
    QCOMPARE(plan[0].body, body);
    QCOMPARE(plan[0].event, At(0, 10));
    // For 13 minutes this is 10:00 less 780 seconds, 09:47.
    QCOMPARE(plan[0].due, At(0, 10) - DateTime(minutesBefore * 60));
}

void TestReminderPlan::tasks()
{
    ReminderFixture f;
    TestDatabase &db = f.Database();
    ReminderFixture::AddTask(db, QStringLiteral("Essay"), QStringLiteral("History"), At(2, 14));
    ReminderFixture::AddTask(db, QString(), QString(), At(3, 7, 30)); // no subject: its type
    // A completed task gives no reminder, so this one is absent from the list below.
    ReminderFixture::AddTask(db, QStringLiteral("Done"), QString(), At(2, 14)).completed = true;
    ReminderFixture::AddLecture(db, QString(), 4, 9); // no course: a plain title

    // The whole week from Monday 00:00 to Sunday 23:00, with the default options: ten minutes for
    // lectures.
    const std::vector<Reminder> plan = PlanReminders(f.Databases(), At(0, 0), At(6, 23), ReminderOptions{});
    // Two open tasks with two mornings each and one lecture make five.
    QCOMPARE(plan.size(), size_t(5));
    // In order of due time. Both tasks have a reminder on Wednesday at 8:00: the essay's second,
    // and the first of the task due on Thursday; the one whose deadline is nearer stands first.
    const struct {
        ReminderKind kind;
        DateTime due;
        const char *summary;
        const char *body;
    } expected[] = {
        {ReminderKind::Task, At(1, 8), "Task due tomorrow at 2:00 PM", "Essay (History)"},
        {ReminderKind::Task, At(2, 8), "Task due today at 2:00 PM", "Essay (History)"},
        {ReminderKind::Task, At(2, 8), "Task due tomorrow at 7:30 AM", "Project"},
        {ReminderKind::Task, At(3, 8), "Task due today at 7:30 AM", "Project"},
        {ReminderKind::Lecture, At(4, 8, 50), "Lecture", "Lecture at 9:00 AM"},
    };
    for (size_t i = 0; i < plan.size(); ++i) {
        QCOMPARE(plan[i].kind, expected[i].kind);
        QCOMPARE(plan[i].due, expected[i].due);
        QCOMPARE(plan[i].summary, QString::fromLatin1(expected[i].summary));
        QCOMPARE(plan[i].body, QString::fromLatin1(expected[i].body));
    }
    // The two mornings of one task are two reminders.
    QVERIFY(plan[0].OnceKey() != plan[1].OnceKey());
}

void TestReminderPlan::itemsAreFoundAgainAfterAReload()
{
    ReminderFixture before;
    Lecture &lecture = ReminderFixture::AddLecture(before.Database(), QStringLiteral("Algebra"), 0, 10);
    Task &task = ReminderFixture::AddTask(before.Database(QStringLiteral("Other")), QStringLiteral("Essay"), {}, At(2, 9));

    ReminderFixture after; // the same items, read again
    // Put ahead of Algebra at the same hour, so neither the position in the list nor the start
    // time can be what finds the lecture.
    ReminderFixture::AddLecture(after.Database(), QStringLiteral("Statistics"), 0, 10);
    Lecture &again = ReminderFixture::AddLecture(*after.owned[0], QStringLiteral("Algebra"), 0, 10);
    Task &taskAgain = ReminderFixture::AddTask(after.Database(QStringLiteral("Other")), QStringLiteral("Essay"), {},
                                               At(2, 9));
    QCOMPARE(FindReminderItem(after.Databases(), ReminderKind::Lecture, ReminderIdentity(lecture)),
             static_cast<ScheduleItem *>(&again));
    QCOMPARE(FindReminderItem(after.Databases(), ReminderKind::Task, ReminderIdentity(task)),
             static_cast<ScheduleItem *>(&taskAgain));
    // A task is not found as a lecture, nor in a database not in use.
    QVERIFY(!FindReminderItem(after.Databases(), ReminderKind::Lecture, ReminderIdentity(task)));
    after.owned[1]->active = false;
    QVERIFY(!FindReminderItem(after.Databases(), ReminderKind::Task, ReminderIdentity(task)));
    // The same lecture in another database is another item.
    ReminderFixture elsewhere;
    // Course, weekday and hour are equal; only the database key differs, so the key is part of the
    // identity.
    ReminderFixture::AddLecture(elsewhere.Database(QStringLiteral("Spare")), QStringLiteral("Algebra"), 0, 10);
    QVERIFY(!FindReminderItem(elsewhere.Databases(), ReminderKind::Lecture, ReminderIdentity(lecture)));
}

void TestReminderPlan::eachReminderIsGivenOnce()
{
    // On the heap so that it can be replaced below; the scheduler's lambda captures the pointer
    // variable, and so reads the new fixture at its next check.
    auto f = std::make_unique<ReminderFixture>();
    ReminderFixture::AddLecture(f->Database(), QStringLiteral("Algebra"), 0, 10);
    ReminderScheduler scheduler([&f] { return f->Databases(); });
    QSignalSpy given(&scheduler, &ReminderScheduler::reminderDue);
    // Stands in for the clock until the end of the test; it has to be there before the first
    // Check.
    FixedClock clock(At(0, 9, 50));

    // The default ten minutes make the 10:00 lecture due at exactly 09:50.
    scheduler.Check();
    QCOMPARE(given.size(), 1);
    scheduler.Check();
    QCOMPARE(given.size(), 1);
    // The catalogue rebuilt: new objects, the same lecture.
    f = std::make_unique<ReminderFixture>();
    ReminderFixture::AddLecture(f->Database(), QStringLiteral("Algebra"), 0, 10);
    scheduler.Check();
    QCOMPARE(given.size(), 1);
    // A longer lead time puts the reminder earlier, still within the last
    // minutes: the same lecture is not reminded of again.
    ReminderOptions options = scheduler.Options();
    // The due time moves from 09:50 to 09:48, inside the window again, so what marks a lecture as
    // reminded of cannot be its due time.
    options.lectureMinutes = 12;
    scheduler.SetOptions(options);
    scheduler.Check();
    QCOMPARE(given.size(), 1);
    // Next week's lecture is another one.
    clock.Set(At(7, 9, 48));
    // 09:48 with the lead of twelve minutes is the very moment next Monday's reminder is due.
    scheduler.Check();
    QCOMPARE(given.size(), 2);
    QCOMPARE(given.last().at(0).value<Reminder>().event, At(7, 10));
}

void TestReminderPlan::noFloodAfterAClockJump()
{
    ReminderFixture f;
    TestDatabase &db = f.Database();
    for (int hour : {10, 11, 12})
        ReminderFixture::AddLecture(db, QStringLiteral("L%1").arg(hour), 0, hour);
    // Due today at 18:00, so its reminder of this morning is at 8:00.
    ReminderFixture::AddTask(db, QStringLiteral("Essay"), {}, At(0, 18));
    ReminderScheduler scheduler([&f] { return f.Databases(); });
    QSignalSpy given(&scheduler, &ReminderScheduler::reminderDue);
    FixedClock clock(At(0, 7, 0));
    scheduler.Check();
    QCOMPARE(given.size(), 0);
    // Resumed at 11:53: the 8:00 task and the 10:00 and 11:00 lectures are
    // past; only the reminder of 11:50 is recent enough.
    clock.Set(At(0, 11, 53));
    // The window begins at 11:48, so 11:50 is inside, while 8:00, 9:50 and 10:50 are not.
    scheduler.Check();
    QCOMPARE(given.size(), 1);
    QCOMPARE(given[0].at(0).value<Reminder>().summary, QStringLiteral("L12"));
    // A reminder exactly at the edge of the five minutes still comes.
    ReminderScheduler late([&f] { return f.Databases(); });
    // A new scheduler, since the first has already given L12.
    QSignalSpy lateGiven(&late, &ReminderScheduler::reminderDue);
    clock.Set(At(0, 11, 55));
    // The window begins at 11:50 and includes its first second.
    late.Check();
    QCOMPARE(lateGiven.size(), 1);
    clock.Set(At(0, 11, 55, 1));
    ReminderScheduler later([&f] { return f.Databases(); });
    QSignalSpy laterGiven(&later, &ReminderScheduler::reminderDue);
    // One second later the window begins at 11:50:01, and the same reminder is too old.
    later.Check();
    QCOMPARE(laterGiven.size(), 0);
}

void TestReminderPlan::timerWaitsForTheNext()
{
    ReminderFixture f;
    ReminderFixture::AddLecture(f.Database(), QStringLiteral("Algebra"), 0, 10);
    ReminderScheduler scheduler([&f] { return f.Databases(); });
    FixedClock clock(At(0, 9, 49, 30));
    scheduler.Check();
    QCOMPARE(scheduler.NextDue(), std::optional<DateTime>(At(0, 9, 50)));
    QVERIFY(scheduler.Timer().isActive());
    QVERIFY(scheduler.Timer().isSingleShot());
    // Thirty seconds to 09:50 and half a second more, so that the timer fires after the due moment
    // rather than just before it.
    QCOMPARE(scheduler.Timer().interval(), 30500);
    // Far off: the timer still wakes within a minute.
    clock.Set(At(0, 6, 0));
    scheduler.Check();
    QCOMPARE(scheduler.NextDue(), std::optional<DateTime>(At(0, 9, 50)));
    // The reminder is 3 hours 50 minutes away, so the cap applies instead.
    QCOMPARE(scheduler.Timer().interval(), ReminderScheduler::kMaxWaitMs);
    // Nothing to remind of.
    ReminderScheduler empty([] { return std::vector<ScheduleDatabase *>(); });
    empty.Check();
    QVERIFY(!empty.NextDue());
    // Even an empty plan leaves the timer running, so the scheduler does not go to sleep for good.
    QVERIFY(empty.Timer().isActive());
}

void TestReminderPlan::refreshReadsTheSettings()
{
    ReminderScheduler scheduler([] { return std::vector<ScheduleDatabase *>(); });
    scheduler.Refresh();
    // Nothing is stored after init, so these are the defaults.
    QCOMPARE(scheduler.Options().lectureMinutes, 10);
    QVERIFY(scheduler.Options().twelveHourClock);
    WriteSetting(Setting::ReminderMinutes, 0);
    // Reads the other way round from its name: 1 turns the twelve-hour clock off.
    WriteSetting(Setting::AmPm, 1);
    scheduler.Refresh();
    QCOMPARE(scheduler.Options().lectureMinutes, 0);
    QVERIFY(!scheduler.Options().twelveHourClock);
    // One past the 1440 minutes of a day; it is not cut down to 1440 but replaced by 10.
    WriteSetting(Setting::ReminderMinutes, 1441); // out of range: the default
    scheduler.Refresh();
    QCOMPARE(scheduler.Options().lectureMinutes, 10);
}

// Timers and signals need an application object, but nothing here needs a display.
QTEST_GUILESS_MAIN(TestReminderPlan)
#include "tst_reminder_plan.moc"
