// Loading a schedule document from its checked text, the root's children
// read in parts straight from the text.
#include "storage/xml/ScheduleTextLoad.h"

#include "model/Course.h"
#include "model/Lecture.h"
#include "model/LocalTimeMemo.h"
#include "model/ScheduleDatabase.h"
#include "model/Task.h"
#include "storage/ParallelLoad.h"
#include "storage/StoredDatabase.h"
#include "storage/xml/ContentCheck.h"
#include "storage/xml/DatabaseXml.h"
#include "storage/xml/ItemXml.h"
#include "storage/xml/ScheduleElements.h"
#include "storage/xml/XmlChars.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <pugixml.hpp>

namespace {

using enum ScheduleElements::Kind;
using ScheduleElements::Kind;

// The root's children in a part of text that the check has passed, read
// without building a tree: each item element's attributes and last text
// node, decoded in place as pugixml's parse_default decodes them (references
// expanded; line ends in text made line feeds; tabs, line feeds and carriage
// returns in attribute values made spaces, a CR LF pair one space). Being
// checked, the text needs no tests of its form.
class PartText {
public:
    PartText(char *begin, char *end) : p_(begin), end_(end) {}

    // The next lecture, course or task element; kOther at the end.
    Kind Next(ItemText &element)
    {
        while (p_ < end_) {
            if (*p_ != '<') {
                p_ = Find(p_, '<');
                continue;
            }
            if (char *after = SkipMarkup(p_)) {
                p_ = after;
                continue;
            }
            char *q = p_ + 1;
            while (q < end_ && !IsNameEnd(*q))
                ++q;
            const Kind kind = KindOfName(std::string_view(p_ + 1, static_cast<std::size_t>(q - p_ - 1)));
            p_ = kind == kOther ? SkipElement(p_) : ReadElement(q, element);
            if (kind != kOther)
                return kind;
        }
        return kOther;
    }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool IsNameEnd(char c) { return IsSpace(c) || c == '/' || c == '>'; }

    static Kind KindOfName(std::string_view name)
    {
        if (name == "lecture")
            return kLecture;
        if (name == "course")
            return kCourse;
        if (name == "task")
            return kTask;
        return kOther;
    }

    // The value's first quote, '&', CR, LF or tab from p: its end, or what
    // needs decoding; end_ when none.
    char *ValueStop(char *p, char quote) const
    {
        auto *u = reinterpret_cast<const unsigned char *>(p);
        const auto *const end = reinterpret_cast<const unsigned char *>(end_);
        for (;;) {
            u = XmlChars::SkipPlain(u, end, quote, '&', quote, '&');
            if (u == end || *u == quote || *u == '&' || *u == '\r' || *u == '\n' || *u == '\t')
                return p + (u - reinterpret_cast<const unsigned char *>(p));
            ++u; // a byte of a longer character, or another control: the value's own
        }
    }

    char *Find(char *p, char c) const
    {
        void *found = std::memchr(p, c, static_cast<std::size_t>(end_ - p));
        return found ? static_cast<char *>(found) : end_;
    }

    char *After(char *p, std::string_view terminator) const
    {
        if (p >= end_)
            return end_;
        const std::string_view rest(p, static_cast<std::size_t>(end_ - p));
        const std::size_t at = rest.find(terminator);
        return at == std::string_view::npos ? end_ : p + at + terminator.size();
    }

    static bool At(const char *p, const char *end, std::string_view s)
    {
        return static_cast<std::size_t>(end - p) >= s.size() && std::memcmp(p, s.data(), s.size()) == 0;
    }

    // Past a comment, CDATA section, processing instruction or end tag at p;
    // null for a start tag.
    char *SkipMarkup(char *p) const
    {
        if (p[1] == '!') {
            if (At(p, end_, "<!--"))
                return After(p + 4, "-->");
            return After(p + 9, "]]>"); // "<![CDATA[", the only other one the check lets through
        }
        if (p[1] == '?')
            return After(p + 2, "?>");
        if (p[1] == '/')
            return After(p, ">");
        return nullptr;
    }

    // Past the start tag at p; *empty when it closes the element too.
    char *SkipTag(char *p, bool *empty) const
    {
        for (char *q = p + 1; q < end_; ++q) {
            if (*q == '"' || *q == '\'') {
                q = Find(q + 1, *q);
            } else if (*q == '>') {
                *empty = q[-1] == '/';
                return q + 1;
            }
        }
        *empty = true; // not reached in checked text; ends the part
        return end_;
    }

    // Past the element whose start tag is at p, with everything in it.
    char *SkipElement(char *p) const
    {
        bool empty = false;
        p = SkipTag(p, &empty);
        return empty ? p : Content(p, nullptr);
    }

    // After the name of an item's start tag.
    char *ReadElement(char *q, ItemText &element) const
    {
        element.attributes.clear();
        element.notes = {};
        // The bounds are never met in checked text; they keep anything else
        // from being read past the part.
        for (;;) {
            while (q < end_ && IsSpace(*q))
                ++q;
            if (q >= end_)
                return end_;
            if (*q == '/')
                return q + 2;
            if (*q == '>')
                return Content(q + 1, &element);
            char *const name = q;
            while (q < end_ && *q != '=' && !IsSpace(*q))
                ++q;
            const std::string_view attribute(name, static_cast<std::size_t>(q - name));
            while (q < end_ && *q != '"' && *q != '\'')
                ++q;
            if (q >= end_)
                return end_;
            char *const value = q + 1;
            const char quote = *q;
            // Most values hold nothing to decode: their end is the first stop.
            char *const stop = ValueStop(value, quote);
            if (stop < end_ && *stop == quote) {
                const std::size_t length = static_cast<std::size_t>(stop - value);
                element.attributes.push_back({attribute, std::string_view(value, length)});
                q = stop + 1;
                continue;
            }
            char *const close = Find(stop, quote);
            element.attributes.push_back({attribute, Decode<true>(value, stop, close)});
            q = close + 1;
        }
    }

    // The content of an element up to and past its end tag; its last text
    // node that is not all white space into *element.
    char *Content(char *q, ItemText *element) const
    {
        int depth = 1;
        while (depth > 0 && q < end_) {
            if (*q != '<') {
                char *const text = q;
                q = Find(q, '<');
                if (element && depth == 1 && !AllSpace(text, q))
                    element->notes = Decode<false>(text, q);
                continue;
            }
            if (q[1] == '/') {
                q = After(q, ">");
                --depth;
            } else if (char *after = SkipMarkup(q)) {
                q = after;
            } else {
                bool empty = false;
                q = SkipTag(q, &empty);
                depth += empty ? 0 : 1;
            }
        }
        return q;
    }

    static bool AllSpace(const char *p, const char *end)
    {
        for (; p < end; ++p)
            if (!IsSpace(*p))
                return false;
        return true;
    }

    // A value in place: references expanded, line ends (and in attributes
    // white space) replaced.
    template <bool attribute> static std::string_view Decode(char *begin, char *end)
    {
        char *r = begin;
        while (r < end && *r != '&' && *r != '\r' && (!attribute || (*r != '\n' && *r != '\t')))
            ++r;
        return Decode<attribute>(begin, r, end);
    }
    // The same, from a place up to which the value holds nothing to decode.
    template <bool attribute> static std::string_view Decode(char *begin, char *from, char *end)
    {
        char *r = from;
        char *w = r;
        while (r < end) {
            const char c = *r;
            if (c == '&') {
                r = Reference(r, &w);
            } else if (c == '\r') {
                *w++ = attribute ? ' ' : '\n';
                r += r + 1 < end && r[1] == '\n' ? 2 : 1;
            } else {
                *w++ = attribute && (c == '\n' || c == '\t') ? ' ' : c;
                ++r;
            }
        }
        return std::string_view(begin, static_cast<std::size_t>(w - begin));
    }

    // The reference at r written at *w; past its ";".
    static char *Reference(char *r, char **w)
    {
        char *&out = *w;
        if (r[1] != '#') {
            const char c = r[1] == 'l' ? '<' : r[1] == 'g' ? '>' : r[1] == 'q' ? '"' : r[2] == 'm' ? '&' : '\'';
            *out++ = c;
            while (*r != ';')
                ++r;
            return r + 1;
        }
        const bool hex = r[2] == 'x';
        std::uint32_t code = 0;
        for (r += hex ? 3 : 2; *r != ';'; ++r) {
            const unsigned d = static_cast<unsigned char>(*r);
            code = hex ? code * 16 + (d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10) : code * 10 + (d - '0');
        }
        if (code < 0x80) {
            *out++ = static_cast<char>(code);
        } else if (code < 0x800) {
            *out++ = static_cast<char>(0xC0 | (code >> 6));
            *out++ = static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            *out++ = static_cast<char>(0xE0 | (code >> 12));
            *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | (code >> 18));
            *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (code & 0x3F));
        }
        return r + 1;
    }

    char *p_;
    char *const end_;
};

// Parts of a large document: runs of root children, each read into items
// (by PartText) while the text that follows it is checked, on the main thread
// or, in pieces, on the workers too.
// Reading a part needs nothing outside it: an element's values come from its
// own text only, and the items from the root's child elements alone.
constexpr std::size_t kChildrenPerPart = 1024;
// Below this the threads would cost more than they save.
constexpr std::size_t kThreadedBytes = std::size_t(1) << 20;
// A large document's content is checked in pieces of about this size, each
// read as a part once it and those before it have passed.
constexpr std::size_t kPieceBytes = std::size_t(128) << 10;

struct PartItems {
    std::vector<Lecture *> lectures;
    std::vector<Course *> courses;
    std::vector<Task *> tasks;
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

template <class T> void ReadInto(ScheduleDatabase &db, ItemReader &reader, const ItemText &element,
                                 std::vector<T *> &list)
{
    auto item = std::make_unique<T>(&db);
    reader.Read(*item, element);
    list.push_back(item.get());
    item.release();
}

class PartLoader final : public WellFormed::Observer, public ContentCheck::Sink {
public:
    PartLoader(ScheduleDatabase &db, char *text, std::size_t size, std::size_t childrenPerPart)
        : db_(db), text_(text), childrenPerPart_(childrenPerPart ? childrenPerPart : kChildrenPerPart),
          threaded_(size >= kThreadedBytes), spawn_(threaded_ && ScheduleElements::LoadThreads() > 1)
    {
        // Every part has at least one child of four bytes or more ("<a/>"):
        // the places never move while the workers read them.
        const std::size_t capacity = size / (4 * childrenPerPart_) + 3;
        starts_.reserve(capacity);
        parts_.reserve(capacity);
    }
    ~PartLoader()
    {
        Finish(true); // after Complete, nothing is left to read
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
        if (!starts_.empty() && starts_.back() == start)
            return; // where the pieces that passed end: a part starts here already
        AddStart(start);
    }

    void RootEnd(const char *start) override
    {
        if (!chunked_ || starts_.empty())
            return;
        rootEnd_ = start;
        AddStart(start);
    }

    void CheckedTo(const char *child) override { AddStart(child); }
    void CheckedAll(const char *rootEnd) override
    {
        RootEnd(rootEnd);
        // Every part is out before any is read (see CheckText), and our own
        // files keep the tasks, whose dates take turns at the zone, last:
        // read from the end, the turns begin while the rest is still read.
        backwards_ = true;
    }

    // Room for the parts of a check in pieces.
    void ReserveParts(std::size_t pieces)
    {
        starts_.reserve(starts_.capacity() + pieces + 1);
        parts_.reserve(parts_.capacity() + pieces + 1);
    }

    // Starts the workers now; each calls first, then reads parts.
    void StartWorkers(std::function<void()> first)
    {
        if (spawn_)
            Spawn(std::move(first));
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
    // items in the lists in document order.
    void Complete()
    {
        Finish();
        ReadParts();
        std::size_t counts[3] = {db_.lectures.size(), db_.courses.size(), db_.tasks.size()};
        if (failure_)
            std::rethrow_exception(failure_);
        for (const PartItems &part : parts_) {
            if (part.exception)
                std::rethrow_exception(part.exception);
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
    }

private:
    static constexpr std::size_t kDone = std::size_t(1) << (sizeof(std::size_t) * 8 - 1);

    void AddStart(const char *start)
    {
        starts_.push_back(text_ + (start - text_));
        if (starts_.size() >= 2)
            Publish();
    }

    void Publish()
    {
        parts_.emplace_back();
        state_.fetch_add(1, std::memory_order_release); // parts_.size(), and kDone kept
        state_.notify_all();
        if (spawn_)
            Spawn({});
    }

    void Spawn(std::function<void()> first)
    {
        spawn_ = false; // read by workers that publish: set before they start
        const unsigned threads = ScheduleElements::LoadThreads();
        workers_.emplace(
            threads - 1,
            [this, first = std::move(first)](std::size_t) {
                if (first)
                    first();
                ReadParts();
            },
            threads);
    }

    // Takes the next part as soon as it is published, until no more come.
    void ReadParts()
    {
        // Readers take turns at the zone, those of one file and those of
        // files loading alongside: the C library's own lock would put them
        // to sleep for each conversion, where a turn not to be had lets a
        // reader read on.
        ItemReader reader(/*deferDates=*/true);
        ItemText element;
        for (;;) {
            const std::size_t part = next_.fetch_add(1, std::memory_order_relaxed);
            std::size_t state = state_.load(std::memory_order_acquire);
            while ((state & ~kDone) <= part && !(state & kDone)) {
                state_.wait(state, std::memory_order_acquire);
                state = state_.load(std::memory_order_acquire);
            }
            if ((state & ~kDone) <= part || abandon_.load(std::memory_order_relaxed))
                break;
            const std::size_t index = backwards_ ? (state & ~kDone) - 1 - part : part;
            try {
                ReadPart(reader, element, index);
            } catch (...) {
                parts_[index].exception = std::current_exception();
            }
        }
        try {
            reader.FinishDates();
        } catch (...) {
            std::lock_guard<std::mutex> lock(failureLock_);
            failure_ = std::current_exception();
        }
    }

    void ReadPart(ItemReader &reader, ItemText &element, std::size_t index)
    {
        PartItems &part = parts_[index];
        PartText text(starts_[index], starts_[index + 1]);
        for (;;) {
            switch (text.Next(element)) {
            case kLecture: ReadInto(db_, reader, element, part.lectures); break;
            case kCourse: ReadInto(db_, reader, element, part.courses); break;
            case kTask: ReadInto(db_, reader, element, part.tasks); break;
            case kOther: return;
            }
        }
    }

    ScheduleDatabase &db_;
    char *text_;
    const std::size_t childrenPerPart_;
    const bool threaded_;
    bool spawn_; // workers are wanted and not started yet
    bool backwards_ = false; // parts taken from the last: set before any is read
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

// The check, the parts published as it passes them. A large document's
// content is checked in pieces on the workers, which read the parts as soon
// as the pieces up to them passed.
bool CheckText(std::string_view text, WellFormed::Declared declared, std::size_t pieceBytes, ContentCheck &check,
               PartLoader &parts)
{
    const bool inPieces = pieceBytes != 0 || (text.size() >= kThreadedBytes && ScheduleElements::LoadThreads() > 1);
    if (!inPieces || !check.Prepare(text, declared, "schedule", pieceBytes ? pieceBytes : kPieceBytes))
        return WellFormed::Check(text, declared, &parts);
    parts.ReserveParts(check.Pieces());
    // A part is read in place, so only once its piece and all before it have
    // passed: CheckRest needs the text after a failed piece as it was. The
    // workers wait for every piece, and once all have passed, the parts may
    // be read in any order.
    parts.StartWorkers([&check, &parts] {
        check.Run(parts);
        check.Wait();
    });
    check.Run(parts);
    const std::size_t rest = check.Wait();
    return rest == ContentCheck::kAll || WellFormed::CheckRest(text, rest, check.Root(), &parts);
}

} // namespace

TextLoad LoadScheduleText(ScheduleDatabase &db, char *utf8, std::size_t size, WellFormed::Declared declared,
                          std::size_t childrenPerPart, std::size_t pieceBytes)
{
    const ScopedLocalTimeMemo dates; // the readers' threads share their conversions
    ContentCheck check; // outlives the workers that run it
    PartLoader parts(db, utf8, size, childrenPerPart);
    if (!CheckText(std::string_view(utf8, size), declared, pieceBytes, check, parts)) {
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
    parts.Complete();
    return TextLoad::Loaded;
}
