#include "storage/xml/XmlValues.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

namespace XmlValues {

namespace {

thread_local Scope *g_current = nullptr;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

int LeadingInt(const char *text)
{
    const char *p = text;
    while (IsSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min(value * 10 + (*p - '0'), static_cast<long long>(INT_MAX) + 1);
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

void ParseDateFields(const char *text, int (&fields)[6])
{
    const char *p = text;
    for (int i = 0; i < 6; ++i) {
        if (*p != ',' && *p != '\0')
            fields[i] = LeadingInt(p);
        p = std::strchr(p, ',');
        if (!p)
            break;
        ++p;
    }
}

DateTime ParseDate(const char *text)
{
    int f[6] = {1988, 1, 1, 0, 0, 0};
    ParseDateFields(text, f);
    return MakeLocalDateTime(f[0], f[1], f[2], f[3], f[4], f[5]);
}

int FormatDate(DateTime t, char (&out)[80])
{
    const CalendarFields f = LocalFields(t);
    const int values[6] = {f.year, f.month, f.day, f.hour, f.minute, f.second};
    char *p = out;
    char *const end = out + sizeof out - 1;
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            *p++ = ',';
        p = std::to_chars(p, end, values[i]).ptr;
    }
    *p = '\0';
    return static_cast<int>(p - out);
}

QString ToQString(const char *utf8)
{
    if (!*utf8)
        return {};
    const auto length = static_cast<qsizetype>(std::strlen(utf8));
    // fromUtf8 drops a leading U+FEFF as a byte-order mark; in a value it is text.
    if (length >= 3 && std::memcmp(utf8, "\xEF\xBB\xBF", 3) == 0) {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return decoder(QByteArrayView(utf8, length));
    }
    return QString::fromUtf8(utf8, length);
}

void ToUtf8(QStringView text, std::string &out)
{
    // At most three bytes a UTF-16 unit; Qt's encoder is vectorised and writes
    // an unpaired surrogate as U+FFFD.
    out.resize(static_cast<std::size_t>(text.size()) * 3);
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    char *const end = encoder.appendToBuffer(out.data(), text);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

Scope::Scope() : outer_(g_current) { g_current = this; }
Scope::~Scope() { g_current = outer_; }
Scope *Scope::Current() { return g_current; }

QString Scope::Shared(const char *utf8)
{
    if (!*utf8)
        return {};
    const std::string_view key(utf8);
    std::size_t hash = 14695981039346656037u; // FNV-1a
    for (char c : key)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    if (shared_.empty())
        shared_.resize(kSlots);
    SharedSlot &slot = shared_[hash % kSlots];
    if (slot.key != key) {
        slot.key = key;
        slot.text = ToQString(utf8);
    }
    return slot.text;
}

int Scope::FormattedDate(DateTime t, char (&out)[80])
{
    auto [it, added] = formatted_.try_emplace(t);
    if (added) {
        const int length = FormatDate(t, out);
        it->second.assign(out, static_cast<std::size_t>(length));
        return length;
    }
    std::memcpy(out, it->second.c_str(), it->second.size() + 1);
    return static_cast<int>(it->second.size());
}

QString SharedText(const char *utf8)
{
    Scope *scope = Scope::Current();
    return scope ? scope->Shared(utf8) : ToQString(utf8);
}

} // namespace XmlValues
