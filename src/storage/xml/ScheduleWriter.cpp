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
#include <string_view>
#include <algorithm>
#include <unordered_map>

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

// Writes through a cursor into a buffer sized for the whole document up
// front: the values are copied unit by unit with their escapes, and the
// buffer grows only when the estimate was short.
class Writer {
public:
    explicit Writer(const ScheduleDatabase &db)
    {
        out_.resize(Estimate(db));
        cursor_ = Begin();
    }

    QString Take()
    {
        out_.truncate(cursor_ - Begin());
        return std::move(out_);
    }

    void Ascii(std::string_view text)
    {
        Room(text.size());
        for (char c : text)
            *cursor_++ = static_cast<unsigned char>(c);
    }

    void Text(std::string_view name, const QString &value)
    {
        Open(name);
        Value(value, true);
        Ascii("\"");
    }
    void Plain(std::string_view name, std::string_view ascii)
    {
        Open(name);
        Ascii(ascii);
        Ascii("\"");
    }
    void Number(std::string_view name, int value)
    {
        char text[16];
        const char *end = std::to_chars(text, text + sizeof text, value).ptr;
        Plain(name, std::string_view(text, std::size_t(end - text)));
    }
    void Date(std::string_view name, DateTime t)
    {
        auto [it, added] = dates_.try_emplace(t);
        if (added) {
            char text[72];
            it->second.assign(text, std::size_t(FormatDateTime(t, text)));
        }
        Plain(name, it->second);
    }
    // The notes, and the end of the element: every item element has a text.
    void Close(std::string_view element, const QString &notes)
    {
        Ascii(">");
        Value(notes, false);
        Ascii("</");
        Ascii(element);
        Ascii(">");
    }

private:
    static qsizetype Estimate(const ScheduleDatabase &db)
    {
        qsizetype n = 128;
        for (const Lecture *l : db.lectures)
            n += 150 + l->course.size() + l->location.size() + l->annotation.size() + l->notes.size();
        for (const Course *c : db.courses)
            n += 120 + c->name.size() + c->code.size() + c->url.size() + c->abbreviation.size() + c->notes.size();
        for (const Task *t : db.tasks)
            n += 100 + t->course.size() + t->type.size() + t->subject.size() + t->notes.size();
        return n + n / 16;
    }

    char16_t *Begin() { return reinterpret_cast<char16_t *>(out_.data()); }

    void Room(std::size_t units)
    {
        const qsizetype used = cursor_ - Begin();
        if (std::size_t(out_.size() - used) >= units)
            return;
        out_.resize(std::max(out_.size() * 2, used + qsizetype(units)));
        cursor_ = Begin() + used;
    }

    void Open(std::string_view name)
    {
        Ascii(" ");
        Ascii(name);
        Ascii("=\"");
    }

    void Value(const QString &value, bool attribute)
    {
        const char16_t *p = reinterpret_cast<const char16_t *>(value.constData());
        const char16_t *const end = p + value.size();
        Room(std::size_t(value.size()) * 6); // "&quot;" is the longest escape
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
            case u'&': Put(u"&amp;"); break;
            case u'<': Put(u"&lt;"); break;
            case u'>': Put(u"&gt;"); break;
            case u'"': Put(u"&quot;"); break;
            case u'\r': Put(u"&#13;"); break;
            case u'\n': Put(u"&#10;"); break;
            case u'\t': Put(u"&#9;"); break;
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

    template <std::size_t N> void Put(const char16_t (&escape)[N])
    {
        for (std::size_t i = 0; i + 1 < N; ++i)
            *cursor_++ = escape[i];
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
        Room(std::size_t(text.size()));
        std::memcpy(cursor_, text.constData(), std::size_t(text.size()) * 2);
        cursor_ += text.size();
    }

    QString out_;
    char16_t *cursor_ = nullptr;
    std::string utf8_, escaped_;
    std::unordered_map<DateTime, std::string> dates_;
};

void Write(Writer &w, const Lecture &l)
{
    w.Ascii("<lecture");
    w.Text("course", l.course);
    w.Text("location", l.location);
    w.Text("annotation", l.annotation);
    w.Number("weekday", l.weekday);
    w.Number("start", l.start);
    w.Number("end", l.end);
    w.Number("color-index", l.colorIndex);
    char color[16];
    std::snprintf(color, sizeof color, "#%X", static_cast<unsigned>(LecturePalette::Entry(l.colorIndex)));
    w.Plain("color", color);
    w.Close("lecture", l.notes);
}

void Write(Writer &w, const Course &c)
{
    w.Ascii("<course");
    w.Text("name", c.name);
    w.Text("code", c.code);
    w.Text("url", c.url);
    w.Text("abbreviation", c.abbreviation);
    w.Date("startDate", c.startDate);
    w.Date("endDate", c.endDate);
    w.Close("course", c.notes);
}

void Write(Writer &w, const Task &t)
{
    w.Ascii("<task");
    w.Text("course", t.course);
    w.Text("type", t.type);
    w.Text("subject", t.subject);
    w.Plain("completed", t.completed ? "true" : "false");
    w.Date("dueDate", t.dueDate);
    w.Close("task", t.notes);
}

} // namespace

QString Text(const ScheduleDatabase &db)
{
    Writer w(db);
    w.Ascii("<?xml version=\"1.0\" encoding=\"UTF-16\"?><schedule generator=\"Quillow\"");
    if (db.lectures.empty() && db.courses.empty() && db.tasks.empty()) {
        w.Ascii("/>");
        return w.Take();
    }
    w.Ascii(">");
    for (const Lecture *l : db.lectures)
        Write(w, *l);
    for (const Course *c : db.courses)
        Write(w, *c);
    for (const Task *t : db.tasks)
        Write(w, *t);
    w.Ascii("</schedule>");
    return w.Take();
}

QByteArray FileBytes(const ScheduleDatabase &db)
{
    const QString text = Text(db);
    QByteArray bytes(2 + 2 * text.size(), Qt::Uninitialized);
    bytes[0] = '\xFF';
    bytes[1] = '\xFE';
    qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data() + 2);
    return bytes;
}

} // namespace ScheduleWriter
