#pragma once
// Places that fail on purpose, for tests that run as root (where permissions
// do not bind): a small tmpfs mounted in the test's own folder, read-only or
// full, private device nodes made there with mknod, and a device that fails
// its writes. Never the real /dev.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace TmpfsDetail {
// A mount namespace of the test's own, so that a mount left behind by a test
// that dies goes with the process. Entered before main, while the process has
// one thread, so that every thread started later sees the same mounts. Where
// it cannot be entered, mounts go to the machine's namespace and are undone
// by the destructor.
inline bool EnterPrivateNamespace()
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}
inline const bool privateNamespace = EnterPrivateNamespace();
} // namespace TmpfsDetail

class TmpfsMount {
public:
    // Mounts a tmpfs of sizeBytes at path (created when missing).
    TmpfsMount(const QString &path, qint64 sizeBytes) : path_(path)
    {
        QDir().mkpath(path);
        const QByteArray options = "size=" + QByteArray::number(sizeBytes) + ",mode=0755";
        mounted_ = ::mount("tmpfs", Native().constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~TmpfsMount()
    {
        if (mounted_)
            ::umount2(Native().constData(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool IsMounted() const { return mounted_; }
    // Makes the mount read-only (EROFS for every writer, root included).
    bool MakeReadOnly()
    {
        return mounted_ && ::mount("tmpfs", Native().constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // Writes a filler file until the file system is full; true once it is.
    bool Fill()
    {
        const int fd = ::open(FillerPath().constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        bool full = false;
        for (int i = 0; i < 1 << 20 && !full; ++i)
            full = ::write(fd, block.constData(), size_t(block.size())) < 0 && errno == ENOSPC;
        ::close(fd);
        return full;
    }
    // Makes room again.
    void Empty() { ::unlink(FillerPath().constData()); }
    QString Path() const { return path_; }

private:
    QByteArray Native() const { return QFile::encodeName(path_); }
    QByteArray FillerPath() const { return Native() + "/filler"; }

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

// A device that accepts `limit` bytes and then fails every write, as a full
// disk does: for write paths that take any QIODevice.
class FailDevice : public QIODevice {
public:
    explicit FailDevice(qint64 limit) : limit_(limit) {}
    QByteArray written;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 room = limit_ - written.size();
        if (room <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 n = std::min(room, size);
        written.append(data, qsizetype(n));
        return n;
    }

private:
    qint64 limit_;
};
