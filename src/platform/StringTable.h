#pragma once
#include <QString>
#include <QStringList>

// Every message and label of the program, by its resource number. The texts
// live in res/strings.txt (compiled into the core library as a resource).
QString LoadString(int id);

// True when the table holds a text for id (an empty text counts).
bool HasString(int id);

// A printf-style text with its %s and %d filled from args, in order; further
// placeholders stay as they are, extra args are dropped. Inserted text is
// never scanned again, so an argument holding "%s" stays literal.
QString FormatText(const QString &format, const QStringList &args);
// The text of string id, filled as FormatText does.
QString FormatString(int id, const QStringList &args);
// The text of string id followed by where (a path, when known) and why it
// failed; the bare text when there is no reason to add (it was shown already).
QString FailureText(int id, const QString &where, const QString &why);
