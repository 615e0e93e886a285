#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// When a file or record that Quillow is about to write was changed by another
// program since Quillow read it, neither version is given up: Quillow's goes
// beside the other one under a name that says so.

// "name (conflict YYYY-MM-DD HH-MM)" for a store key, with number > 1
// appended as " 2", " 3"... when that name is taken.
QString ConflictName(const QString &name, const QDateTime &when, int number = 1);
// The same for a file: the suffix goes before the extension, in the same folder.
QString ConflictPath(const QString &path, const QDateTime &when, int number = 1);

// Writes bytes to a new file beside path, named by ConflictPath, never
// replacing a file that is there; the name used goes to *copyPath. False
// with the reason when no copy could be written (nothing is left behind then).
bool WriteConflictCopy(const QString &path, const QByteArray &bytes, QString *copyPath, QString *error);

// Conflict copies made since they were last taken, each with the key of the
// database it was split from, so that the copy can be put in use with it.
struct ConflictCopyNote {
    QString originalKey;
    QString copyKey;
};
void NoteConflictCopy(const QString &originalKey, const QString &copyKey);
QList<ConflictCopyNote> TakeConflictCopies();
