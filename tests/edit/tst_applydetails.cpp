// What OK of the details page stores, for the cases that decide the data.
#include "SheetFixture.h"
#include "SheetSession.h"

#include "platform/StringTable.h"

namespace {

const QTime kLeave; // an invalid time: the row is left as it is

} // namespace

class TestApplyDetails : public QObject {
    Q_OBJECT
    SheetSession session_;
    SheetFixture s_;

private slots:
    void init()
    {
        session_.Begin(MakeLocalDateTime(2024, 3, 4, 9, 0, 0));
        // lectureTimes changes ShowDuration, and the fixture lives as long as the class, so the
        // settings are put back for each test.
        s_.settings = AppSettings();
    }
    void cleanup() { session_.End(); }

    // With a duration the end is start plus duration and must stay within the day: 22:00 + 3:00 is
    // 79200 + 10800 = 90000, past 86400, and is refused, while 21:00 + 2:59 is 75600 + 10740 =
    // 86340 and is stored. A duration of zero is refused even if the user touched neither row.
    // With an end time, an end equal to the start is accepted and one minute earlier is not.
    void lectureTimes_data()
    {
        QTest::addColumn<bool>("showDuration");
        QTest::addColumn<int>("oldStart");
        QTest::addColumn<int>("oldEnd");
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QTime>("end"); // the duration or the end time
        QTest::addColumn<int>("message");
        QTest::addColumn<int>("storedStart");
        QTest::addColumn<int>("storedEnd");
        QTest::newRow("22:00 + 3:00") << true << 28800 << 36000 << QTime(22, 0) << QTime(3, 0) << 65050 << 28800 << 36000;
        QTest::newRow("21:00 + 2:59") << true << 28800 << 36000 << QTime(21, 0) << QTime(2, 59) << 0 << 75600 << 86340;
        QTest::newRow("existing zero duration") << true << 36000 << 36000 << kLeave << kLeave << 65050 << 36000 << 36000;
        QTest::newRow("ends when it starts") << false << 28800 << 36000 << QTime(10, 0) << QTime(10, 0) << 0 << 36000 << 36000;
        QTest::newRow("ends before it starts") << false << 28800 << 36000 << QTime(10, 0) << QTime(9, 59) << 65030 << 28800 << 36000;
    }
    void lectureTimes()
    {
        QFETCH(bool, showDuration);
        QFETCH(int, oldStart);
        QFETCH(int, oldEnd);
        QFETCH(QTime, start);
        QFETCH(QTime, end);
        QFETCH(int, message);
        QFETCH(int, storedStart);
        QFETCH(int, storedEnd);
        // The arguments are the databases to create, those in use, and the default one.
        QVERIFY(s_.f.Build({"A"}, "A", "A"));
        AddLecture(s_.Db("A"), QStringLiteral("Algebra"), oldStart, oldEnd);
        s_.Db("A")->Save();
        // Decides whether row 6 holds a duration or an end time, so it has to be set before the
        // sheet is opened.
        s_.settings.ShowDuration = showDuration;

        auto sheet = s_.Open(0, s_.Db("A")->lectures.front());
        // A valid change in another row. If the times are refused it must not reach the store
        // either, which the check of the location at the end shows.
        SetText(*sheet, 1, QStringLiteral("Room 7"));
        if (start.isValid())
            SetTime(*sheet, 5, start);
        if (end.isValid())
            SetTime(*sheet, 6, end);
        PressOk(*sheet);

        QCOMPARE(ShownTexts(), message ? QStringList{LoadString(message)} : QStringList());
        QCOMPARE(sheet->isVisible(), message != 0);
        if (message && start.isValid()) // the rows stay as the user left them
            QCOMPARE(SecondsOfDay(List(*sheet)->RowDateTime(5)), start.msecsSinceStartOfDay() / 1000);
        // Read from the store and not from s_.Db("A"), so the values prove what was saved.
        const auto stored = s_.Reload();
        const Lecture *lecture = stored->FindDatabase("A")->lectures.at(0);
        QCOMPARE(lecture->start, storedStart);
        QCOMPARE(lecture->end, storedEnd);
        QCOMPARE(lecture->location, message ? QString() : QStringLiteral("Room 7"));
    }

    void courseDates_data()
    {
        QTest::addColumn<int>("endOffset"); // end date minus start date, in seconds
        QTest::addColumn<int>("message");
        QTest::newRow("one second before") << -1 << 65030;
        QTest::newRow("equal") << 0 << 0;
        QTest::newRow("a day later") << 86400 << 0;
    }
    void courseDates()
    {
        QFETCH(int, endOffset);
        QFETCH(int, message);
        QVERIFY(s_.f.Build({"A"}, "A", "A"));
        auto *course = new Course(s_.Db("A"));
        course->name = QStringLiteral("Algebra");
        course->startDate = MakeLocalDateTime(2024, 2, 1, 12, 0, 0);
        // An offset of -1 gives 11:59:59 on the same day, which is still refused: the comparison
        // goes down to the second and not just to the date.
        course->endDate = course->startDate + DateTime(endOffset);
        s_.Db("A")->courses.push_back(course);
        s_.Db("A")->Save();

        auto sheet = s_.Open(1, course);
        // The dates are not touched in the sheet, so the check on OK also covers values that were
        // loaded with the item. The abbreviation shows whether the rest was stored.
        SetText(*sheet, 1, QStringLiteral("ALG"));
        PressOk(*sheet);

        QCOMPARE(ShownTexts(), message ? QStringList{LoadString(message)} : QStringList());
        const auto catalogue = s_.Reload();
        const Course *stored = catalogue->FindDatabase("A")->courses.at(0);
        QCOMPARE(stored->abbreviation, message ? QString() : QStringLiteral("ALG"));
        // The dates must come back unchanged in every row, including the refused one.
        QCOMPARE(stored->endDate - stored->startDate, DateTime(endOffset));
    }

    void courseRename_data()
    {
        QTest::addColumn<bool>("newCourse");
        QTest::addColumn<QString>("referenced"); // course of the lecture and the task
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("answer"); // MsgAnswer
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("afterwards"); // course of the lecture and the task
        const int yes = int(MsgAnswer::Yes), no = int(MsgAnswer::No);
        QTest::newRow("Yes") << false << "Algebra" << "Geometry" << yes << true << "Geometry";
        QTest::newRow("No") << false << "Algebra" << "Geometry" << no << true << "Algebra";
        // The comparison with the old name respects letter case, so this counts as a rename and
        // the references follow.
        QTest::newRow("letter case only") << false << "Algebra" << "algebra" << yes << true << "algebra";
        QTest::newRow("name unchanged") << false << "Algebra" << "Algebra" << yes << false << "Algebra";
        // The name does change, but no lecture or task uses "Algebra", so there is nothing to ask
        // about.
        QTest::newRow("no references") << false << "Other" << "Geometry" << yes << false << "Other";
        // A new course has an empty old name. Items without a course match it, and after Yes they
        // get the name of the new course.
        QTest::newRow("new course, items without a course") << true << "" << "Physics" << yes << true << "Physics";
    }
    void courseRename()
    {
        QFETCH(bool, newCourse);
        QFETCH(QString, referenced);
        QFETCH(QString, name);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(QString, afterwards);
        QVERIFY(s_.f.Build({"A", "B", "C"}, "A,B", "A"));
        Course *course = nullptr;
        if (!newCourse) {
            course = new Course(s_.Db("A"));
            course->name = QStringLiteral("Algebra");
            s_.Db("A")->courses.push_back(course);
        }
        // The references are a lecture in A, where the course is, and a task in B, so the rename
        // has to reach across databases and kinds of item.
        AddLecture(s_.Db("A"), referenced);
        auto *task = new Task(s_.Db("B"));
        task->course = referenced;
        s_.Db("B")->tasks.push_back(task);
        AddLecture(s_.Db("C"), referenced); // C is not in use: never renamed
        // All three are saved before the sheet opens; otherwise the items added in memory might be
        // missing from the store that is read back below.
        for (const char *db : {"A", "B", "C"})
            s_.Db(db)->Save();

        auto sheet = s_.Open(1, course);
        SetText(*sheet, 0, name);
        // Set before PressOk(), during which the question appears. In rows that ask nothing the
        // answer is left unused, and the reset in cleanup() discards it.
        session_.messages->Answer(MsgAnswer(answer));
        PressOk(*sheet);

        QCOMPARE(ShownTexts(), asked ? QStringList{LoadString(65038)} : QStringList());
        QVERIFY(!sheet->isVisible());
        const auto stored = s_.Reload();
        QCOMPARE(stored->FindDatabase("A")->courses.size(), size_t(1));
        // The course takes the new name after No as well: the question concerns only the lectures
        // and tasks that refer to it.
        QCOMPARE(stored->FindDatabase("A")->courses.at(0)->name, name);
        QCOMPARE(stored->FindDatabase("A")->lectures.at(0)->course, afterwards);
        QCOMPARE(stored->FindDatabase("B")->tasks.at(0)->course, afterwards);
        QCOMPARE(stored->FindDatabase("C")->lectures.at(0)->course, referenced);
    }

    // The entry chosen is an index into the databases in use, so with "A,B" 0 means A and 1 means
    // B. A moved or new lecture goes to the end of its list: a1 moved to B gives a2 in A and b1,
    // a1 in B. If the default database is not in use, as in the last row, the new lecture goes to
    // A, the one that is.
    void storeIn_data()
    {
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("defaultDb");
        QTest::addColumn<bool>("existing"); // edit a1, else a new lecture "new"
        QTest::addColumn<int>("storeIn");   // entry chosen, -1 to leave the row
        QTest::addColumn<QStringList>("inA");
        QTest::addColumn<QStringList>("inB");
        QTest::newRow("new, default second") << "A,B" << "B" << false << -1
                                             << QStringList{"a1", "a2"} << QStringList{"b1", "new"};
        QTest::newRow("new, chosen first") << "A,B" << "B" << false << 0
                                           << QStringList{"a1", "a2", "new"} << QStringList{"b1"};
        QTest::newRow("existing moved") << "A,B" << "A" << true << 1
                                        << QStringList{"a2"} << QStringList{"b1", "a1"};
        QTest::newRow("existing stays") << "A,B" << "A" << true << -1
                                        << QStringList{"a1", "a2"} << QStringList{"b1"};
        QTest::newRow("default not in use") << "A" << "B" << false << -1
                                            << QStringList{"a1", "a2", "new"} << QStringList{"b1"};
    }
    void storeIn()
    {
        QFETCH(QString, used);
        QFETCH(QString, defaultDb);
        QFETCH(bool, existing);
        QFETCH(int, storeIn);
        QFETCH(QStringList, inA);
        QFETCH(QStringList, inB);
        QVERIFY(s_.f.Build({"A", "B"}, used, defaultDb));
        Lecture *a1 = AddLecture(s_.Db("A"), QStringLiteral("a1"));
        AddLecture(s_.Db("A"), QStringLiteral("a2"));
        AddLecture(s_.Db("B"), QStringLiteral("b1"));
        s_.Db("A")->Save();
        s_.Db("B")->Save();

        auto sheet = s_.Open(0, existing ? a1 : nullptr);
        if (!existing)
            SetText(*sheet, 0, QStringLiteral("new"));
        // With -1 the row is not even selected, so the test sees the database that the sheet
        // proposes by itself.
        if (storeIn >= 0)
            SetChoice(*sheet, 7, storeIn);
        PressOk(*sheet);

        QVERIFY(!sheet->isVisible());
        const auto stored = s_.Reload();
        QCOMPARE(Courses(stored->FindDatabase("A")->lectures), inA);
        QCOMPARE(Courses(stored->FindDatabase("B")->lectures), inB);
        // The catalogue in memory must agree with the store: a moved lecture has to leave the list
        // of A here too.
        QCOMPARE(Courses(s_.Db("A")->lectures), inA);
        // For an existing lecture a1 is checked through the pointer taken before the sheet opened,
        // as moving it keeps the same object. After OK it must no longer refer to a previous
        // database.
        QVERIFY(!(existing ? a1 : s_.Db("B")->lectures.back())->previousDatabase);
    }

    void nothingCreated_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("noDatabase");
        // Each kind is tried with both reasons for creating nothing: the first row is empty though
        // the second is filled, or both are filled but there is no database to store in.
        for (int kind : {0, 1, 2}) {
            QTest::addRow("kind %d, empty first row", kind) << kind << false;
            QTest::addRow("kind %d, no database", kind) << kind << true;
        }
    }
    void nothingCreated()
    {
        QFETCH(int, kind);
        QFETCH(bool, noDatabase);
        QVERIFY(s_.f.Build({"A"}, "A", "A"));
        // Uses the same store, but BuildCatalogue() is not called, so this catalogue holds no
        // databases.
        DatabaseCatalogue empty(s_.f.store);
        // Built by hand because Open() passes the fixture's own catalogue and could not show the
        // case without a database.
        CEditSheet sheet(noDatabase ? empty : *s_.f.catalogue, s_.settings, kind, nullptr);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        if (noDatabase)
            SetText(sheet, 0, QStringLiteral("Algebra"));
        SetText(sheet, 1, QStringLiteral("filled"));
        PressOk(sheet);
        QVERIFY(!sheet.isVisible());
        // OK closes the sheet without a message and leaves it with no item; the store, read back
        // below, must have stayed empty for all three kinds.
        QVERIFY(!sheet.Details()->Item());
        QVERIFY(ShownTexts().isEmpty());
        const auto catalogue = s_.Reload();
        const ScheduleDatabase *stored = catalogue->FindDatabase("A");
        QVERIFY(stored->lectures.empty() && stored->courses.empty() && stored->tasks.empty());
    }
};

QTEST_MAIN(TestApplyDetails)
#include "tst_applydetails.moc"
