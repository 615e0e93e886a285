#pragma once
#include <QUrl>

// The help page quillow.htm at its "help" anchor: where the program is
// installed (share/quillow), beside the program as it is built, or else a
// copy of the one built into the program.
QUrl HelpPageUrl();

// Opens the help page in the desktop's viewer; a failure is not reported.
void ShowHelp();
