#pragma once
#include <QString>

// Every value the program keeps under "Software\Morvane\Quillow": one row
// each (stored name, kind, default, how a stored value is checked). Every
// reader and writer of a setting goes through this table.
enum class Setting {
    Color,
    LeftHand,
    UseNative,
    Weekdays,
    Autoscale,
    Time1,
    Time2,
    AmPm,
    ClearType,
    TextSize,
    ShowOnlyCurrent,
    ExtCourseView,
    ExternalWebBrowser,
    ShowDuration,
    UsedDatabases,
    DefaultDB,
    XmlUrlCacheP,
    Zoom,
    DocumentsFolder,
    SupportAddress,
    ReminderMinutes,
    KeepRunningInTray,
};

struct SettingRow {
    enum Kind { Flag, Number, Text };
    enum Check {
        Any,     // any stored number or text
        InRange, // a number outside [min, max] reads as the default
    };

    Setting id;
    const char *name;
    Kind kind;
    int defaultNumber;
    const char *defaultText;
    Check check;
    int min;
    int max;
};

const SettingRow &SettingInfo(Setting id);
QString SettingName(Setting id);

// Reads a number or flag setting, checked by its row; missing gives the default.
int ReadSetting(Setting id);
bool ReadFlag(Setting id);
// Reads a text setting whole; missing gives the row's default text.
QString ReadTextSetting(Setting id);
void WriteSetting(Setting id, int value);
void WriteTextSetting(Setting id, const QString &text);
// True when the value is stored at all.
bool HasSetting(Setting id);

// The URL history slots "XMLURLCache0" to "XMLURLCache9".
inline constexpr int kUrlHistorySlots = 10;
QString UrlHistoryName(int slot);
