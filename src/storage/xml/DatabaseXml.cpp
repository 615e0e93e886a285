// The whole schedule document of a database: built from and loaded into its lists.
#include "storage/xml/DatabaseXml.h"

#include "model/Course.h"
#include "model/Lecture.h"
#include "model/ScheduleDatabase.h"
#include "model/Task.h"
#include "platform/MessageBox.h"
#include "res/StringIds.h"
#include "storage/ParallelLoad.h"
#include "storage/StoredDatabase.h"
#include "storage/xml/ItemXml.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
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

// A large document's items are built on a few threads, each reading a run
// of consecutive elements into the places that the lists reserve for them,
// so that the order is the document's. Below the threshold the threads
// would cost more than they save; the cap keeps a catalogue that loads its
// files in parallel from multiplying its threads much.
constexpr std::size_t kItemsPerRun = 4096;
constexpr unsigned kMaxRunThreads = 4;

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


// Parts of a large document: runs of root children, each parsed as a
// fragment of its own and read into items while the main thread checks the
// text that follows it. Reading a part needs nothing outside it: pugixml
// reads an element from its own text only, and the items come from the
// root's child elements alone.
constexpr std::size_t kChildrenPerPart = 1024;
// Below this the threads would cost more than they save.
constexpr std::size_t kThreadedBytes = std::size_t(1) << 20;

struct PartItems {
    std::vector<Lecture *> lectures;
    std::vector<Course *> courses;
    std::vector<Task *> tasks;
    bool failed = false; // pugixml refused the part
    std::exception_ptr exception;
};

template <class T> void Append(std::vector<T *> &to, std::vector<T *> &from)
{
    to.insert(to.end(), from.begin(), from.end());
    from.clear();
}

template <class T> void DeleteAll(std::vector<T *> &items)
{
    for (T *item : items)
        delete item;
    items.clear();
}

template <class T> void ReadInto(ScheduleDatabase &db, ItemReader &reader, const pugi::xml_node &element,
                                 std::vector<T *> &list)
{
    auto item = std::make_unique<T>(&db);
    reader.Read(*item, element);
    list.push_back(item.get());
    item.release();
}

class PartLoader final : public WellFormed::Observer {
public:
    PartLoader(ScheduleDatabase &db, char *text, std::size_t size, std::size_t childrenPerPart)
        : db_(db), text_(text), childrenPerPart_(childrenPerPart ? childrenPerPart : kChildrenPerPart),
          threaded_(size >= kThreadedBytes)
    {
        // Every part has at least one child of four bytes or more ("<a/>"):
        // the places never move while the workers read them.
        const std::size_t capacity = size / (4 * childrenPerPart_) + 3;
        starts_.reserve(capacity);
        parts_.reserve(capacity);
    }
    ~PartLoader()
    {
        Finish();
        for (PartItems &part : parts_) {
            DeleteAll(part.lectures);
            DeleteAll(part.courses);
            DeleteAll(part.tasks);
        }
    }

    void DocumentType() override { chunked_ = false; }

    void RootChild(const char *start, std::string_view rootName) override
    {
        if (children_++ == 0)
            chunked_ = chunked_ && rootName == "schedule"; // another program's XML is refused anyway
        if (!chunked_ || (children_ - 1) % childrenPerPart_ != 0)
            return;
        starts_.push_back(text_ + (start - text_));
        if (starts_.size() >= 2)
            Publish();
    }

    void RootEnd(const char *start) override
    {
        if (!chunked_ || starts_.empty())
            return;
        rootEnd_ = start;
        starts_.push_back(text_ + (start - text_));
        Publish();
    }

    // After a passed check: whether the document was read in parts.
    bool Chunked() const { return chunked_ && rootEnd_; }
    const char *FirstChild() const { return starts_.front(); }
    const char *RootEndTag() const { return rootEnd_; }

    // Stops handing out parts; with abandon, those not yet read are skipped.
    void Finish(bool abandon = false)
    {
        if (abandon)
            abandon_.store(true, std::memory_order_relaxed);
        state_.fetch_or(kDone, std::memory_order_release);
        state_.notify_all();
        if (workers_) {
            ReadParts();
            workers_->Wait();
            workers_.reset();
        }
    }

    // Reads the parts left on this thread, then waits for the workers: the
    // items in the lists in document order, or false when pugixml refused a part.
    bool Complete()
    {
        Finish();
        ReadParts();
        std::size_t counts[3] = {db_.lectures.size(), db_.courses.size(), db_.tasks.size()};
        if (failure_)
            std::rethrow_exception(failure_);
        for (const PartItems &part : parts_) {
            if (part.exception)
                std::rethrow_exception(part.exception);
            if (part.failed)
                return false;
            counts[0] += part.lectures.size();
            counts[1] += part.courses.size();
            counts[2] += part.tasks.size();
        }
        db_.lectures.reserve(counts[0]);
        db_.courses.reserve(counts[1]);
        db_.tasks.reserve(counts[2]);
        for (PartItems &part : parts_) {
            Append(db_.lectures, part.lectures);
            Append(db_.courses, part.courses);
            Append(db_.tasks, part.tasks);
        }
        return true;
    }

private:
    static constexpr std::size_t kDone = std::size_t(1) << (sizeof(std::size_t) * 8 - 1);

    void Publish()
    {
        parts_.emplace_back();
        state_.store(parts_.size(), std::memory_order_release);
        state_.notify_all();
        if (threaded_ && !workers_)
            workers_.emplace(kMaxRunThreads - 1, [this](std::size_t) { ReadParts(); }, kMaxRunThreads);
    }

    // Takes the next part as soon as it is published, until no more come.
    void ReadParts()
    {
        ItemReader reader(true);
        for (;;) {
            const std::size_t part = next_.fetch_add(1, std::memory_order_relaxed);
            std::size_t state = state_.load(std::memory_order_acquire);
            while ((state & ~kDone) <= part && !(state & kDone)) {
                state_.wait(state, std::memory_order_acquire);
                state = state_.load(std::memory_order_acquire);
            }
            if ((state & ~kDone) <= part || abandon_.load(std::memory_order_relaxed))
                break;
            try {
                ReadPart(reader, part);
            } catch (...) {
                parts_[part].exception = std::current_exception();
            }
        }
        try {
            reader.FinishDates();
        } catch (...) {
            std::lock_guard<std::mutex> lock(failureLock_);
            failure_ = std::current_exception();
        }
    }

    void ReadPart(ItemReader &reader, std::size_t index)
    {
        PartItems &part = parts_[index];
        char *begin = starts_[index];
        const auto length = static_cast<std::size_t>(starts_[index + 1] - begin);
        pugi::xml_document fragment;
        if (!fragment.load_buffer_inplace(begin, length, pugi::parse_default | pugi::parse_fragment,
                                          pugi::encoding_utf8)) {
            part.failed = true;
            return;
        }
        for (pugi::xml_node child = fragment.first_child(); child; child = child.next_sibling()) {
            switch (KindOf(child)) {
            case kLecture: ReadInto(db_, reader, child, part.lectures); break;
            case kCourse: ReadInto(db_, reader, child, part.courses); break;
            case kTask: ReadInto(db_, reader, child, part.tasks); break;
            case kOther: break;
            }
        }
    }

    ScheduleDatabase &db_;
    char *text_;
    const std::size_t childrenPerPart_;
    const bool threaded_;
    bool chunked_ = true;
    std::size_t children_ = 0;
    const char *rootEnd_ = nullptr;
    // Part i is the text from starts_[i] to starts_[i + 1].
    std::vector<char *> starts_;
    std::vector<PartItems> parts_;
    // Parts published, with kDone once no more come.
    std::atomic<std::size_t> state_{0};
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> abandon_{false};
    std::mutex failureLock_;
    std::exception_ptr failure_; // of a reader's last dates
    std::optional<BackgroundFor> workers_;
};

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
        ParallelFor(runs, readRun, std::min<unsigned>(kMaxRunThreads, unsigned(runs)));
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

TextLoad LoadScheduleText(ScheduleDatabase &db, char *utf8, std::size_t size, WellFormed::Declared declared,
                          std::size_t childrenPerPart)
{
    PartLoader parts(db, utf8, size, childrenPerPart);
    if (!WellFormed::Check(std::string_view(utf8, size), declared, &parts)) {
        parts.Finish(true);
        return TextLoad::NotWellFormed;
    }
    if (!parts.Chunked()) {
        parts.Finish();
        pugi::xml_document document;
        if (!document.load_buffer_inplace(utf8, size, pugi::parse_default, pugi::encoding_utf8))
            return TextLoad::NotWellFormed;
        if (!IsScheduleDocument(document))
            return TextLoad::NotSchedule;
        LoadScheduleDocument(db, document);
        return TextLoad::Loaded;
    }
    // The document without the root's children: what pugixml makes of the
    // prolog, the root's start tag and what follows the root.
    const char *const end = utf8 + size;
    std::string outline(static_cast<const char *>(utf8), parts.FirstChild());
    outline.append(parts.RootEndTag(), end);
    pugi::xml_document document;
    if (!document.load_buffer_inplace(outline.data(), outline.size(), pugi::parse_default, pugi::encoding_utf8)) {
        parts.Finish(true);
        return TextLoad::NotWellFormed;
    }
    if (!IsScheduleDocument(document)) {
        parts.Finish(true);
        return TextLoad::NotSchedule;
    }
    return parts.Complete() ? TextLoad::Loaded : TextLoad::NotWellFormed;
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
