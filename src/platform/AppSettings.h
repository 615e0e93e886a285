#pragma once
#include <QLocale>
#include <QString>

enum Orientation { Portrait = 0, LandscapeLeft = 1, LandscapeRight = 2 };

// Locale identifiers as the settings name them.
inline constexpr int kLocaleUserDefault = 0x0400;
inline constexpr int kLocaleEnglishUS = 0x0409;

// The persisted user settings, converted from their stored values.
struct AppSettings {
    bool Color = true;
    int LeftHand = Portrait;       // Orientation
    int Locale = kLocaleEnglishUS; // kLocaleUserDefault or kLocaleEnglishUS
    int DayCount = 5;
    bool Autoscale = false;
    int Time1 = 8;                 // hours, 0..23
    int Time2 = 18;
    bool TwelveHourClock = true;
    bool ClearType = false;
    int TextSize = 1;              // 0 small, 1 medium, 2 large
    bool ShowOnlyCurrent = false;
    bool ExtCourseView = false;
    bool ExternalWebBrowser = false;
    bool ShowDuration = true;
    QString UsedDatabases;

    // Reads every value with the registry helpers; missing values give the defaults.
    static AppSettings Load();

    Orientation orientation() const { return static_cast<Orientation>(LeftHand); }
    // The locale that weekday names, dates and times are shown in.
    QLocale DisplayLocale() const;

    bool operator==(const AppSettings &) const = default;
};
