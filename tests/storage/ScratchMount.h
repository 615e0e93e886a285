#pragma once
// A small tmpfs of the test's own, for full disks and read-only folders that
// hold as root too. Mounted in a private mount namespace of the calling
// thread, so nothing leaks to the machine even when the test dies; unmounted
// when the object goes.
#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

class ScratchMount {
public:
    // Mounts `bytes` of tmpfs on the folder dir (which must exist).
    ScratchMount(const QString &dir, qint64 bytes) : dir_(QFile::encodeName(dir))
    {
        if (!EnterPrivateNamespace())
            return;
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        ok_ = ::mount("tmpfs", dir_.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~ScratchMount()
    {
        if (ok_)
            ::umount2(dir_.constData(), MNT_DETACH);
    }
    ScratchMount(const ScratchMount &) = delete;
    ScratchMount &operator=(const ScratchMount &) = delete;

    bool ok() const { return ok_; }

    bool RemountReadOnly()
    {
        return ::mount(nullptr, dir_.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    // Writes a filler file until the file system is full; true once it is.
    bool Fill()
    {
        const QByteArray path = dir_ + "/filler";
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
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
    void Empty() { ::unlink((dir_ + "/filler").constData()); }

private:
    static bool EnterPrivateNamespace()
    {
        static const bool entered = ::unshare(CLONE_NEWNS) == 0
                                    && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return entered;
    }

    QByteArray dir_;
    bool ok_ = false;
};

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
