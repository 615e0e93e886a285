#pragma once
// Places that fail on purpose, for tests that run as root (where permissions
// do not bind): a small tmpfs mounted in the test's own folder, read-only or
// full, and private device nodes made there with mknod. Never the real /dev.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

class TmpfsMount {
public:
    // Mounts a tmpfs of sizeBytes at path (created when missing).
    TmpfsMount(const QString &path, qint64 sizeBytes) : path_(path)
    {
        QDir().mkpath(path);
        const QByteArray options = "size=" + QByteArray::number(sizeBytes) + ",mode=0755";
        mounted_ = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~TmpfsMount()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool IsMounted() const { return mounted_; }
    // Makes the mount read-only (EROFS for every writer, root included).
    bool MakeReadOnly()
    {
        return mounted_
            && ::mount("tmpfs", QFile::encodeName(path_).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    QString Path() const { return path_; }

private:
    QString path_;
    bool mounted_ = false;
};

// A character device node at path, a private copy of the kernel's zero
// (1, 5) or null (1, 3) device; false when it cannot be made.
inline bool MakeCharDevice(const QString &path, unsigned major, unsigned minor)
{
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(major, minor)) == 0;
}

// A named pipe at path: opening it for reading blocks until a writer comes.
inline bool MakeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0666) == 0;
}
