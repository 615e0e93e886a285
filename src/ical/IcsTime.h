#pragma once
#include "model/DateTime.h"

#include "ical/IcalLibrary.h"

#include <QByteArray>

// Between the program's date-times (UTC seconds, local calendar fields) and
// libical's times.
namespace IcsTime {

// The user's zone id ("Europe/Berlin"), or empty for UTC.
QByteArray UserZoneId();

// A VTIMEZONE for zoneId whose transitions cover [from, to], built from the
// system's zone data (each transition listed, no rules: every reader
// understands it).
icalcomponent *BuildTimeZone(const QByteArray &zoneId, DateTime from, DateTime to);

// A DTSTART, DTEND or DUE property at t: local time with a TZID of zoneId,
// or UTC when zoneId is empty.
icalproperty *TimeProperty(icalproperty_kind kind, DateTime t, const QByteArray &zoneId);
// Local day of day at secondsOfDay.
DateTime AtTimeOfDay(DateTime day, int secondsOfDay);
// t in UTC, for UNTIL.
icaltimetype Utc(DateTime t);

// A libical time (zoned, UTC or floating) as the program's date-time; a
// floating time is read as local time.
DateTime ToDateTime(icaltimetype tt);

} // namespace IcsTime
