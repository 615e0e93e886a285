/*
 * Connects lectures to the shared list operations and to the XML reader and writer, and looks up a
 * lecture's course by name.
 */
#include "model/Lecture.h"

#include "model/ItemLists.h"
#include "storage/xml/ItemXml.h"

void Lecture::MoveToDatabase(ScheduleDatabase *target) { ItemLists::MoveToDatabase(this, target); }
void Lecture::AddToDatabase(ScheduleDatabase *target) { ItemLists::AddToDatabase(this, target); }
// Ends with the lecture destroyed, so neither it nor a pointer to it may be used afterwards.
void Lecture::Delete() { ItemLists::Delete(this); }

HRESULT Lecture::ReadXml(const pugi::xml_node &element)
{
    ItemReader().Read(*this, element);
    return S_OK;
}

HRESULT Lecture::WriteXml(pugi::xml_document &, pugi::xml_node &parent)
{
    return ItemWriter().Write(*this, parent) ? S_OK : E_FAIL;
}

Course *Lecture::FindCourse() const
{
    if (!database)
        return nullptr;
    for (Course *c : database->courses)
        if (c->name == course)
            return c;
    return nullptr;
}
