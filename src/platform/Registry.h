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
// Why the settings file is neither read nor written (it is not a regular file
// or a link to one), in words for the user; empty while it is in use.
QString RegistryProblem();
// How often the settings file has been read in this process: once, and again
// only after something else changed it.
int RegistryLoadCount();
