// The whole schedule document of a database: built from and loaded into its lists.
#include "model/ScheduleDatabase.h"
#include "platform/MessageBox.h"
#include "res/StringIds.h"
#include "storage/xml/XmlValues.h"

#include <cstring>
#include <pugixml.hpp>

namespace {

template <class T>
HRESULT WriteAll(const std::vector<T *> &items, pugi::xml_document &document, pugi::xml_node &root)
{
    for (T *item : items) {
        const HRESULT hr = item->WriteXml(document, root);
        if (Failed(hr))
            return hr;
    }
    return S_OK;
}

template <class T> void ReadOne(ScheduleDatabase *owner, std::vector<T *> &list, const pugi::xml_node &element)
{
    auto item = std::make_unique<T>(owner);
    item->ReadXml(element);
    list.push_back(item.release());
}

} // namespace

HRESULT ScheduleDatabase::LoadDocument(const pugi::xml_document &document)
{
    const pugi::xml_node root = document.document_element();
    if (!root || std::strcmp(root.name(), "schedule") != 0)
        return S_OK;
    XmlValues::Scope scope;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const char *name = child.name();
        if (std::strcmp(name, "lecture") == 0)
            ReadOne(this, lectures, child);
        else if (std::strcmp(name, "course") == 0)
            ReadOne(this, courses, child);
        else if (std::strcmp(name, "task") == 0)
            ReadOne(this, tasks, child);
    }
    return S_OK;
}

std::unique_ptr<pugi::xml_document> ScheduleDatabase::BuildDocument(HRESULT *result)
{
    HRESULT ignored = S_OK;
    HRESULT &hr = result ? *result : ignored;
    auto document = std::make_unique<pugi::xml_document>();
    pugi::xml_node declaration = document->append_child(pugi::node_declaration);
    pugi::xml_node root;
    if (declaration) {
        declaration.append_attribute("version").set_value("1.0");
        declaration.append_attribute("encoding").set_value("UTF-16");
        root = document->append_child("schedule");
    }
    if (!root) {
        hr = E_FAIL;
        return nullptr;
    }
    root.append_attribute("generator").set_value("Quillow");

    XmlValues::Scope scope;
    hr = WriteAll(lectures, *document, root);
    if (Succeeded(hr))
        hr = WriteAll(courses, *document, root);
    if (Succeeded(hr))
        hr = WriteAll(tasks, *document, root);
    if (Failed(hr)) {
        ShowMessage(IDS_ERR_SAVE, MsgIcon::Stop);
        return nullptr;
    }
    hr = S_OK;
    return document;
}
