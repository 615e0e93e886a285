#include "model/ScheduleItem.h"

#include "model/ItemLists.h"

void ScheduleItem::SaveDatabases()
{
    if (database)
        database->Save();
    if (previousDatabase)
        previousDatabase->Save();
    previousDatabase = nullptr;
}

void Course::MoveToDatabase(ScheduleDatabase *target) { ItemLists::MoveToDatabase(this, target); }
void Course::AddToDatabase(ScheduleDatabase *target) { ItemLists::AddToDatabase(this, target); }
void Course::Delete() { ItemLists::Delete(this); }

void Lecture::MoveToDatabase(ScheduleDatabase *target) { ItemLists::MoveToDatabase(this, target); }
void Lecture::AddToDatabase(ScheduleDatabase *target) { ItemLists::AddToDatabase(this, target); }
void Lecture::Delete() { ItemLists::Delete(this); }

void Task::MoveToDatabase(ScheduleDatabase *target) { ItemLists::MoveToDatabase(this, target); }
void Task::AddToDatabase(ScheduleDatabase *target) { ItemLists::AddToDatabase(this, target); }
void Task::Delete() { ItemLists::Delete(this); }

Course *Lecture::FindCourse() const
{
    if (!database)
        return nullptr;
    for (Course *c : database->courses)
        if (c->name == course)
            return c;
    return nullptr;
}
