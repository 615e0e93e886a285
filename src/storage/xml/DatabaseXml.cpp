// Placeholder: LoadDocument and BuildDocument arrive with the XML format.
#include "model/ScheduleDatabase.h"

#include <pugixml.hpp>

HRESULT ScheduleDatabase::LoadDocument(const pugi::xml_document &) { return S_OK; }
std::unique_ptr<pugi::xml_document> ScheduleDatabase::BuildDocument(HRESULT *result)
{
    if (result) *result = E_FAIL;
    return nullptr;
}
