/*
 * Gathers the stored settings into one AppSettings value, turning stored flags into the values the
 * program works with, and picks the QLocale that matches the chosen identifier.
 */
#include "platform/AppSettings.h"

#include "platform/SettingsTable.h"

AppSettings AppSettings::Load()
{
    AppSettings s;
    s.Color = ReadFlag(Setting::Color);
    s.LeftHand = ReadSetting(Setting::LeftHand);
    s.Locale = ReadFlag(Setting::UseNative) ? kLocaleUserDefault : kLocaleEnglishUS;
    // A set flag gives 7 days, a clear one 5.
    s.DayCount = ReadFlag(Setting::Weekdays) ? 7 : 5;
    s.Autoscale = ReadFlag(Setting::Autoscale);
    s.Time1 = ReadSetting(Setting::Time1);
    s.Time2 = ReadSetting(Setting::Time2);
    // Inverted: a set flag turns the twelve-hour clock off.
    s.TwelveHourClock = !ReadFlag(Setting::AmPm);
    s.ClearType = ReadFlag(Setting::ClearType);
    s.TextSize = ReadSetting(Setting::TextSize);
    s.ShowOnlyCurrent = ReadFlag(Setting::ShowOnlyCurrent);
    s.ExtCourseView = ReadFlag(Setting::ExtCourseView);
    s.ExternalWebBrowser = ReadFlag(Setting::ExternalWebBrowser);
    s.ShowDuration = ReadFlag(Setting::ShowDuration);
    s.UsedDatabases = ReadTextSetting(Setting::UsedDatabases);
    return s;
}

QLocale AppSettings::DisplayLocale() const
{
    // Anything but kLocaleUserDefault shows as US English.
    return Locale == kLocaleUserDefault ? QLocale::system() : QLocale(QLocale::English, QLocale::UnitedStates);
}
