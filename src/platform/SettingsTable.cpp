/*
 * Looks up each Setting's row of stored name, default and range, and reads or writes the value
 * under that name through the Registry functions. Numbers are checked against the row when they
 * are read, not when they are written. The rows are found by position, so the table and the enum
 * must stay in step. Nothing is cached here: each read asks the store again.
 */
#include "platform/SettingsTable.h"

#include "platform/Registry.h"

#include <array>

namespace {

using R = SettingRow;

// Kept in the order of the enum; SettingInfo checks it.
const std::array kRows = {
    R{Setting::Color, "Color", R::Flag, 1, "", R::Any, 0, 0},
    R{Setting::LeftHand, "LeftHand", R::Number, 0, "", R::InRange, 0, 2},
    R{Setting::UseNative, "UseNative", R::Flag, 0, "", R::Any, 0, 0},
    R{Setting::Weekdays, "Weekdays", R::Flag, 0, "", R::Any, 0, 0},
    R{Setting::Autoscale, "Autoscale", R::Flag, 0, "", R::Any, 0, 0},
    R{Setting::Time1, "Time1", R::Number, 8, "", R::InRange, 0, 23},
    R{Setting::Time2, "Time2", R::Number, 18, "", R::InRange, 0, 23},
    R{Setting::AmPm, "AM/PM", R::Flag, 0, "", R::Any, 0, 0},
    R{Setting::ClearType, "ClearType", R::Flag, 0, "", R::Any, 0, 0},
    R{Setting::TextSize, "TextSize", R::Number, 1, "", R::InRange, 0, 2},
    R{Setting::ShowOnlyCurrent, "ShowOnlyCurrent", R::Flag, 0, "", R::Any, 0, 0},
    R{Setting::ExtCourseView, "ExtCourseView", R::Flag, 0, "", R::Any, 0, 0},
    R{Setting::ExternalWebBrowser, "ExternalWebBrowser", R::Flag, 0, "", R::Any, 0, 0},
    R{Setting::ShowDuration, "ShowDuration", R::Flag, 1, "", R::Any, 0, 0},
    R{Setting::UsedDatabases, "UsedDatabases", R::Text, 0, "", R::Any, 0, 0},
    R{Setting::DefaultDB, "DefaultDB", R::Text, 0, "", R::Any, 0, 0},
    R{Setting::XmlUrlCacheP, "XMLURLCacheP", R::Number, 0, "", R::Any, 0, 0},
    // 0 = choose from the screen's size.
    R{Setting::Zoom, "Zoom", R::Number, 0, "", R::InRange, 0, 4},
    R{Setting::DocumentsFolder, "DocumentsFolder", R::Text, 0, "", R::Any, 0, 0},
    R{Setting::SupportAddress, "supportAddress", R::Text, 0, "support@morvane.example", R::Any, 0, 0},
    // Minutes before a lecture; 0 = no lecture reminders.
    R{Setting::ReminderMinutes, "ReminderMinutes", R::Number, 10, "", R::InRange, 0, 1440},
    R{Setting::KeepRunningInTray, "KeepRunningInTray", R::Flag, 0, "", R::Any, 0, 0},
};

} // namespace

const SettingRow &SettingInfo(Setting id)
{
    // The enum value is the index: Time1 is the sixth enumerator, so its index is 5 and it finds
    // the sixth row. The assert sees a misplaced row only in builds that keep asserts, and only
    // when that setting is looked up.
    const SettingRow &row = kRows[static_cast<size_t>(id)];
    Q_ASSERT(row.id == id);
    return row;
}

QString SettingName(Setting id)
{
    return QString::fromLatin1(SettingInfo(id).name);
}

int ReadSetting(Setting id)
{
    const SettingRow &row = SettingInfo(id);
    const int v = RegReadInt(SettingName(id), row.defaultNumber);
    // Both ends are allowed, and a value outside is replaced by the default, not clamped: a stored
    // 24 for Time1 gives 8, not 23.
    if (row.check == SettingRow::InRange && (v < row.min || v > row.max))
        return row.defaultNumber;
    return v;
}

bool ReadFlag(Setting id)
{
    return ReadSetting(id) != 0;
}

QString ReadTextSetting(Setting id)
{
    // Presence decides, not emptiness, so a text stored as empty does not turn into the default.
    if (!HasSetting(id))
        return QString::fromUtf8(SettingInfo(id).defaultText);
    return RegReadString(SettingName(id));
}

void WriteSetting(Setting id, int value)
{
    // The range is not applied here; ReadSetting gives the default for a stored number outside it.
    RegWriteInt(SettingName(id), value);
}

void WriteTextSetting(Setting id, const QString &text)
{
    RegWriteString(SettingName(id), text);
}

bool HasSetting(Setting id)
{
    return RegHasValue(SettingName(id));
}

QString UrlHistoryName(int slot)
{
    return QStringLiteral("XMLURLCache%1").arg(slot);
}
