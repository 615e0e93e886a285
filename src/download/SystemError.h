#pragma once
#include <QString>

// An error box with the system's or libcurl's own text for a failure, or
// "unknown error" when there is none.
void ShowSystemError(const QString &systemText);
// The same with the text of an errno value.
void ShowSystemErrorCode(int errorNumber);
