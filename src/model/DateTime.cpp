#include "model/DateTime.h"

#include "model/LocalTimeMemo.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <ctime>
#include <optional>

namespace {

constexpr long long kMaxDateTime = 0xFFFFFFFFLL;
constexpr long long kDay = 86400;

DateTime ClampToDateTime(long long seconds)
{
    return static_cast<DateTime>(std::clamp<long long>(seconds, 0, kMaxDateTime));
}

long long FloorDiv(long long a, long long b)
{
    return a / b - (a % b != 0 && (a % b < 0) != (b < 0));
}

// Days from 1970-01-01 to a proleptic Gregorian date, month 1..12.
long long DaysFromCivil(long long year, int month, int day)
{
    year -= month <= 2;
    const long long era = FloorDiv(year, 400);
    const long long yoe = year - era * 400;
    const long long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

// mktime of normalised fields; nullopt when it cannot represent them (its -1
// is also a real second, 1969-12-31 23:59:59 UTC).
std::optional<long long> MkTime(const std::tm &fields)
{
    std::tm tm = fields;
    tm.tm_isdst = -1;
    tm.tm_wday = -1; // set by a successful call
    const std::time_t result = std::mktime(&tm);
    if (result == static_cast<std::time_t>(-1) && tm.tm_wday == -1)
        return std::nullopt;
    return static_cast<long long>(result);
}

// The zone's offset from UTC at t, in seconds east.
long long OffsetAt(long long t)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm.tm_gmtoff;
}

// mktime re-reads the zone (a stat of its file) on every call. Where the
// offset is the same a day either side of the answer, the local moment has
// exactly one answer, and localtime_r alone finds it; gaps and repeated
// hours, and any moment near a change of offset, are left to mktime.
std::optional<long long> UniqueLocal(long long local)
{
    long long offset = OffsetAt(local);
    long long t = local - offset;
    const long long actual = OffsetAt(t);
    if (actual != offset) {
        offset = actual;
        t = local - offset;
        if (OffsetAt(t) != offset)
            return std::nullopt;
    }
    if (OffsetAt(t - kDay) != offset || OffsetAt(t + kDay) != offset)
        return std::nullopt;
    return t;
}

// A local moment without one plain answer, as mktime settles it.
DateTime ByMkTime(long long local)
{
    // The calendar's own fields of that local moment, for the zone's rules.
    const std::time_t asUtc = static_cast<std::time_t>(local);
    std::tm fields{};
    gmtime_r(&asUtc, &fields);
    const auto result = MkTime(fields);
    if (!result)
        return local >= 0 ? static_cast<DateTime>(kMaxDateTime) : 0;
    return ClampToDateTime(*result);
}

DateTime FromLocalSeconds(long long local)
{
    if (const auto t = UniqueLocal(local))
        return ClampToDateTime(*t);
    return ByMkTime(local);
}

template <class Char> bool IsSpace(Char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The number rule, for UTF-16 and UTF-8 text alike.
template <class Char> int LeadingInt(const Char *p, const Char *end)
{
    while (p < end && IsSpace(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    long long value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        value = std::min(value * 10 + (*p - '0'), static_cast<long long>(INT_MAX) + 1);
    return static_cast<int>(std::clamp<long long>(negative ? -value : value, INT_MIN, INT_MAX));
}

struct Fields {
    int f[6] = {1988, 1, 1, 0, 0, 0};
};

// The six comma-separated fields; empty or missing pieces keep the default.
template <class Char> Fields ParseFields(const Char *p, const Char *end)
{
    Fields fields;
    for (int i = 0; i < 6; ++i) {
        const Char *comma = std::find(p, end, Char(','));
        if (comma != p)
            fields.f[i] = LeadingInt(p, comma);
        if (comma == end)
            break;
        p = comma + 1;
    }
    return fields;
}

// The fields as one count of local seconds, as if the zone were UTC; 64
// bits hold every combination of int fields.
long long LocalSeconds(int year, int month, int day, int hour, int minute, int second)
{
    const long long months = static_cast<long long>(month) - 1;
    const long long y = year + FloorDiv(months, 12);
    const int m = static_cast<int>(months - FloorDiv(months, 12) * 12) + 1;
    return (DaysFromCivil(y, m, 1) + day - 1) * kDay + hour * 3600LL + minute * 60LL + second;
}

long long LocalSeconds(const Fields &fields)
{
    const int *f = fields.f;
    return LocalSeconds(f[0], f[1], f[2], f[3], f[4], f[5]);
}

// The answer for local seconds that needs no zone: out of range, or
// converted already while a memo lives, or on a day it knows the offset of.
std::optional<DateTime> KnownLocal(long long local)
{
    // No zone is more than a day away from UTC.
    if (local < -kDay)
        return 0;
    if (local > kMaxDateTime + kDay)
        return static_cast<DateTime>(kMaxDateTime);
    if (const auto offset = LocalTimeMemo::FindDayOffset(FloorDiv(local, kDay)))
        return ClampToDateTime(local - *offset);
    return LocalTimeMemo::Find(local);
}

// When the zone's offset is the same a day before the local day's first
// second, at it, at its last and a day after, every moment of the day has
// one answer, offset away: UniqueLocal would find it for each of them, as
// its every look falls within those days.
bool RecordIfSteadyDay(long long local, long long offset)
{
    const long long day = FloorDiv(local, kDay);
    const long long first = day * kDay - offset;
    const long long last = first + kDay - 1;
    for (const long long t : {first - kDay, first, last, last + kDay})
        if (OffsetAt(t) != offset)
            return false;
    LocalTimeMemo::RecordDayOffset(day, offset);
    return true;
}

DateTime FromLocal(long long local)
{
    if (const auto known = KnownLocal(local))
        return *known;
    if (!LocalTimeMemo::Live())
        return FromLocalSeconds(local);
    const auto t = UniqueLocal(local);
    if (t && RecordIfSteadyDay(local, local - *t))
        return ClampToDateTime(*t);
    const DateTime result = t ? ClampToDateTime(*t) : ByMkTime(local);
    LocalTimeMemo::Record(local, result);
    return result;
}

} // namespace

int ParseLeadingInt(QStringView text)
{
    return LeadingInt(text.utf16(), text.utf16() + text.size());
}

int ParseLeadingInt(std::string_view utf8)
{
    return LeadingInt(utf8.data(), utf8.data() + utf8.size());
}

CalendarFields LocalFields(DateTime t)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    CalendarFields f;
    f.year = tm.tm_year + 1900;
    f.month = tm.tm_mon + 1;
    f.day = tm.tm_mday;
    f.hour = tm.tm_hour;
    f.minute = tm.tm_min;
    f.second = tm.tm_sec;
    f.weekday = WeekdayFromSundayBased(tm.tm_wday);
    return f;
}

DateTime MakeLocalDateTime(int year, int month, int day, int hour, int minute, int second)
{
    return FromLocal(LocalSeconds(year, month, day, hour, minute, second));
}

int FormatDateTime(DateTime t, char (&out)[72])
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

QString FormatDateTime(DateTime t)
{
    char text[72];
    const int length = FormatDateTime(t, text);
    return QString::fromLatin1(text, length);
}

DateTime ParseDateTime(QStringView text)
{
    return FromLocal(LocalSeconds(ParseFields(text.utf16(), text.utf16() + text.size())));
}

DateTime ParseDateTimeUtf8(std::string_view text)
{
    return FromLocal(LocalSeconds(ParseFields(text.data(), text.data() + text.size())));
}

std::optional<DateTime> KnownDateTimeUtf8(std::string_view text)
{
    return KnownLocal(LocalSeconds(ParseFields(text.data(), text.data() + text.size())));
}

int SecondsOfDay(DateTime t)
{
    const CalendarFields f = LocalFields(t);
    return f.hour * 3600 + f.minute * 60 + f.second;
}

int WeekdayOf(DateTime t)
{
    return LocalFields(t).weekday;
}
