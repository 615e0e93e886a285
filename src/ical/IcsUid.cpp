/*
 * Builds each UID from a SHA-1 hash over kind, database, identity and a repeat count. Counts last
 * as long as the object, so each export needs a fresh one and must visit equal items in the same
 * order.
 */
#include "ical/IcsUid.h"

#include "model/Course.h"
#include "model/Lecture.h"
#include "model/Task.h"

#include <QCryptographicHash>

QString IcsUid::Make(const QString &kind, const QString &identity)
{
    // The zero characters keep "ab" + "c" apart from "a" + "bc".
    const QString key = kind + QChar(0) + database_ + QChar(0) + identity;
    const int n = seen_[key]++;
    const QByteArray hash = QCryptographicHash::hash((key + QChar(0) + QString::number(n)).toUtf8(),
                                                     QCryptographicHash::Sha1);
    return QString::fromLatin1(hash.toHex().left(24)) + QStringLiteral("-") + kind + QStringLiteral("@quillow");
}

QString IcsUid::ForLecture(const Lecture &l)
{
    return Make(QStringLiteral("lecture"),
                l.course + QChar(0) + QString::number(l.weekday) + QChar(0) + QString::number(l.start));
}

QString IcsUid::ForTask(const Task &t)
{
    return Make(QStringLiteral("task"), t.course + QChar(0) + t.type + QChar(0) + t.subject);
}

QString IcsUid::ForCourse(const Course &c)
{
    return Make(QStringLiteral("course"), c.name);
}
