// Placeholder: the XML reader and writer of the items arrive with the XML format.
#include "model/Course.h"
#include "model/Lecture.h"
#include "model/Task.h"

HRESULT Course::ReadXml(const pugi::xml_node &) { return S_OK; }
HRESULT Course::WriteXml(pugi::xml_document &, pugi::xml_node &) { return E_FAIL; }
HRESULT Lecture::ReadXml(const pugi::xml_node &) { return S_OK; }
HRESULT Lecture::WriteXml(pugi::xml_document &, pugi::xml_node &) { return E_FAIL; }
HRESULT Task::ReadXml(const pugi::xml_node &) { return S_OK; }
HRESULT Task::WriteXml(pugi::xml_document &, pugi::xml_node &) { return E_FAIL; }
