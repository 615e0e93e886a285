/*
 * Sets TZ for the object's lifetime, with tzset making the C library take up each change, and
 * undoes only its own setting.
 */
#include "platform/TimeZonePin.h"

#include <QFile>
#include <QtGlobal>
#include <ctime>

ScopedTimeZonePin::ScopedTimeZonePin()
{
    if (qEnvironmentVariableIsSet("TZ") || !QFile::exists(QStringLiteral("/etc/localtime")))
        return;
    qputenv("TZ", ":/etc/localtime");
    tzset();
    pinned_ = true;
}

ScopedTimeZonePin::~ScopedTimeZonePin()
{
    if (!pinned_)
        return;
    qunsetenv("TZ");
    tzset();
}
