/*
 * Builds the data the reminder tests plan from. A fixture owns its databases; AddLecture and
 * AddTask fill one and return a reference, so a test can change further fields. Databases() hands
 * out plain pointers, valid while the fixture lives.
 */
#pragma once
// Databases of a few lectures and tasks, and the days of one fixed week
// (Monday 4 March 2024), for the reminder tests.
#include "common/Seams.h"
#include "common/TestDatabase.h"
#include "model/Clock.h"
#include "model/DateTime.h"

#include <memory>
#include <vector>

// Day 0 is the Monday, so At(2, 14) is Wednesday 14:00 and At(-1, 0) the start of the Sunday
// before.
inline DateTime At(int day, int hour, int minute = 0, int second = 0)
{
    return MakeLocalDateTime(2024, 3, 4 + day, hour, minute, second);
}

struct ReminderFixture {
    // Held by pointer, so references from Database() survive the vector growing.
    std::vector<std::unique_ptr<TestDatabase>> owned;

    TestDatabase &Database(const QString &key = QStringLiteral("Term"))
    {
        owned.push_back(std::make_unique<TestDatabase>(key));
        return *owned.back();
    }
    std::vector<ScheduleDatabase *> Databases() const
    {
        std::vector<ScheduleDatabase *> out;
        for (const auto &db : owned)
            out.push_back(db.get());
        return out;
    }

    static Lecture &AddLecture(TestDatabase &db, const QString &course, int weekday, int hour, int minute = 0,
                               const QString &room = {})
    {
        auto *l = db.Add<Lecture>();
        l->course = course;
        l->weekday = weekday;
        // Seconds since midnight: 10:00 gives 36000, and the end 90 minutes later 41400.
        l->start = hour * 3600 + minute * 60;
        l->end = l->start + 5400;
        l->location = room;
        return *l;
    }
    static Task &AddTask(TestDatabase &db, const QString &subject, const QString &course, DateTime due)
    {
        auto *t = db.Add<Task>();
        t->subject = subject;
        t->type = QStringLiteral("Project");
        t->course = course;
        t->dueDate = due;
        return *t;
    }
};

using Seams::FixedClock;
