#pragma once
#include <QString>

// The folder that holds the schedule files: "DocumentsFolder" from the
// settings when not empty, otherwise Quillow inside the user's documents
// folder. Native path without a trailing separator.
QString DocumentsFolder();
// Creates the folder when it is missing; false when it cannot be made.
bool EnsureDocumentsFolder();
