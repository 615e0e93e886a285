// The whole schedule document of a database: built from and loaded into its lists.
#include "storage/xml/DatabaseXml.h"

#include "model/Course.h"
#include "model/Lecture.h"
#include "model/ScheduleDatabase.h"
#include "model/Task.h"
#include "platform/MessageBox.h"
#include "res/StringIds.h"
#include "storage/ParallelLoad.h"
#include "storage/xml/ItemXml.h"
#include "storage/xml/ScheduleElements.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>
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

using enum ScheduleElements::Kind;
using ScheduleElements::Kind;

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

// A large document's items are built on a few threads, each reading a run
// of consecutive elements into the places that the lists reserve for them,
// so that the order is the document's. Below the threshold the threads
// would cost more than they save; the cap keeps a catalogue that loads its
// files in parallel from multiplying its threads much.
constexpr std::size_t kItemsPerRun = 4096;

struct Slot {
    pugi::xml_node element;
    Kind kind;
    std::size_t index; // in the list of its kind
};

void ReadRun(ScheduleDatabase &db, const std::vector<Slot> &places, std::size_t begin, std::size_t end)
{
    ItemReader reader;
    for (std::size_t i = begin; i < end; ++i) {
        const Slot &slot = places[i];
        switch (slot.kind) {
        case kLecture: reader.Read(*(db.lectures[slot.index] = new Lecture(&db)), slot.element); break;
        case kCourse: reader.Read(*(db.courses[slot.index] = new Course(&db)), slot.element); break;
        case kTask: reader.Read(*(db.tasks[slot.index] = new Task(&db)), slot.element); break;
        case kOther: break;
        }
    }
}

// Lists the items of a run that failed part way leave empty.
template <class T> void DropEmpty(std::vector<T *> &list)
{
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}


} // namespace

HRESULT LoadScheduleDocument(ScheduleDatabase &db, const pugi::xml_document &document)
{
    const pugi::xml_node root = document.document_element();
    if (!root || std::strcmp(root.name(), "schedule") != 0)
        return S_OK;
    // Counted first: growing the lists step by step costs more than the count
    // (each large reallocation makes the allocator sweep its freed chunks).
    std::vector<Slot> places;
    std::size_t next[4] = {0, db.lectures.size(), db.courses.size(), db.tasks.size()};
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        const Kind kind = KindOf(child);
        if (kind != kOther)
            places.push_back({child, kind, next[kind]++});
    }
    db.lectures.resize(next[kLecture], nullptr);
    db.courses.resize(next[kCourse], nullptr);
    db.tasks.resize(next[kTask], nullptr);

    const std::size_t runs = (places.size() + kItemsPerRun - 1) / kItemsPerRun;
    std::vector<std::exception_ptr> failures(runs);
    const auto readRun = [&](std::size_t run) {
        try {
            ReadRun(db, places, run * kItemsPerRun, std::min(places.size(), (run + 1) * kItemsPerRun));
        } catch (...) {
            failures[run] = std::current_exception();
        }
    };
    if (runs <= 1) {
        for (std::size_t run = 0; run < runs; ++run)
            readRun(run);
    } else {
        ParallelFor(runs, readRun, std::min<unsigned>(ScheduleElements::LoadThreads(), unsigned(runs)));
    }
    for (const std::exception_ptr &failure : failures) {
        if (failure) {
            DropEmpty(db.lectures);
            DropEmpty(db.courses);
            DropEmpty(db.tasks);
            std::rethrow_exception(failure);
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
