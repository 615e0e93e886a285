#pragma once
#include "model/Course.h"
#include "model/Lecture.h"
#include "model/ScheduleDatabase.h"

#include <QStringList>

// A database without a store: Save only counts, and appends the key to an
// optional shared log so that tests can check the order of saves.
class TestDatabase final : public ScheduleDatabase {
public:
    explicit TestDatabase(const QString &name = {}, QStringList *log = nullptr) : log_(log) { key = name; }

    HRESULT Load() override { return S_OK; }
    HRESULT Save() override
    {
        ++saves;
        if (log_)
            log_->append(key);
        return saveResult;
    }
    HRESULT DeleteStore() override { return S_OK; }
    QString GetStoreKindName() const override { return QStringLiteral("Test"); }

    // A new item owned by this database, at the end of its list.
    template <class T> T *Add()
    {
        T *item = new T(this);
        item->AddToDatabase(this);
        return item;
    }

    // A lecture on weekday (0 = Monday) from startHour to endHour.
    Lecture *AddLecture(int weekday, int startHour, int endHour, const QString &course = QString(), int colour = 0)
    {
        return AddLectureAt(weekday, startHour * 3600, endHour * 3600, course, colour);
    }
    // The same with start and end in seconds after midnight.
    Lecture *AddLectureAt(int weekday, int start, int end, const QString &course = QString(), int colour = 0)
    {
        auto *l = Add<Lecture>();
        l->weekday = weekday;
        l->start = start;
        l->end = end;
        l->course = course;
        l->colorIndex = colour;
        return l;
    }
    Course *AddCourse(const QString &name, const QString &abbreviation = QString())
    {
        auto *c = Add<Course>();
        c->name = name;
        c->abbreviation = abbreviation;
        return c;
    }

    int saves = 0;
    HRESULT saveResult = S_OK;

private:
    QStringList *log_;
};
