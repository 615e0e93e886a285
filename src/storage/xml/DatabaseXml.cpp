// The whole schedule document of a database: built from and loaded into its lists.
#include "storage/xml/DatabaseXml.h"

#include "model/ScheduleDatabase.h"
#include "platform/MessageBox.h"
#include "res/StringIds.h"
#include "storage/xml/ItemXml.h"

#include <cstring>
#include <pugixml.hpp>

namespace {

template <class T>
bool WriteAll(ItemWriter &writer, const std::vector<T *> &items, pugi::xml_node &root)
{
    for (const T *item : items)
        if (!writer.Write(*item, root))
            return false;
    return true;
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

template <class T>
void ReadOne(ItemReader &reader, ScheduleDatabase *owner, std::vector<T *> &list, const pugi::xml_node &element)
{
    auto item = std::make_unique<T>(owner);
    reader.Read(*item, element);
    list.push_back(item.release());
}

} // namespace

HRESULT LoadScheduleDocument(ScheduleDatabase &db, const pugi::xml_document &document)
{
    const pugi::xml_node root = document.document_element();
    if (!root || std::strcmp(root.name(), "schedule") != 0)
        return S_OK;
    // Counted first: growing the lists step by step costs more than the count
    // (each large reallocation makes the allocator sweep its freed chunks).
    std::size_t counts[4] = {};
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
        ++counts[KindOf(child)];
    db.lectures.reserve(db.lectures.size() + counts[kLecture]);
    db.courses.reserve(db.courses.size() + counts[kCourse]);
    db.tasks.reserve(db.tasks.size() + counts[kTask]);

    ItemReader reader;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        switch (KindOf(child)) {
        case kLecture: ReadOne(reader, &db, db.lectures, child); break;
        case kCourse: ReadOne(reader, &db, db.courses, child); break;
        case kTask: ReadOne(reader, &db, db.tasks, child); break;
        case kOther: break;
        }
    }
    return S_OK;
}

std::unique_ptr<pugi::xml_document> BuildScheduleDocument(ScheduleDatabase &db, HRESULT *result)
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

    ItemWriter writer;
    if (!WriteAll(writer, db.lectures, root) || !WriteAll(writer, db.courses, root)
        || !WriteAll(writer, db.tasks, root)) {
        ShowMessage(IDS_ERR_SAVE, MsgIcon::Stop);
        hr = E_FAIL;
        return nullptr;
    }
    hr = S_OK;
    return document;
}
