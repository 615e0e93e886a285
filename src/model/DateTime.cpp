#include "model/DateTime.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

constexpr long long kMaxDateTime = 0xFFFFFFFFLL;

DateTime ClampToDateTime(long long seconds)
{
    return static_cast<DateTime>(std::clamp<long long>(seconds, 0, kMaxDateTime));
}

bool IsLeapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Days from 1970-01-01 to a proleptic Gregorian date.
long long DaysFromCivil(int year, int month, int day)
{
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yoe = year - era * 400;
    const long long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

int DaysInMonth(int y, int m)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// mktime with the fields normalised; nullopt when it cannot represent them
// (its -1 is also a real second, 1969-12-31 23:59:59 UTC).
std::optional<long long> MkTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    tm.tm_wday = -1; // set by a successful call
    const std::time_t result = std::mktime(&tm);
    if (result == static_cast<std::time_t>(-1) && tm.tm_wday == -1)
        return std::nullopt;
    return static_cast<long long>(result);
}

// Local midnights of recently seen days. mktime consults the zone files on
// every call; a document holds thousands of dates on few distinct days.
// A day whose offset from UTC changes (a daylight-saving switch) is not kept.
class MidnightCache {
public:
    // The local midnight of a day of exactly 86400 seconds.
    std::optional<long long> Midnight(int year, int month, int day)
    {
        ResetOnZoneChange();
        const long long key = DaysFromCivil(year, month, day);
        Entry &e = entries_[static_cast<std::size_t>(key) % entries_.size()];
        if (!e.filled || e.key != key) {
            const auto midnight = MkTime(year, month, day, 0, 0, 0);
            const auto next = MkTime(year, month, day + 1, 0, 0, 0);
            e = {key, true, midnight && next && *next - *midnight == 86400 ? midnight : std::nullopt};
        }
        return e.midnight;
    }

private:
    struct Entry {
        long long key = 0;
        bool filled = false;
        std::optional<long long> midnight;
    };

    void ResetOnZoneChange()
    {
        const char *tz = std::getenv("TZ");
        if (tz ? (zoneSet_ && zone_ == tz) : !zoneSet_)
            return;
        zoneSet_ = tz != nullptr;
        zone_ = tz ? tz : "";
        entries_.fill({});
    }

    std::array<Entry, 4096> entries_{}; // consecutive days never collide
    bool zoneSet_ = false;
    std::string zone_;
};

} // namespace

int ParseLeadingInt(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n'
                               || text[i] == u'\r' || text[i] == u'\v' || text[i] == u'\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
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
    // Bound every field so that mktime's own arithmetic cannot overflow; the
    // bounds lie far outside what the 32-bit result can hold anyway.
    static constexpr int kFieldLimit = 10000000;
    auto bound = [](int v) { return std::clamp(v, -kFieldLimit, kFieldLimit); };
    // Years beyond the range are settled here: mktime cannot represent them all.
    if (year > 2200) return static_cast<DateTime>(kMaxDateTime);
    if (year < 1800) return 0;
    const bool inRange = month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month)
                         && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
    if (inRange) {
        static thread_local MidnightCache cache;
        if (const auto midnight = cache.Midnight(year, month, day))
            return ClampToDateTime(*midnight + hour * 3600 + minute * 60 + second);
    }
    const auto result = MkTime(year, bound(month), bound(day), bound(hour), bound(minute), bound(second));
    if (!result)
        return year >= 1970 ? static_cast<DateTime>(kMaxDateTime) : 0;
    return ClampToDateTime(*result);
}

QString FormatDateTime(DateTime t)
{
    const CalendarFields f = LocalFields(t);
    return QStringLiteral("%1,%2,%3,%4,%5,%6")
        .arg(f.year).arg(f.month).arg(f.day).arg(f.hour).arg(f.minute).arg(f.second);
}

DateTime ParseDateTime(QStringView text)
{
    int fields[6] = {1988, 1, 1, 0, 0, 0};
    qsizetype pos = 0;
    for (int i = 0; i < 6 && pos <= text.size(); ++i) {
        qsizetype comma = text.indexOf(u',', pos);
        if (comma < 0) comma = text.size();
        const QStringView piece = text.mid(pos, comma - pos);
        if (!piece.isEmpty())
            fields[i] = ParseLeadingInt(piece);
        pos = comma + 1;
    }
    return MakeLocalDateTime(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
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
