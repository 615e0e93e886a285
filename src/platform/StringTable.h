#pragma once
#include <QString>

// Every message and label of the program, by its resource number. The texts
// live in res/strings.txt (compiled into the core library as a resource).
QString LoadString(int id);

// True when the table holds a text for id (an empty text counts).
bool HasString(int id);
