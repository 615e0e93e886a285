#include "model/DateTime.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

int DaysInMonth(int y, int m)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

long long MkTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&tm));
}

// Local midnights of recently seen days. mktime consults the zone files on
// every call; a document holds thousands of dates on few distinct days.
// A day whose offset from UTC changes (a daylight-saving switch) is not kept.
class MidnightCache {
public:
    // The local midnight of a day of exactly 86400 seconds, or -1.
    long long Midnight(int year, int month, int day)
    {
        ResetOnZoneChange();
        const int key = year * 10000 + month * 100 + day;
        Entry &e = entries_[static_cast<unsigned>(key) % entries_.size()];
        if (e.key != key) {
            const long long midnight = MkTime(year, month, day, 0, 0, 0);
            const long long next = MkTime(year, month, day + 1, 0, 0, 0);
            e = {key, next - midnight == 86400 ? midnight : -1};
        }
        return e.midnight;
    }

private:
    struct Entry {
        int key = 0;
        long long midnight = -1;
    };

    void ResetOnZoneChange()
    {
        const char *tz = std::getenv("TZ");
        const std::string now = tz ? std::string("=") + tz : std::string();
        if (now != zone_) {
            zone_ = now;
            entries_.fill({});
        }
    }

    std::array<Entry, 512> entries_{};
    std::string zone_ = "\x01"; // never a TZ value: the first call fills the cache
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
        const long long midnight = cache.Midnight(year, month, day);
        if (midnight != -1)
            return ClampToDateTime(midnight + hour * 3600 + minute * 60 + second);
    }
    const long long result = MkTime(year, bound(month), bound(day), bound(hour), bound(minute), bound(second));
    if (result == -1) {
        // -1 is also 1969-12-31 23:59:59 UTC, which clamps to 0 all the same.
        return year >= 1970 ? static_cast<DateTime>(kMaxDateTime) : 0;
    }
    return ClampToDateTime(static_cast<long long>(result));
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
