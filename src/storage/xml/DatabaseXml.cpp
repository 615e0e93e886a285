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

enum Kind { kOther, kLecture, kCourse, kTask };

Kind KindOf(const pugi::xml_node &node)
{
    if (node.type() != pugi::node_element)
        return kOther;
    const char *name = node.name();
    if (name[0] != 'l' && name[0] != 'c' && name[0] != 't')
        return kOther;
    if (std::strcmp(name, "lecture") == 0)
        return kLecture;
    if (std::strcmp(name, "course") == 0)
        return kCourse;
    if (std::strcmp(name, "task") == 0)
        return kTask;
    return kOther;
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
    // Counted first: growing the lists step by step costs more than the count
    // (each large reallocation makes the allocator sweep its freed chunks).
    std::size_t counts[4] = {};
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
        ++counts[KindOf(child)];
    lectures.reserve(lectures.size() + counts[kLecture]);
    courses.reserve(courses.size() + counts[kCourse]);
    tasks.reserve(tasks.size() + counts[kTask]);

    XmlValues::Scope scope;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        switch (KindOf(child)) {
        case kLecture: ReadOne(this, lectures, child); break;
        case kCourse: ReadOne(this, courses, child); break;
        case kTask: ReadOne(this, tasks, child); break;
        case kOther: break;
        }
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
