/*
 * Declares the task item, whose status icon, due text and colour are worked out on each call
 * rather than stored.
 */
#pragma once
#include "model/DateTime.h"
#include "model/ScheduleItem.h"

class Task final : public ScheduleItem {
public:
    using ScheduleItem::ScheduleItem;

    void MoveToDatabase(ScheduleDatabase *target) override;
    void AddToDatabase(ScheduleDatabase *target) override;
    void Delete() override;
    HRESULT ReadXml(const pugi::xml_node &element) override;
    HRESULT WriteXml(pugi::xml_document &document, pugi::xml_node &parent) override;

    int GetStatusIcon() const;
    QString GetDueText() const;
    RowTextColor GetTextColor(bool selected) const;

    QString subject;
    QString type;
    /* Compared with course names as text, so renaming a course must update it too. */
    QString course;
    DateTime dueDate = 0;
    bool completed = false;
};
