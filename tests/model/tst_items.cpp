// Items moving between databases and the operations on a database's lists.
#include "common/TestDatabase.h"

#include <QtTest>

// Items know the database that owns them and, after a move, the one they came from. The tests
// follow both pointers along with the lists, since a save or a lookup relies on them.
class TestItems : public QObject {
    Q_OBJECT

private slots:
    void moveAndSave_data()
    {
        QTest::addColumn<int>("moves"); // 0: stay in A, 1: A to B, 2: A to B to C
        QTest::addColumn<QStringList>("saved");
        QTest::newRow("same database") << 0 << QStringList{"A"};
        // The new owner is saved before the database the item left.
        QTest::newRow("A to B") << 1 << QStringList{"B", "A"};
        // previousDatabase remembers one step, so after two moves the save covers C and B but not
        // A.
        QTest::newRow("only the last source") << 2 << QStringList{"C", "B"};
    }
    void moveAndSave()
    {
        QFETCH(int, moves);
        // The databases share this log and note their names in it when they are saved. It is
        // declared first so that it outlives them.
        QStringList log;
        TestDatabase a("A", &log), b("B", &log), c("C", &log);
        Lecture *first = a.Add<Lecture>();
        // Placed between two others, so that the checks below can see whether a move disturbs the
        // order of those that stay.
        Lecture *item = a.Add<Lecture>();
        Lecture *last = a.Add<Lecture>();
        TestDatabase *targets[] = {&a, &b, &c};
        // Moving an item to the database it is already in must not move it to the end of the list
        // or set previousDatabase.
        if (moves == 0)
            item->MoveToDatabase(&a);
        for (int i = 1; i <= moves; ++i)
            item->MoveToDatabase(targets[i]);
        ScheduleDatabase *expectedOwner = targets[moves];
        QCOMPARE(item->database, expectedOwner);
        QCOMPARE(item->previousDatabase, moves ? targets[moves - 1] : nullptr);
        if (moves) {
            QCOMPARE(a.lectures, (std::vector<Lecture *>{first, last}));
            QCOMPARE(expectedOwner->lectures, std::vector<Lecture *>{item});
            // B holds the item after one move and must have given it up again after two.
            QVERIFY(b.lectures.empty() || moves == 1);
        } else {
            QCOMPARE(a.lectures, (std::vector<Lecture *>{first, item, last}));
        }
        item->SaveDatabases();
        // Compares the log with the row's "saved" column, including the order.
        QTEST(log, "saved");
        // Saving also clears the previous database, so that a later save does not write it again.
        QCOMPARE(item->previousDatabase, nullptr);
    }

    // The list is chosen by the kind of item; the empty lecture list shows that nothing was put in
    // the wrong one.
    void eachKindUsesItsOwnList()
    {
        TestDatabase a, b;
        Course *course = a.Add<Course>();
        Task *task = a.Add<Task>();
        course->MoveToDatabase(&b);
        task->MoveToDatabase(&b);
        QVERIFY(a.courses.empty() && a.tasks.empty());
        QCOMPARE(b.courses, std::vector<Course *>{course});
        QCOMPARE(b.tasks, std::vector<Task *>{task});
        QVERIFY(b.lectures.empty());
    }

    // AddToDatabase lists an item in a second database without changing its owner, in contrast to
    // MoveToDatabase.
    void addToTemporaryThenDetach()
    {
        TestDatabase owner;
        Course *course = owner.Add<Course>();
        course->name = "Kept";
        Task *task = owner.Add<Task>();
        {
            TestDatabase temporary;
            course->AddToDatabase(&temporary);
            task->AddToDatabase(&temporary);
            // Adding to no database must leave the item as it is; the owner is checked at the end
            // of the test.
            task->AddToDatabase(nullptr);
            QCOMPARE(temporary.courses, std::vector<Course *>{course});
            QCOMPARE(course->database, &owner);
            QCOMPARE(owner.courses.size(), 1u);
            // The borrowed items must be let go before the temporary goes out of scope, because
            // they still belong to owner.
            temporary.DetachAll();
            QVERIFY(temporary.courses.empty() && temporary.tasks.empty());
        }
        // Still owned and intact: the temporary destroyed nothing.
        QCOMPARE(owner.courses, std::vector<Course *>{course});
        QCOMPARE(course->name, QStringLiteral("Kept"));
        QCOMPARE(task->database, &owner);
    }

    void deleteRemovesEveryEntry()
    {
        TestDatabase db;
        Task *keep = db.Add<Task>();
        Task *gone = db.Add<Task>();
        // Delete has to remove both entries, or the list would keep a pointer to a deleted item.
        // For the same reason gone is not used after the call.
        gone->AddToDatabase(&db); // listed twice
        gone->Delete();
        QCOMPARE(db.tasks, std::vector<Task *>{keep});
    }

    void findCourse()
    {
        TestDatabase db, other;
        Course *lower = db.Add<Course>();
        lower->name = "algebra";
        Course *first = db.Add<Course>();
        first->name = "Algebra";
        db.Add<Course>()->name = "Algebra";
        other.Add<Course>()->name = "Physics";
        Lecture *l = db.Add<Lecture>();
        l->course = "Algebra";
        // Names match by exact case and the first match in list order wins, so neither "algebra"
        // nor the second "Algebra" is returned.
        QCOMPARE(l->FindCourse(), first);
        l->course = "ALGEBRA";
        QCOMPARE(l->FindCourse(), nullptr);
        l->course = "Physics"; // only the lecture's own database is searched
        QCOMPARE(l->FindCourse(), nullptr);
    }

    void newDatabaseAndSummary()
    {
        TestDatabase db;
        QVERIFY(db.active);
        QVERIFY(db.courses.empty() && db.lectures.empty() && db.tasks.empty());
        QCOMPARE(db.GetSummaryText(), QStringLiteral("Courses: 0\nLectures: 0\nTasks: 0\n"));
        // The three counts differ and the items are added in another order than the summary lists
        // them, so a mix-up of the lists would show.
        db.Add<Course>();
        db.Add<Task>();
        db.Add<Task>();
        db.Add<Task>();
        db.Add<Lecture>();
        db.Add<Lecture>();
        QCOMPARE(db.GetSummaryText(), QStringLiteral("Courses: 1\nLectures: 2\nTasks: 3\n"));
    }

    void mergeFrom()
    {
        TestDatabase target;
        Course *existing = target.Add<Course>();
        Task *existingTask = target.Add<Task>();
        // Declared outside the block because the items outlive the database that created them.
        Course *c1, *c2;
        Task *t1;
        {
            TestDatabase source;
            c1 = source.Add<Course>();
            c1->name = "one";
            c2 = source.Add<Course>();
            c2->name = "two";
            t1 = source.Add<Task>();
            target.MergeFrom(source);
            // After the merge the source still lists the items that target now owns. It has to
            // drop them before it is destroyed.
            source.DetachAll();
        }
        // Merged items follow the existing ones and keep their own order.
        QCOMPARE(target.courses, (std::vector<Course *>{existing, c1, c2}));
        QCOMPARE(target.tasks, (std::vector<Task *>{existingTask, t1}));
        QCOMPARE(c1->database, &target);
        QCOMPARE(c2->name, QStringLiteral("two"));
        QCOMPARE(t1->database, &target);
    }

    void courseReferences()
    {
        TestDatabase a("A"), b("B"), inactive("I");
        // Inactive databases are left out of the search, the renaming and the saving, even when
        // they contain the name.
        inactive.active = false;
        a.Add<Lecture>()->course = "Old";
        // References are found in tasks as well as in lectures; A has one in a lecture and B one
        // in a task.
        b.Add<Task>()->course = "Old";
        Lecture *elsewhere = inactive.Add<Lecture>();
        elsewhere->course = "Old";
        Lecture *unrelated = a.Add<Lecture>();
        // Differs from the searched name by case alone and must not be renamed.
        unrelated->course = "old";
        const std::vector<ScheduleDatabase *> all{&a, &b, &inactive};

        QVERIFY(HasCourseReferences(all, "Old"));
        QVERIFY(!HasCourseReferences(all, "OLD"));
        // The name does occur in this database, so the result shows that being inactive is what
        // excludes it.
        QVERIFY(!HasCourseReferences({&inactive}, "Old"));

        RenameCourseReferences(all, "Old", "New");
        QCOMPARE(a.lectures[0]->course, QStringLiteral("New"));
        QCOMPARE(b.tasks[0]->course, QStringLiteral("New"));
        QCOMPARE(unrelated->course, QStringLiteral("old"));
        QCOMPARE(elsewhere->course, QStringLiteral("Old"));
        // One save for a database in which something was renamed, none for the inactive one.
        QCOMPARE(a.saves, 1);
        QCOMPARE(b.saves, 1);
        QCOMPARE(inactive.saves, 0);

        // Nothing refers to the name any more: nothing changes, nothing is saved.
        RenameCourseReferences(all, "Old", "Newer");
        QCOMPARE(a.saves, 1);
        QCOMPARE(b.saves, 1);
    }
};

QTEST_GUILESS_MAIN(TestItems)
#include "tst_items.moc"
