/*
 * Reads the stored settings into one AppSettings value and derives the display locale from it.
 * Small helpers check numbers on the way in, so code using Load's result can rely on their ranges.
 */
#include "app/settings/AppSettings.h"

#include "app/settings/Registry.h"

namespace {

// A choice outside its range would index arrays later: it reads as the default.
int Choice(const QString &name, int defaultValue, int last)
{
    const int v = RegReadInt(name, defaultValue);
    return v >= 0 && v <= last ? v : defaultValue;
}

int Hour(const QString &name, int defaultValue)
{
    const int v = RegReadInt(name, defaultValue);
    // Replaced, not clamped: a stored 24 for Time2 reads as 18, not 23.
    return v >= 0 && v <= 23 ? v : defaultValue;
}

bool Flag(const QString &name, int defaultValue)
{
    return RegReadInt(name, defaultValue) != 0;
}

} // namespace

AppSettings AppSettings::Load()
{
    AppSettings s;
    s.Color = Flag(QStringLiteral("Color"), 1);
    s.LeftHand = Choice(QStringLiteral("LeftHand"), Portrait, LandscapeRight);
    // Only these two ids are stored here; DisplayLocale turns the first into the system's locale
    // and any other value into US English.
    s.Locale = Flag(QStringLiteral("UseNative"), 0) ? kLocaleUserDefault : kLocaleEnglishUS;
    s.DayCount = Flag(QStringLiteral("Weekdays"), 0) ? 7 : 5;
    s.Autoscale = Flag(QStringLiteral("Autoscale"), 0);
    s.Time1 = Hour(QStringLiteral("Time1"), 8);
    s.Time2 = Hour(QStringLiteral("Time2"), 18);
    // The sense is inverted: 0, also the default, means the twelve-hour clock, and any other
    // number turns it off.
    s.TwelveHourClock = RegReadInt(QStringLiteral("AM/PM"), 0) == 0;
    s.ClearType = Flag(QStringLiteral("ClearType"), 0);
    s.TextSize = Choice(QStringLiteral("TextSize"), 1, 2);
    s.ShowOnlyCurrent = Flag(QStringLiteral("ShowOnlyCurrent"), 0);
    s.ExtCourseView = Flag(QStringLiteral("ExtCourseView"), 0);
    s.ExternalWebBrowser = Flag(QStringLiteral("ExternalWebBrowser"), 0);
    s.ShowDuration = Flag(QStringLiteral("ShowDuration"), 1);
    s.UsedDatabases = RegReadString(QStringLiteral("UsedDatabases"));
    return s;
}

QLocale AppSettings::DisplayLocale() const
{
    return Locale == kLocaleUserDefault ? QLocale::system() : QLocale(QLocale::English, QLocale::UnitedStates);
}
