/*
 * Forwards a task's list operations to ItemLists and its XML to the item reader and writer,
 * turning a failed write into E_FAIL.
 */
#include "model/Task.h"

#include "model/ItemLists.h"
#include "storage/xml/ItemXml.h"

void Task::MoveToDatabase(ScheduleDatabase *target) { ItemLists::MoveToDatabase(this, target); }
void Task::AddToDatabase(ScheduleDatabase *target) { ItemLists::AddToDatabase(this, target); }
// The task no longer exists once this returns.
void Task::Delete() { ItemLists::Delete(this); }

HRESULT Task::ReadXml(const pugi::xml_node &element)
{
    ItemReader().Read(*this, element);
    return S_OK;
}

HRESULT Task::WriteXml(pugi::xml_document &, pugi::xml_node &parent)
{
    return ItemWriter().Write(*this, parent) ? S_OK : E_FAIL;
}

