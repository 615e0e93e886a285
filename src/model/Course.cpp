/*
 * Passes a course's list changes to ItemLists and its XML to ItemReader and ItemWriter.
 */
#include "model/Course.h"

#include "model/ItemLists.h"
#include "storage/xml/ItemXml.h"

void Course::MoveToDatabase(ScheduleDatabase *target) { ItemLists::MoveToDatabase(this, target); }
void Course::AddToDatabase(ScheduleDatabase *target) { ItemLists::AddToDatabase(this, target); }
void Course::Delete() { ItemLists::Delete(this); }

HRESULT Course::ReadXml(const pugi::xml_node &element)
{
    ItemReader().Read(*this, element);
    return S_OK;
}

// The document is not needed, as the course is written under parent; a failed write returns
// E_FAIL.
HRESULT Course::WriteXml(pugi::xml_document &, pugi::xml_node &parent)
{
    return ItemWriter().Write(*this, parent) ? S_OK : E_FAIL;
}

