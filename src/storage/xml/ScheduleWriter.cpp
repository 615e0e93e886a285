#include "storage/xml/ScheduleWriter.h"

#include "model/LecturePalette.h"
#include "model/ScheduleDatabase.h"
#include "storage/xml/XmlSerializer.h"
#include "storage/xml/XmlValues.h"

#include <QtEndian>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace ScheduleWriter {

namespace {

// A unit the plain copy cannot take: one that is escaped, or one that the
// UTF-8 writer replaces (controls, surrogates, U+FFFE, U+FFFF).
bool Special(char16_t c, bool attribute)
{
    if (c < 0x20)
        return attribute || (c != u'\t' && c != u'\n');
    if (c == u'&' || c == u'<' || c == u'>')
        return true;
    if (c == u'"')
        return attribute;
    return (c >= 0xD800 && c <= 0xDFFF) || c >= 0xFFFE;
}

// The text in memory, and the file form with its byte-order mark ahead of
// the text; both hold the units in the host's order until Take().
class StringStore {
public:
    static constexpr qsizetype kLead = 0;
    void Resize(qsizetype units) { out_.resize(units); }
    qsizetype Units() const { return out_.size(); }
    char16_t *Begin() { return reinterpret_cast<char16_t *>(out_.data()); }
    const char *Bytes() const { return reinterpret_cast<const char *>(out_.constData()); }
    QString Take(qsizetype units)
    {
        out_.truncate(units);
        return std::move(out_);
    }

private:
    QString out_;
};

class FileStore {
public:
    static constexpr qsizetype kLead = 2;
    void Resize(qsizetype units)
    {
        const bool first = out_.isEmpty();
        out_.resize(kLead + 2 * units);
        if (first) {
            out_[0] = '\xFF';
            out_[1] = '\xFE';
        }
    }
    qsizetype Units() const { return (out_.size() - kLead) / 2; }
    char16_t *Begin() { return reinterpret_cast<char16_t *>(out_.data() + kLead); }
    const char *Bytes() const { return out_.constData(); }
    QByteArray Take(qsizetype units)
    {
        out_.truncate(kLead + 2 * units);
        return std::move(out_);
    }

private:
    QByteArray out_;
};

// A formatted date, kept for the next item with the same one.
struct DateSlot {
    DateTime key;
    std::uint8_t length; // 0: empty
    char text[27];
};
constexpr int kDateSlotBits = 13;

// Writes through a cursor into a buffer sized for the whole document up
// front: the values are copied with their escapes, and the buffer grows
// only when the estimate was short. With a sink, every finished piece of at
// least kPiece bytes is handed on while the rest is still being written.
template <class Store> class Writer {
public:
    static constexpr qsizetype kPiece = qsizetype(1) << 20;

    Writer(const ScheduleDatabase &db, const Sink *sink)
        : sink_(sink), dates_(new DateSlot[std::size_t(1) << kDateSlotBits]())
    {
        store_.Resize(Estimate(db));
        cursor_ = store_.Begin();
        for (int i = 0; i < 8; ++i) {
            char text[16];
            std::snprintf(text, sizeof text, "#%X", static_cast<unsigned>(LecturePalette::Entry(i)));
            colors_[i] = text;
        }
    }

    // The rest to the sink; false if it failed, now or before.
    bool Finish()
    {
        if (sink_)
            Hand(Used());
        return ok_;
    }

    auto Take() { return store_.Take(Used()); }

    template <std::size_t N> void Lit(const char16_t (&text)[N])
    {
        std::memcpy(cursor_, text, (N - 1) * 2);
        cursor_ += N - 1;
    }

    void Ascii(const char *text, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i)
            cursor_[i] = static_cast<unsigned char>(text[i]);
        cursor_ += size;
    }

    // Room for an item's own text (element and attribute names, numbers,
    // dates); each value makes room for itself and keeps this much after it.
    void StartItem()
    {
        if (sink_ && (Used() - handed_) * 2 >= kPiece)
            Hand(Used());
        Room(kItemRoom);
    }

    // An attribute: the name given with its leading space, '=' and opening quote.
    template <std::size_t N> void Text(const char16_t (&open)[N], const QString &value)
    {
        Lit(open);
        Value(value, true);
        Lit(u"\"");
    }
    template <std::size_t N> void Number(const char16_t (&open)[N], int value)
    {
        char text[16];
        const char *end = std::to_chars(text, text + sizeof text, value).ptr;
        Lit(open);
        Ascii(text, std::size_t(end - text));
        Lit(u"\"");
    }
    template <std::size_t N> void Color(const char16_t (&open)[N], int colorIndex)
    {
        const std::string &text = colors_[((colorIndex % 8) + 8) % 8];
        Lit(open);
        Ascii(text.data(), text.size());
        Lit(u"\"");
    }
    template <std::size_t N> void Date(const char16_t (&open)[N], DateTime t)
    {
        Lit(open);
        DateSlot &slot = dates_[std::size_t((t * 2654435761u) >> (32 - kDateSlotBits))];
        if (slot.length == 0 || slot.key != t) {
            char text[72];
            const int length = FormatDateTime(t, text);
            if (std::size_t(length) > sizeof slot.text) {
                Ascii(text, std::size_t(length));
                Lit(u"\"");
                return;
            }
            slot.key = t;
            slot.length = std::uint8_t(length);
            std::memcpy(slot.text, text, std::size_t(length));
        }
        Ascii(slot.text, slot.length);
        Lit(u"\"");
    }
    // The notes, and the end of the element: every item element has a text.
    template <std::size_t N> void Close(const QString &notes, const char16_t (&end)[N])
    {
        Lit(u">");
        Value(notes, false);
        Lit(end);
    }

private:
    // Names, numbers and dates of the longest item, with room to spare.
    static constexpr std::size_t kItemRoom = 1024;

    static qsizetype Estimate(const ScheduleDatabase &db)
    {
        qsizetype n = 128;
        for (const Lecture *l : db.lectures)
            n += 150 + l->course.size() + l->location.size() + l->annotation.size() + l->notes.size();
        for (const Course *c : db.courses)
            n += 120 + c->name.size() + c->code.size() + c->url.size() + c->abbreviation.size() + c->notes.size();
        for (const Task *t : db.tasks)
            n += 100 + t->course.size() + t->type.size() + t->subject.size() + t->notes.size();
        return n + n / 16 + qsizetype(kItemRoom);
    }

    qsizetype Used() { return cursor_ - store_.Begin(); }

    void Room(std::size_t units)
    {
        const qsizetype used = Used();
        if (std::size_t(store_.Units() - used) >= units)
            return;
        store_.Resize(std::max(store_.Units() * 2, used + qsizetype(units)));
        cursor_ = store_.Begin() + used;
    }

    // The bytes up to units in the file's order, and to the sink unless it
    // has failed before.
    void Hand(qsizetype units)
    {
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
        char16_t *const begin = store_.Begin();
        qToLittleEndian<char16_t>(begin + handed_, units - handed_, begin + handed_);
#endif
        const qsizetype from = handed_ == 0 ? 0 : Store::kLead + 2 * handed_;
        const qsizetype to = Store::kLead + 2 * units;
        if (ok_)
            ok_ = (*sink_)(store_.Bytes() + from, to - from);
        handed_ = units;
    }

    void Value(const QString &value, bool attribute)
    {
        const char16_t *p = reinterpret_cast<const char16_t *>(value.constData());
        const char16_t *const end = p + value.size();
        // "&quot;" is the longest escape; the item's own room stays after it.
        Room(std::size_t(value.size()) * 6 + kItemRoom);
        for (; p != end; ++p) {
            p = CopyPlain(p, end, attribute);
            if (p == end)
                break;
            const char16_t c = *p;
            if (!Special(c, attribute)) {
                *cursor_++ = c;
                continue;
            }
            switch (c) {
            case u'&': Lit(u"&amp;"); break;
            case u'<': Lit(u"&lt;"); break;
            case u'>': Lit(u"&gt;"); break;
            case u'"': Lit(u"&quot;"); break;
            case u'\r': Lit(u"&#13;"); break;
            case u'\n': Lit(u"&#10;"); break;
            case u'\t': Lit(u"&#9;"); break;
            default: // rare: the rest by the UTF-8 writer's own rules
                return Replaced(QStringView(p, end), attribute);
            }
        }
    }

    // Copies eight units at a time while none of them may be special, and
    // returns where the unit-by-unit loop goes on. The room reserved for a
    // value's escapes covers the whole eight units written each step.
    const char16_t *CopyPlain(const char16_t *p, const char16_t *end, bool attribute)
    {
#if defined(__SSE2__)
        const __m128i flip = _mm_set1_epi16(short(0x8000));
        const __m128i low = _mm_set1_epi16(short(0x8020));  // below 0x20, flipped
        const __m128i high = _mm_set1_epi16(short(0x57FF)); // 0xD800 and above, flipped
        const __m128i amp = _mm_set1_epi16('&'), lt = _mm_set1_epi16('<'), gt = _mm_set1_epi16('>');
        const __m128i quote = _mm_set1_epi16(attribute ? '"' : '&');
        while (end - p >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i x = _mm_xor_si128(v, flip);
            __m128i stop = _mm_or_si128(_mm_cmplt_epi16(x, low), _mm_cmpgt_epi16(x, high));
            stop = _mm_or_si128(stop, _mm_or_si128(_mm_cmpeq_epi16(v, amp), _mm_cmpeq_epi16(v, lt)));
            stop = _mm_or_si128(stop, _mm_or_si128(_mm_cmpeq_epi16(v, gt), _mm_cmpeq_epi16(v, quote)));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(cursor_), v);
            const int mask = _mm_movemask_epi8(stop);
            if (mask != 0) {
                const int plain = __builtin_ctz(unsigned(mask)) / 2;
                cursor_ += plain;
                return p + plain;
            }
            cursor_ += 8;
            p += 8;
        }
#else
        (void)attribute;
        (void)end;
#endif
        return p;
    }

    // The rest of a value that holds a unit the UTF-8 writer replaces,
    // through that writer, so that the result is the same. It starts after
    // a plain unit or an escape, so never inside a surrogate pair.
    void Replaced(QStringView rest, bool attribute)
    {
        XmlValues::ToUtf8(rest, utf8_);
        escaped_.clear();
        XmlSerializer::AppendEscaped(escaped_, utf8_.c_str(), attribute);
        const QString text = QString::fromUtf8(escaped_.data(), qsizetype(escaped_.size()));
        Room(std::size_t(text.size()) + kItemRoom);
        std::memcpy(cursor_, text.constData(), std::size_t(text.size()) * 2);
        cursor_ += text.size();
    }

    Store store_;
    char16_t *cursor_ = nullptr;
    const Sink *sink_;
    qsizetype handed_ = 0; // units
    bool ok_ = true;
    std::string utf8_, escaped_;
    std::string colors_[8];
    std::unique_ptr<DateSlot[]> dates_;
};

void Prefetch(const QString &s)
{
    __builtin_prefetch(s.constData());
}

// The items and their texts lie scattered over the heap: each is fetched a
// few items before it is written, so that the waits overlap.
void Fetch(const Lecture &l)
{
    Prefetch(l.course);
    Prefetch(l.location);
    Prefetch(l.annotation);
    Prefetch(l.notes);
}
void Fetch(const Course &c)
{
    Prefetch(c.name);
    Prefetch(c.code);
    Prefetch(c.url);
    Prefetch(c.abbreviation);
    Prefetch(c.notes);
}
void Fetch(const Task &t)
{
    Prefetch(t.course);
    Prefetch(t.type);
    Prefetch(t.subject);
    Prefetch(t.notes);
}

template <class W> void Write(W &w, const Lecture &l)
{
    w.Lit(u"<lecture");
    w.Text(u" course=\"", l.course);
    w.Text(u" location=\"", l.location);
    w.Text(u" annotation=\"", l.annotation);
    w.Number(u" weekday=\"", l.weekday);
    w.Number(u" start=\"", l.start);
    w.Number(u" end=\"", l.end);
    w.Number(u" color-index=\"", l.colorIndex);
    w.Color(u" color=\"", l.colorIndex);
    w.Close(l.notes, u"</lecture>");
}

template <class W> void Write(W &w, const Course &c)
{
    w.Lit(u"<course");
    w.Text(u" name=\"", c.name);
    w.Text(u" code=\"", c.code);
    w.Text(u" url=\"", c.url);
    w.Text(u" abbreviation=\"", c.abbreviation);
    w.Date(u" startDate=\"", c.startDate);
    w.Date(u" endDate=\"", c.endDate);
    w.Close(c.notes, u"</course>");
}

template <class W> void Write(W &w, const Task &t)
{
    w.Lit(u"<task");
    w.Text(u" course=\"", t.course);
    w.Text(u" type=\"", t.type);
    w.Text(u" subject=\"", t.subject);
    if (t.completed)
        w.Lit(u" completed=\"true\"");
    else
        w.Lit(u" completed=\"false\"");
    w.Date(u" dueDate=\"", t.dueDate);
    w.Close(t.notes, u"</task>");
}

template <class W, class Item> void WriteEach(W &w, const std::vector<Item *> &items)
{
    constexpr std::size_t kItemAhead = 8, kTextAhead = 4;
    const std::size_t n = items.size();
    for (std::size_t i = 0; i < std::min(n, kTextAhead); ++i)
        Fetch(*items[i]);
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kItemAhead < n) {
            // An item spans a few cache lines.
            const char *item = reinterpret_cast<const char *>(items[i + kItemAhead]);
            for (std::size_t line = 0; line < sizeof(Item); line += 64)
                __builtin_prefetch(item + line);
        }
        if (i + kTextAhead < n)
            Fetch(*items[i + kTextAhead]);
        w.StartItem();
        Write(w, *items[i]);
    }
}

template <class W> void WriteDocument(W &w, const ScheduleDatabase &db)
{
    w.StartItem();
    w.Lit(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><schedule generator=\"Quillow\"");
    if (db.lectures.empty() && db.courses.empty() && db.tasks.empty()) {
        w.Lit(u"/>");
        return;
    }
    w.Lit(u">");
    WriteEach(w, db.lectures);
    WriteEach(w, db.courses);
    WriteEach(w, db.tasks);
    w.StartItem();
    w.Lit(u"</schedule>");
}

} // namespace

QString Text(const ScheduleDatabase &db)
{
    Writer<StringStore> w(db, nullptr);
    WriteDocument(w, db);
    return w.Take();
}

QByteArray FileBytes(const ScheduleDatabase &db)
{
    Writer<FileStore> w(db, nullptr);
    WriteDocument(w, db);
    QByteArray bytes = w.Take();
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
    qToLittleEndian<char16_t>(bytes.constData() + 2, (bytes.size() - 2) / 2, bytes.data() + 2);
#endif
    return bytes;
}

bool FileBytes(const ScheduleDatabase &db, const Sink &sink, QByteArray *bytes)
{
    Writer<FileStore> w(db, &sink);
    WriteDocument(w, db);
    const bool ok = w.Finish();
    *bytes = w.Take();
    return ok;
}

} // namespace ScheduleWriter
