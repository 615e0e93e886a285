#pragma once
#include "model/ScheduleDatabase.h"

#include <memory>

// A database kept only in memory, for filling the timetable in tests.
class TestDatabase : public ScheduleDatabase {
public:
    HRESULT Load() override { return S_OK; }
    HRESULT Save() override { return S_OK; }
    HRESULT DeleteStore() override { return S_OK; }
    QString GetStoreKindName() const override { return QStringLiteral("test"); }

    Lecture *AddLecture(int weekday, int startHour, int endHour, const QString &course = QString(), int colour = 0)
    {
        return AddLectureAt(weekday, startHour * 3600, endHour * 3600, course, colour);
    }
    Lecture *AddLectureAt(int weekday, int start, int end, const QString &course = QString(), int colour = 0)
    {
        auto *l = new Lecture(this);
        l->weekday = weekday;
        l->start = start;
        l->end = end;
        l->course = course;
        l->colorIndex = colour;
        lectures.push_back(l);
        return l;
    }
    Course *AddCourse(const QString &name, const QString &abbreviation = QString())
    {
        auto *c = new Course(this);
        c->name = name;
        c->abbreviation = abbreviation;
        courses.push_back(c);
        return c;
    }
};

inline int Hours(int h, int m = 0) { return h * 3600 + m * 60; }
