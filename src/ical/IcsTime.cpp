/*
 * Converts between DateTime and libical times and describes the user's zone for an export. An
 * empty zone id stands for UTC throughout: UserZoneId returns it, and TimeProperty then writes UTC
 * instead of local time with a TZID. BuildTimeZone needs a real zone id, and its TZID must be the
 * same id that TimeProperty is given, or readers cannot match the two.
 */
#include "ical/IcsTime.h"

#include <QDateTime>
#include <QTimeZone>

namespace IcsTime {

namespace {

icaltimetype Floating(DateTime t)
{
    const CalendarFields f = LocalFields(t);
    icaltimetype tt = icaltime_null_time();
    tt.year = f.year;
    tt.month = f.month;
    tt.day = f.day;
    tt.hour = f.hour;
    tt.minute = f.minute;
    tt.second = f.second;
    return tt;
}

// secs already includes the zone's offset. Reading it as UTC yields the wall-clock fields, and
// clearing the zone keeps the value from being written as UTC.
icaltimetype FloatingUtc(qint64 secs)
{
    icaltimetype tt = icaltime_from_timet_with_zone(time_t(secs), 0, icaltimezone_get_utc_timezone());
    tt.zone = nullptr;
    return tt;
}

// For a change from 3600 to 7200 at 01:00 UTC, DTSTART becomes 02:00, the time clocks showed just
// before it.
icalcomponent *Observance(bool daylight, int offsetFrom, int offsetTo, qint64 atUtc, const QString &name)
{
    icalcomponent *c = daylight ? icalcomponent_new_xdaylight() : icalcomponent_new_xstandard();
    icalcomponent_add_property(c, icalproperty_new_tzoffsetfrom(offsetFrom));
    icalcomponent_add_property(c, icalproperty_new_tzoffsetto(offsetTo));
    // The wall-clock moment of the change, in the offset it leaves.
    icalcomponent_add_property(c, icalproperty_new_dtstart(FloatingUtc(atUtc + offsetFrom)));
    if (!name.isEmpty())
        icalcomponent_add_property(c, icalproperty_new_tzname(name.toUtf8().constData()));
    return c;
}

} // namespace

QByteArray UserZoneId()
{
    QByteArray id = QTimeZone::systemTimeZoneId();
    // TZ overrides the system zone only if Qt knows it as a zone id; a value starting with a colon
    // is ignored.
    if (const QByteArray env = qgetenv("TZ"); !env.isEmpty() && !env.startsWith(':') && QTimeZone(env).isValid())
        id = env;
    if (id == "UTC" || id == "Etc/UTC" || !QTimeZone(id).isValid())
        return {};
    return id;
}

icalcomponent *BuildTimeZone(const QByteArray &zoneId, DateTime from, DateTime to)
{
    const QTimeZone zone(zoneId);
    icalcomponent *vtz = icalcomponent_new_vtimezone();
    icalcomponent_add_property(vtz, icalproperty_new_tzid(zoneId.constData()));
    // A year either side, so that readers see the offsets around the data.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(qint64(from) - 366 * 86400, Qt::UTC);
    // Widened to 64 bits first, because a year more or less could wrap the 32 unsigned bits of
    // DateTime.
    const QDateTime end = QDateTime::fromSecsSinceEpoch(qint64(to) + 366 * 86400, Qt::UTC);
    int offset = zone.offsetFromUtc(start);
    // States the offset already in force at start, with equal offsets on both sides, so times
    // before the first transition are covered too.
    icalcomponent_add_component(vtz, Observance(zone.isDaylightTime(start), offset, offset, start.toSecsSinceEpoch(),
                                                zone.abbreviation(start)));
    for (const QTimeZone::OffsetData &t : zone.transitions(start, end)) {
        const bool daylight = t.daylightTimeOffset != 0;
        icalcomponent_add_component(vtz, Observance(daylight, offset, t.offsetFromUtc, t.atUtc.toSecsSinceEpoch(),
                                                    t.abbreviation));
        // The offset reached here is the one the next transition leaves.
        offset = t.offsetFromUtc;
    }
    return vtz;
}

icalproperty *TimeProperty(icalproperty_kind kind, DateTime t, const QByteArray &zoneId)
{
    const icaltimetype tt = zoneId.isEmpty() ? Utc(t) : Floating(t);
    icalproperty *p = kind == ICAL_DUE_PROPERTY     ? icalproperty_new_due(tt)
                      : kind == ICAL_DTEND_PROPERTY ? icalproperty_new_dtend(tt)
                                                    : icalproperty_new_dtstart(tt);
    if (!zoneId.isEmpty())
        icalproperty_add_parameter(p, icalparameter_new_tzid(zoneId.constData()));
    return p;
}

// Built from calendar fields, so 34200 is 09:30 even on a day when the clocks change.
DateTime AtTimeOfDay(DateTime day, int secondsOfDay)
{
    const CalendarFields f = LocalFields(day);
    return MakeLocalDateTime(f.year, f.month, f.day, secondsOfDay / 3600, secondsOfDay / 60 % 60, secondsOfDay % 60);
}

icaltimetype Utc(DateTime t)
{
    return icaltime_from_timet_with_zone(time_t(t), 0, icaltimezone_get_utc_timezone());
}

DateTime ToDateTime(icaltimetype tt)
{
    if (icaltime_is_null_time(tt))
        return 0;
    // Floating times must be handled before the conversion below, which would read them as UTC. A
    // date without a time becomes local midnight.
    if (tt.zone == nullptr && !icaltime_is_utc(tt))
        return MakeLocalDateTime(tt.year, tt.month, tt.day, tt.is_date ? 0 : tt.hour, tt.is_date ? 0 : tt.minute,
                                 tt.is_date ? 0 : tt.second);
    const time_t t = icaltime_as_timet_with_zone(tt, tt.zone ? tt.zone : icaltimezone_get_utc_timezone());
    // Times before 1970 become 0 and those past 32 bits become the maximum, instead of wrapping.
    if (t < 0)
        return 0;
    return t > time_t(0xFFFFFFFFu) ? 0xFFFFFFFFu : DateTime(t);
}

} // namespace IcsTime
