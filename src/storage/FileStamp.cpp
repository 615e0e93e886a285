#include "storage/FileStamp.h"

#include "storage/FileIO.h"

#include <QDateTime>
#include <QFile>
#include <QHash>

#include <sys/stat.h>

namespace {

// Fixed, so that hashes taken at different times compare.
constexpr size_t kHashSeed = 0x51756c6c6f77;

qint64 Nanoseconds(const struct timespec &t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

qint64 NowNs()
{
    return QDateTime::currentMSecsSinceEpoch() * 1'000'000;
}

} // namespace

bool FileStamp::SameMetadata(const FileStamp &other) const
{
    return exists == other.exists && size == other.size && mtimeNs == other.mtimeNs && ctimeNs == other.ctimeNs
           && inode == other.inode && device == other.device;
}

FileStamp StatFile(const QString &path)
{
    FileStamp stamp;
    stamp.takenNs = NowNs();
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return stamp;
    stamp.exists = true;
    stamp.size = st.st_size;
    stamp.mtimeNs = Nanoseconds(st.st_mtim);
    stamp.ctimeNs = Nanoseconds(st.st_ctim);
    stamp.inode = st.st_ino;
    stamp.device = st.st_dev;
    return stamp;
}

quint64 ContentHash(QByteArrayView bytes)
{
    // Never 0, which means "not known".
    return quint64(qHashBits(bytes.constData(), size_t(bytes.size()), kHashSeed)) | 1;
}

FileStamp StampOf(const QString &path, const QByteArray &bytes)
{
    FileStamp stamp = StatFile(path);
    stamp.hash = ContentHash(bytes);
    return stamp;
}

bool StillSame(FileStamp *seen, const QString &path)
{
    const FileStamp now = StatFile(path);
    if (!now.exists || !seen->exists || now.size != seen->size)
        return false;
    const bool settled = seen->takenNs - std::max(seen->mtimeNs, seen->ctimeNs) > kTimestampTickNs;
    if (settled && now.SameMetadata(*seen))
        return true;
    QByteArray bytes;
    if (seen->hash == 0 || !ReadRegularFile(path, kMaxDocumentBytes, &bytes, nullptr))
        return false;
    if (bytes.size() != seen->size || ContentHash(bytes) != seen->hash)
        return false;
    const quint64 hash = seen->hash;
    *seen = now;
    seen->hash = hash;
    return true;
}
