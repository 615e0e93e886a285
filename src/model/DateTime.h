#pragma once
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <string_view>

// A point in time: whole seconds since 1970-01-01 00:00 UTC in 32 unsigned
// bits, compared and subtracted as unsigned. Calendar fields are local time.
using DateTime = std::uint32_t;

// Weekday numbering used everywhere: 0 = Monday ... 6 = Sunday.
enum Weekday { Monday = 0, Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday };

struct CalendarFields {
    int year = 1988;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0; // 0 = Monday; output only
};

// "%d,%d,%d,%d,%d,%d" of the local year, month, day, hour, minute, second.
QString FormatDateTime(DateTime t);
// The comma text form read back; missing or empty pieces keep 1988-01-01 00:00:00,
// out-of-range fields are normalised the calendar way.
DateTime ParseDateTime(QStringView text);
// The same rule on UTF-8 text (the XML reader's values).
DateTime ParseDateTimeUtf8(std::string_view text);
// ParseDateTimeUtf8's answer where it needs no look at the zone (a date out
// of range, or one a live local-time memo holds); none where it does.
std::optional<DateTime> KnownDateTimeUtf8(std::string_view text);
// FormatDateTime into a buffer; returns the length.
int FormatDateTime(DateTime t, char (&out)[72]);
// Seconds after local midnight, 0..86399.
int SecondsOfDay(DateTime t);

// Local calendar fields of t.
CalendarFields LocalFields(DateTime t);
// Local fields to a date-time, normalised as the calendar does (day 32 of
// January is 1 February, hour 24 is the next day) in 64 bits, so that any
// combination whose result lies within what 32 unsigned bits hold is exact;
// only the result is clamped, to 0 and 0xFFFFFFFF.
DateTime MakeLocalDateTime(int year, int month, int day, int hour, int minute, int second);
// Local weekday of t, 0 = Monday.
int WeekdayOf(DateTime t);
// From a day-of-week number that counts from 0 = Sunday.
constexpr int WeekdayFromSundayBased(int d) { return (d + 6) % 7; }

// The number rule of the text forms: leading white space and one sign, then
// decimal digits up to the first non-digit; no digits give 0. Saturates at the
// limits of int instead of overflowing.
int ParseLeadingInt(QStringView text);
int ParseLeadingInt(std::string_view utf8);
