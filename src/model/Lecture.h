#pragma once
#include "model/DateTime.h"
#include "model/ScheduleItem.h"

class Course;

class Lecture final : public ScheduleItem {
public:
    using ScheduleItem::ScheduleItem;

    void MoveToDatabase(ScheduleDatabase *target) override;
    void AddToDatabase(ScheduleDatabase *target) override;
    void Delete() override;
    HRESULT ReadXml(const pugi::xml_node &element) override;
    HRESULT WriteXml(pugi::xml_document &document, pugi::xml_node &parent) override;

    // The first course of the lecture's own database named exactly `course`.
    Course *FindCourse() const;

    // The next moment, at or after now, at which the lecture starts.
    DateTime GetNextStart() const;

    QString course;
    QString location;
    QString annotation;
    int weekday = 0;    // 0 = Monday ... 6 = Sunday
    int colorIndex = 0; // 0..7
    int start = 0;      // seconds after midnight
    int end = 0;        // start..86399
};
