#include "storage/FileIO.h"

#include "platform/StringTable.h"
#include "res/StringIds.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <utility>
#include <unistd.h>
#if defined(__linux__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace {

QString SystemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool Fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

} // namespace

namespace {

// Brings a new buffer's pages in from here, before read() copies into them.
// A page the kernel first meets while it copies is faulted in under the lock
// of the whole address space, which every library mapped and every heap
// grown holds against it: with files loading on several threads while the
// program starts, the readers would queue there. Faulted in here, each page
// takes only the lock of its own mapping.
void TouchPages(char *begin, size_t size)
{
    constexpr size_t kPage = 4096; // the smallest page there is
    for (size_t at = 0; at < size; at += kPage)
        begin[at] = 0;
}

} // namespace

bool ReadRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error)
{
    QByteArray data = std::move(*bytes);
    data.resize(0); // the capacity stays
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    FileDescriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return Fail(error, SystemError(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return Fail(error, SystemError(errno));
    if (!S_ISREG(st.st_mode))
        return Fail(error, LoadString(IDS_REASON_NOT_REGULAR));
    if (st.st_size > maxBytes)
        return Fail(error, LoadString(IDS_REASON_TOO_LARGE));
    data.reserve(qsizetype(st.st_size) + 1);
    constexpr qint64 kChunk = qint64(1) << 20;
    for (;;) {
        // One byte more than allowed tells a file that grew past the limit.
        // The claimed size first (plus one byte to see the end), then what
        // the buffer has room for, then chunks: the read that sees the end
        // needs no larger buffer.
        const qint64 spare = data.capacity() - data.size();
        const qint64 want = data.isEmpty() ? qint64(st.st_size) + 1 : spare > 0 ? std::min(spare, kChunk) : kChunk;
        const qint64 room = std::min(want, maxBytes + 1 - data.size());
        if (room <= 0)
            return Fail(error, LoadString(IDS_REASON_TOO_LARGE));
        const qsizetype old = data.size();
        data.resize(old + qsizetype(room));
        TouchPages(data.data() + old, size_t(room));
        const ssize_t got = ::read(fd.get(), data.data() + old, size_t(room));
        if (got < 0) {
            if (errno == EINTR) {
                data.resize(old);
                continue;
            }
            return Fail(error, SystemError(errno));
        }
        data.resize(old + got);
        if (got == 0)
            break;
    }
    *bytes = std::move(data);
    return true;
}

namespace {

bool WriteRange(QIODevice &device, const char *data, qsizetype size, QString *error)
{
    // A short write is not an error by itself; the next one tells.
    for (qsizetype done = 0; done < size;) {
        const qint64 n = device.write(data + done, size - done);
        if (n <= 0)
            return Fail(error, device.errorString());
        done += qsizetype(n);
    }
    return true;
}

bool Flush(QIODevice &device, QString *error)
{
    // A buffered device may fail only now, when it hands its buffer on.
    if (auto *file = qobject_cast<QFileDevice *>(&device)) {
        if (!file->flush() || file->error() != QFileDevice::NoError)
            return Fail(error, file->errorString());
    }
    return true;
}

// The file a replace is about to drop, held open across the rename: the
// rename then only unlinks it, and its storage is freed when the last
// descriptor closes, on a thread of its own. On a local file system that
// freeing (with online discard, a wait for the device) is otherwise a large
// part of saving a large file. Network file systems treat open files
// specially on rename, so they are left alone, and so is tmpfs, which frees
// in memory at once and where a full disk should have its room back as soon
// as the save returns.
class DroppedFile {
public:
    explicit DroppedFile(const QString &path)
    {
#if defined(__linux__)
        // Only a regular file is opened at all: opening a device can act.
        const QByteArray name = QFile::encodeName(path);
        struct stat st {};
        if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return;
        FileDescriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct statfs fs {};
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1
            || ::fstatfs(fd.get(), &fs) != 0)
            return;
        switch (static_cast<unsigned long>(fs.f_type)) {
        case EXT4_SUPER_MAGIC: // also ext2 and ext3
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case F2FS_SUPER_MAGIC:
            fd_ = fd.release();
            break;
        default:
            break;
        }
#else
        (void)path;
#endif
    }
    ~DroppedFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    DroppedFile(const DroppedFile &) = delete;
    DroppedFile &operator=(const DroppedFile &) = delete;

    // After the replace: nothing waits for the old storage to be freed.
    void CloseAside()
    {
        if (fd_ < 0)
            return;
        try {
            std::thread([fd = fd_] { ::close(fd); }).detach();
            fd_ = -1;
        } catch (const std::system_error &) {
            // no thread to spare: closed here, by the destructor
        }
    }

private:
    int fd_ = -1;
};

} // namespace

bool WriteAll(QIODevice &device, const QByteArray &bytes, QString *error)
{
    return WriteRange(device, bytes.constData(), bytes.size(), error) && Flush(device, error);
}

bool ReplaceFile(const QString &path, const QByteArray &bytes, QString *error)
{
    return ReplaceFile(
        path, [&](const ByteSink &write) { return write(bytes.constData(), bytes.size()); }, error);
}

bool ReplaceFile(const QString &path, const ByteProducer &produce, QString *error)
{
    QSaveFile file(path);
    // Unbuffered: every write reaches the system at once, so that a full disk
    // fails the write itself and commit() is never asked to save a file whose
    // buffered flush failed (it would report success on Qt 6.4).
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Fail(error, file.errorString());
    qint64 written = 0;
    const ByteSink write = [&](const char *data, qsizetype size) {
        if (!WriteRange(file, data, size, error))
            return false;
#if defined(__linux__)
        // The device starts on each piece at once, while the rest is made;
        // only a hint: the sync at commit is what makes the file durable.
        if (size > 0)
            ::sync_file_range(file.handle(), written, size, SYNC_FILE_RANGE_WRITE);
#endif
        written += size;
        return true;
    };
    if (!produce(write) || !Flush(file, error)) {
        file.cancelWriting();
        return false;
    }
    DroppedFile dropped(path);
    if (!file.commit())
        return Fail(error, file.errorString());
    dropped.CloseAside();
    return true;
}
