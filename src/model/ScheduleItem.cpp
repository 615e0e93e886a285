/*
 * Saves both ends of a move, then forgets the database left.
 */
#include "model/ScheduleItem.h"

#include "model/ScheduleDatabase.h"

void ScheduleItem::SaveDatabases()
{
    if (database)
        database->Save();
    if (previousDatabase)
        previousDatabase->Save();
    previousDatabase = nullptr;
}
