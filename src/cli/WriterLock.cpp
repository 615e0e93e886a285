/*
 * Takes the lock file that SingleInstance names for the store's folder, and words the reason when
 * it cannot be had.
 */
#include "cli/WriterLock.h"

#include "platform/gui/SingleInstance.h"
#include "platform/ObjectStore.h"

#include <QDir>
#include <QFileInfo>

bool WriterLock::Acquire()
{
    const QString folder = QFileInfo(ObjectStorePath()).absolutePath();
    // The lock file can't be created in a folder that does not exist yet.
    QDir().mkpath(folder);
    const QString path = SingleInstance(folder).LockPath();
    lock_ = std::make_unique<QLockFile>(path);
    // With 0 a lock does not expire by age, however long its holder runs.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(100))
        return true;
    qint64 pid = 0;
    QString host, app;
    lock_->getLockInfo(&pid, &host, &app);
    reason_ = lock_->error() == QLockFile::LockFailedError
                  ? QStringLiteral("Quillow is running (process %1 on %2); close it first, so that no change is "
                                   "written behind its back")
                        .arg(pid)
                        .arg(host)
                  : QStringLiteral("cannot take the lock %1").arg(path);
    return false;
}
