// Reading and writing the item elements of the schedule document.
#include "storage/xml/ItemXml.h"

#include "model/Course.h"
#include "model/LecturePalette.h"
#include "model/Lecture.h"
#include "model/Task.h"
#include "storage/xml/XmlValues.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <pugixml.hpp>
#include <thread>
#include <type_traits>

using XmlValues::ToQString;
using XmlValues::Wrap;

namespace {

// Looks attributes up by name; a missing one reads as the empty text. Our
// own writer's order is tried first, so a document of ours is read in one
// pass; any other order falls back to a search for the first of that name.
class PugiSource {
public:
    explicit PugiSource(const pugi::xml_node &element)
        : element_(element), next_(element.first_attribute())
    {
    }
    std::string_view operator()(const char *name)
    {
        if (next_ && std::strcmp(next_.name(), name) == 0) {
            const char *value = next_.value();
            next_ = next_.next_attribute();
            return value;
        }
        return element_.attribute(name).value();
    }
    // The last text node wins; CDATA sections, comments and elements do not count.
    std::string_view Notes() const
    {
        const char *last = "";
        for (pugi::xml_node child = element_.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_pcdata)
                last = child.value();
        return last;
    }

private:
    const pugi::xml_node &element_;
    pugi::xml_attribute next_;
};

// The same over an element read from text.
class TextSource {
public:
    explicit TextSource(const ItemText &element) : element_(element) {}
    std::string_view operator()(const char *name)
    {
        const std::vector<ItemText::Attribute> &all = element_.attributes;
        if (next_ < all.size() && all[next_].name == name)
            return all[next_++].value;
        for (const ItemText::Attribute &a : all)
            if (a.name == name)
                return a.value;
        return {};
    }
    std::string_view Notes() const { return element_.notes; }

private:
    const ItemText &element_;
    std::size_t next_ = 0;
};

int Number(std::string_view text) { return ParseLeadingInt(text); }

} // namespace

ItemReader::ItemReader(bool deferDates) : defer_(deferDates)
{
    // Dates are converted without mktime, which re-read the zone on every
    // call; a load still sees the zone as it is now.
    tzset();
    dates_.reserve(1024);
}

namespace {

std::uint64_t Load8(const char *p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Of the length and a few words only: a collision costs no more than a
// conversion, and texts differ in their ends as much as anywhere.
std::size_t QuickHash(std::string_view text)
{
    std::uint64_t h = text.size() * 0x9E3779B97F4A7C15u;
    const char *p = text.data();
    const std::size_t n = text.size();
    if (n >= 8) {
        h ^= Load8(p);
        h = (h ^ (h >> 29)) * 0xBF58476D1CE4E5B9u;
        h ^= Load8(p + n - 8);
        h = (h ^ (h >> 31)) * 0x94D049BB133111EBu;
        h ^= Load8(p + n / 2 - 4);
    } else {
        std::uint64_t v = 0;
        std::memcpy(&v, p, n);
        h ^= v;
    }
    h = (h ^ (h >> 29)) * 0xBF58476D1CE4E5B9u;
    return static_cast<std::size_t>(h ^ (h >> 32));
}

} // namespace

QString ItemReader::Shared(std::string_view key)
{
    if (key.empty())
        return {};
    if (shared_.empty())
        shared_.resize(kSlots);
    SharedSlot &slot = shared_[QuickHash(key) % kSlots];
    if (slot.key != key) {
        slot.key = key;
        slot.text = ToQString(key);
    }
    return slot.text;
}

namespace {

// The C library converts local time under one lock, and a thread that finds
// it taken sleeps. Readers on several threads take turns here instead, each
// converting a batch while the others go on reading.
std::atomic_flag zoneInUse;

} // namespace

void ItemReader::Date(DateTime &field, std::string_view text)
{
    auto [it, added] = dates_.try_emplace(text);
    DateEntry &entry = *it;
    if (!defer_) {
        if (added)
            entry.second = {ParseDateTimeUtf8(text), true};
        field = entry.second.value;
        return;
    }
    if (entry.second.converted) {
        field = entry.second.value;
        return;
    }
    // A date the memo holds needs no turn at the zone.
    if (added) {
        if (const auto known = KnownDateTimeUtf8(text)) {
            entry.second = {*known, true};
            field = *known;
            return;
        }
        try {
            unconverted_.push_back(&entry);
        } catch (...) {
            dates_.erase(it);
            throw;
        }
    }
    pending_.push_back({&field, &entry});
    if (unconverted_.size() >= kPendingBatch && !zoneInUse.test_and_set(std::memory_order_acquire))
        ConvertPending();
}

void ItemReader::ConvertPending()
{
    {
        struct Release {
            ~Release() { zoneInUse.clear(std::memory_order_release); }
        } release;
        // Only what reaches the C library takes the turn.
        for (DateEntry *entry : unconverted_)
            entry->second.value = ParseDateTimeUtf8(entry->first);
    }
    for (DateEntry *entry : unconverted_)
        entry->second.converted = true;
    unconverted_.clear();
    SetPending();
}

void ItemReader::SetPending()
{
    for (const PendingDate &date : pending_)
        *date.field = date.entry->second.value;
    pending_.clear();
}

void ItemReader::TakeKnown()
{
    auto keep = unconverted_.begin();
    for (DateEntry *entry : unconverted_) {
        if (const auto known = KnownDateTimeUtf8(entry->first))
            entry->second = {*known, true};
        else
            *keep++ = entry;
    }
    unconverted_.erase(keep, unconverted_.end());
}

void ItemReader::FinishDates()
{
    if (pending_.empty())
        return;
    // Readers alongside may have converted some meanwhile; the turn is
    // waited for only for the rest.
    TakeKnown();
    if (unconverted_.empty()) {
        SetPending();
        return;
    }
    for (int spins = 0; zoneInUse.test_and_set(std::memory_order_acquire);)
        if (++spins % 64 == 0)
            std::this_thread::yield();
    ConvertPending();
}

template <class Item, class Element> void ItemReader::ReadGuarded(Item &item, const Element &element)
{
    // A reader that throws leaves no date pending for an item that its
    // caller will destroy.
    const std::size_t pending = pending_.size();
    try {
        if constexpr (std::is_same_v<Element, ItemText>) {
            TextSource source(element);
            ReadItem(item, source);
        } else {
            PugiSource source(element);
            ReadItem(item, source);
        }
    } catch (...) {
        pending_.resize(pending);
        throw;
    }
}

template <class Source> void ItemReader::ReadItem(Course &course, Source &attr)
{
    // A course's code and address are its own: looking them up among the
    // shared texts would only push out texts that do repeat. Its name is the
    // text its lectures and tasks give as their course, and shares theirs.
    course.name = Shared(attr("name"));
    course.code = ToQString(attr("code"));
    course.url = ToQString(attr("url"));
    course.abbreviation = Shared(attr("abbreviation"));
    Date(course.startDate, attr("startDate"));
    Date(course.endDate, attr("endDate"));
    course.notes = Shared(attr.Notes());
}

template <class Source> void ItemReader::ReadItem(Lecture &lecture, Source &attr)
{
    lecture.course = Shared(attr("course"));
    lecture.location = Shared(attr("location"));
    lecture.annotation = Shared(attr("annotation"));
    // Negative numbers of other writers are wrapped into range as well, so
    // that every lecture keeps the ranges that the rest of the program expects.
    lecture.weekday = Wrap(Number(attr("weekday")), 7);
    lecture.start = Wrap(Number(attr("start")), 86400);
    lecture.end = Wrap(Number(attr("end")), 86400);
    lecture.colorIndex = Wrap(Number(attr("color-index")), 8);
    if (lecture.end < lecture.start)
        lecture.end = lecture.start + 900;
    if (lecture.end > 86399)
        lecture.end = 86399;
    lecture.notes = Shared(attr.Notes());
}

template <class Source> void ItemReader::ReadItem(Task &task, Source &attr)
{
    task.course = Shared(attr("course"));
    task.type = Shared(attr("type"));
    task.subject = Shared(attr("subject"));
    task.completed = attr("completed") == "true";
    Date(task.dueDate, attr("dueDate"));
    task.notes = Shared(attr.Notes());
}

void ItemReader::Read(Course &course, const pugi::xml_node &element) { ReadGuarded(course, element); }
void ItemReader::Read(Lecture &lecture, const pugi::xml_node &element) { ReadGuarded(lecture, element); }
void ItemReader::Read(Task &task, const pugi::xml_node &element) { ReadGuarded(task, element); }
void ItemReader::Read(Course &course, const ItemText &element) { ReadGuarded(course, element); }
void ItemReader::Read(Lecture &lecture, const ItemText &element) { ReadGuarded(lecture, element); }
void ItemReader::Read(Task &task, const ItemText &element) { ReadGuarded(task, element); }

const char *ItemWriter::Utf8(const QString &text)
{
    XmlValues::ToUtf8(text, buffer_);
    return buffer_.c_str();
}

const char *ItemWriter::Date(DateTime t)
{
    auto [it, added] = dates_.try_emplace(t);
    if (added) {
        char text[72];
        it->second.assign(text, static_cast<std::size_t>(FormatDateTime(t, text)));
    }
    return it->second.c_str();
}

// One element with its attributes in the order they are set, then its notes.
class ElementWriter {
public:
    ElementWriter(ItemWriter &writer, pugi::xml_node &parent, const char *name)
        : writer_(writer), element_(parent.append_child(name))
    {
    }
    explicit operator bool() const { return !element_.empty(); }

    void Text(const char *name, const QString &value) { Plain(name, writer_.Utf8(value)); }
    void Number(const char *name, int value) { element_.append_attribute(name).set_value(value); }
    void Plain(const char *name, const char *value) { element_.append_attribute(name).set_value(value); }
    void Date(const char *name, DateTime value) { Plain(name, writer_.Date(value)); }
    void Notes(const QString &notes) { element_.append_child(pugi::node_pcdata).set_value(writer_.Utf8(notes)); }

private:
    ItemWriter &writer_;
    pugi::xml_node element_;
};

bool ItemWriter::Write(const Course &course, pugi::xml_node &parent)
{
    ElementWriter out(*this, parent, "course");
    if (!out)
        return false;
    out.Text("name", course.name);
    out.Text("code", course.code);
    out.Text("url", course.url);
    out.Text("abbreviation", course.abbreviation);
    out.Date("startDate", course.startDate);
    out.Date("endDate", course.endDate);
    out.Notes(course.notes);
    return true;
}

bool ItemWriter::Write(const Lecture &lecture, pugi::xml_node &parent)
{
    ElementWriter out(*this, parent, "lecture");
    if (!out)
        return false;
    out.Text("course", lecture.course);
    out.Text("location", lecture.location);
    out.Text("annotation", lecture.annotation);
    out.Number("weekday", lecture.weekday);
    out.Number("start", lecture.start);
    out.Number("end", lecture.end);
    out.Number("color-index", lecture.colorIndex);
    char color[16];
    std::snprintf(color, sizeof color, "#%X", static_cast<unsigned>(LecturePalette::Entry(lecture.colorIndex)));
    out.Plain("color", color);
    out.Notes(lecture.notes);
    return true;
}

bool ItemWriter::Write(const Task &task, pugi::xml_node &parent)
{
    ElementWriter out(*this, parent, "task");
    if (!out)
        return false;
    out.Text("course", task.course);
    out.Text("type", task.type);
    out.Text("subject", task.subject);
    out.Plain("completed", task.completed ? "true" : "false");
    out.Date("dueDate", task.dueDate);
    out.Notes(task.notes);
    return true;
}
