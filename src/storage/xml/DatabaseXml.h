#pragma once
#include "platform/HResult.h"

#include <memory>

namespace pugi {
class xml_document;
}
class ScheduleDatabase;

// The whole schedule document of a database, behind ScheduleDatabase's
// LoadDocument and BuildDocument.
HRESULT LoadScheduleDocument(ScheduleDatabase &database, const pugi::xml_document &document);
std::unique_ptr<pugi::xml_document> BuildScheduleDocument(ScheduleDatabase &database, HRESULT *result);
