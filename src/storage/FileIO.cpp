#include "storage/FileIO.h"

#include "platform/StringTable.h"
#include "res/StringIds.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

private:
    int fd_;
};

} // namespace

bool ReadRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error)
{
    bytes->clear();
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
    QByteArray data;
    data.reserve(qsizetype(st.st_size) + 1);
    constexpr qint64 kChunk = qint64(1) << 20;
    for (;;) {
        // One byte more than allowed tells a file that grew past the limit.
        // The claimed size first (plus one byte to see the end), then chunks.
        const qint64 want = data.isEmpty() ? qint64(st.st_size) + 1 : kChunk;
        const qint64 room = std::min(want, maxBytes + 1 - data.size());
        if (room <= 0)
            return Fail(error, LoadString(IDS_REASON_TOO_LARGE));
        const qsizetype old = data.size();
        data.resize(old + qsizetype(room));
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

bool WriteAll(QIODevice &device, const QByteArray &bytes, QString *error)
{
    // A short write is not an error by itself; the next one tells.
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = device.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return Fail(error, device.errorString());
        done += qsizetype(n);
    }
    // A buffered device may fail only now, when it hands its buffer on.
    if (auto *file = qobject_cast<QFileDevice *>(&device)) {
        if (!file->flush() || file->error() != QFileDevice::NoError)
            return Fail(error, file->errorString());
    }
    return true;
}

bool ReplaceFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // Unbuffered: every write reaches the system at once, so that a full disk
    // fails the write itself and commit() is never asked to save a file whose
    // buffered flush failed (it would report success on Qt 6.4).
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Fail(error, file.errorString());
    if (!WriteAll(file, bytes, error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return Fail(error, file.errorString());
    return true;
}
