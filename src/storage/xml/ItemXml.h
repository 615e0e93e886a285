#pragma once
#include "model/DateTime.h"

#include <QString>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pugi {
class xml_node;
}
class Course;
class Lecture;
class Task;

// An item element as read straight from checked text: its attributes in
// document order and its last text node, each decoded as pugixml would.
struct ItemText {
    struct Attribute {
        std::string_view name;
        std::string_view value;
    };
    std::vector<Attribute> attributes;
    std::string_view notes;
};

// Reads item elements. One reader serves one document: repeated texts
// (course names, task types, rooms, notes) share one string, which saves an
// allocation when loading and a free when the items go, and each distinct
// date text is converted once (local time costs a zone lookup per conversion).
class ItemReader {
public:
    // deferDates: for readers on several threads at once; the dates of the
    // items read are set in batches, the last of them by FinishDates, which
    // must run before the items are used.
    explicit ItemReader(bool deferDates = false);
    void Read(Course &course, const pugi::xml_node &element);
    void Read(Lecture &lecture, const pugi::xml_node &element);
    void Read(Task &task, const pugi::xml_node &element);
    void Read(Course &course, const ItemText &element);
    void Read(Lecture &lecture, const ItemText &element);
    void Read(Task &task, const ItemText &element);
    void FinishDates();

private:
    template <class Item, class Element> void ReadGuarded(Item &item, const Element &element);
    template <class Source> void ReadItem(Course &course, Source &source);
    template <class Source> void ReadItem(Lecture &lecture, Source &source);
    template <class Source> void ReadItem(Task &task, Source &source);
    QString Shared(std::string_view utf8);
    void Date(DateTime &field, std::string_view utf8);
    void ConvertPending(); // with the turn at the zone, which it gives back
    void SetPending();
    // Marks converted what the memo holds by now.
    void TakeKnown();

    // Direct-mapped: a collision only costs the next lookup a conversion.
    struct SharedSlot {
        std::string_view key; // points into the document, which outlives the reader
        QString text;
    };
    static constexpr std::size_t kSlots = 4096;
    std::vector<SharedSlot> shared_;
    struct DateSlot {
        DateTime value = 0;
        bool converted = false; // deferred texts wait in unconverted_
    };
    std::unordered_map<std::string_view, DateSlot> dates_;
    using DateEntry = std::pair<const std::string_view, DateSlot>;

    struct PendingDate {
        DateTime *field;
        const DateEntry *entry;
    };
    static constexpr std::size_t kPendingBatch = 256;
    const bool defer_;
    std::vector<DateEntry *> unconverted_; // converted in a batch, then given to pending_
    std::vector<PendingDate> pending_;
};

// Writes item elements. One writer serves one document: its buffer is reused
// for every value, and a date-time written again is formatted once.
class ItemWriter {
public:
    bool Write(const Course &course, pugi::xml_node &parent);
    bool Write(const Lecture &lecture, pugi::xml_node &parent);
    bool Write(const Task &task, pugi::xml_node &parent);

private:
    friend class ElementWriter;
    const char *Utf8(const QString &text);
    const char *Date(DateTime t);

    std::string buffer_;
    std::unordered_map<DateTime, std::string> dates_;
};
