#pragma once
#include <QString>

// The program's values under "Software\Morvane\Quillow", kept with QSettings
// (organisation "Morvane", application "Quillow"). Reads fall back to the
// default, writes go through at once and fail silently.
int RegReadInt(const QString &name, int defaultValue);
QString RegReadString(const QString &name);
bool RegHasValue(const QString &name);
void RegWriteInt(const QString &name, int value);
void RegWriteString(const QString &name, const QString &text);

// Where the values live (the QSettings file), for messages and tests.
QString RegistryFilePath();
