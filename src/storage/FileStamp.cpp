/*
 * Tells whether a file still holds what was last read from or written to it, by metadata where
 * that suffices and by content hash otherwise. StampOf joins the metadata from StatFile to the
 * hash of the bytes in hand. StillSame later stats the path again, and reads and hashes the file
 * only when the metadata leaves doubt.
 */
#include "storage/FileStamp.h"

#include "storage/FileIO.h"
#include "storage/ParallelLoad.h"

#include <QDateTime>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <vector>

#include <sys/stat.h>

namespace {

// Fixed, so that hashes taken at different times compare.
constexpr size_t kHashSeed = 0x51756c6c6f77;
constexpr std::size_t kHashBlock = std::size_t(1) << 20;
constexpr unsigned kHashThreads = 4;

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
    // The clock is read before the stat, so a write in between cannot make the stamp look settled.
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
    // A large file's blocks are hashed on several threads (a load waits for
    // its hash), then the blocks' hashes are hashed; never 0, which means
    // "not known".
    const auto size = std::size_t(bytes.size());
    if (size < 2 * kHashBlock)
        return quint64(qHashBits(bytes.constData(), size, kHashSeed)) | 1;
    // Rounded up: 2.5 MiB gives three blocks, the last of half a MiB. Each call fills its own
    // slot, so thread timing cannot alter the result.
    std::vector<std::size_t> blocks((size + kHashBlock - 1) / kHashBlock);
    ParallelFor(blocks.size(), [&](std::size_t i) {
        const std::size_t at = i * kHashBlock;
        blocks[i] = qHashBits(bytes.constData() + at, std::min(kHashBlock, size - at), kHashSeed);
    }, std::min<unsigned>(kHashThreads, unsigned(blocks.size())));
    return quint64(qHashBits(blocks.data(), blocks.size() * sizeof(std::size_t), kHashSeed ^ size)) | 1;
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
    // A file changed at 10 s and stamped at 11 s is not settled, as 1 s is within the 2 s tick;
    // stamped at 13 s it is.
    const bool settled = seen->takenNs - std::max(seen->mtimeNs, seen->ctimeNs) > kTimestampTickNs;
    if (settled && now.SameMetadata(*seen))
        return true;
    QByteArray bytes;
    if (seen->hash == 0 || !ReadRegularFile(path, kMaxDocumentBytes, &bytes, nullptr))
        return false;
    if (bytes.size() != seen->size || ContentHash(bytes) != seen->hash)
        return false;
    // The fresh stamp carries no hash, so the known one is kept across the assignment.
    const quint64 hash = seen->hash;
    *seen = now;
    seen->hash = hash;
    return true;
}
