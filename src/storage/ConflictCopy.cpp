/*
 * Saves bytes under a new name beside a file, trying rising numbers until the file system accepts
 * a name as new. WriteConflictCopy links a finished temporary file to that name and turns to
 * WriteNewFile where linking is not possible. The list of notes is separate: the writers do not
 * add to it, so whoever makes a copy calls NoteConflictCopy for TakeConflictCopies to find it.
 */
#include "storage/ConflictCopy.h"

#include "storage/FileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Far more than one minute of conflicting saves can make.
constexpr int kMaxNumber = 1000;

// Shared by the whole process and not locked.
QList<ConflictCopyNote> &Notes()
{
    static QList<ConflictCopyNote> notes;
    return notes;
}

QString Suffix(const QDateTime &when, int number)
{
    QString suffix = QStringLiteral(" (conflict %1)").arg(when.toString(QStringLiteral("yyyy-MM-dd HH-mm")));
    if (number > 1)
        suffix += u' ' + QString::number(number);
    return suffix;
}

} // namespace

QString ConflictName(const QString &name, const QDateTime &when, int number)
{
    return name + Suffix(when, number);
}

QString ConflictPath(const QString &path, const QDateTime &when, int number)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot counts only after the first character of the file name. In "/d/plan.xml" the slash is
    // at 2 and the dot at 7, so the suffix goes before ".xml"; in "/d/.plan" the dot is at 3, so
    // it goes to the end. A dot in a folder name lies before the slash and is passed over.
    const qsizetype end = dot > slash + 1 ? dot : path.size();
    return path.left(end) + Suffix(when, number) + path.mid(end);
}

namespace {

// Returns false so that a caller can set the reason and leave in one statement.
bool Fail(QString *error, int code)
{
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
    return false;
}

// For a file system without hard links: created exclusively and written in place.
bool WriteNewFile(const QString &path, const QByteArray &bytes, QString *copyPath, QString *error)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (int number = 1; number <= kMaxNumber; ++number) {
        const QString target = ConflictPath(path, now, number);
        QFile file(target);
        // NewOnly makes the open fail on a name that exists, so checking and creating are one
        // step.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // A taken name moves on to the next number; another failure would only repeat, so it
            // ends the search. exists follows links, so a link to nothing is asked for separately.
            if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
                continue;
            if (error)
                *error = file.errorString();
            return false;
        }
        if (!WriteAll(file, bytes, error) || ::fsync(file.handle()) != 0) {
            // A reason already given is kept; otherwise errno supplies one.
            if (error && error->isEmpty())
                *error = QString::fromLocal8Bit(std::strerror(errno));
            // Here the file has its final name from the start, so a partial one must be removed.
            file.remove();
            return false;
        }
        *copyPath = target;
        return true;
    }
    return Fail(error, EEXIST);
}

} // namespace

// The temporary file lies in the target's folder because a hard link cannot cross file systems.
bool WriteConflictCopy(const QString &path, const QByteArray &bytes, QString *copyPath, QString *error)
{
    // Written whole under a temporary name first, then linked to its own
    // name: a link never replaces a file, and no half copy ever shows.
    QTemporaryFile temp(QFileInfo(path).absolutePath() + QStringLiteral("/.quillow-conflict-XXXXXX"));
    if (!temp.open()) {
        if (error)
            *error = temp.errorString();
        return false;
    }
    if (!WriteAll(temp, bytes, error))
        return false;
    // Flushed before linking, so the final name does not appear ahead of its data.
    if (::fsync(temp.handle()) != 0)
        return Fail(error, errno);
    temp.close();
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray from = QFile::encodeName(temp.fileName());
    for (int number = 1; number <= kMaxNumber; ++number) {
        const QString target = ConflictPath(path, now, number);
        // Once linked, the data has two names; the temporary one goes when temp is destroyed, and
        // the copy stays.
        if (::link(from.constData(), QFile::encodeName(target).constData()) == 0) {
            *copyPath = target;
            return true;
        }
        // These errors concern linking itself, so another number would not help.
        if (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK)
            return WriteNewFile(path, bytes, copyPath, error);
        if (errno != EEXIST)
            return Fail(error, errno);
    }
    return Fail(error, EEXIST);
}

void NoteConflictCopy(const QString &originalKey, const QString &copyKey)
{
    Notes().append({originalKey, copyKey});
}

QList<ConflictCopyNote> TakeConflictCopies()
{
    // Empties the list as it returns it, so each note is handed out once.
    return std::exchange(Notes(), {});
}
