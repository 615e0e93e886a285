#pragma once
#include <QString>
#include <atomic>

class QIODevice;
class UrlReader;

// The copy loop of a download: pieces of at most 512 bytes through one
// buffer, from the reader to the file, until `total` bytes are in or a read
// returns fewer than it asked for.
namespace DownloadTransfer {

// What a size of 0 counts as, and the total when the size is unknown.
inline constexpr qint64 kZeroSizeTotal = 134217728;
inline constexpr qint64 kUnknownSizeTotal = 4294967295LL;
// The largest file the document reader accepts.
inline constexpr qint64 kMaxBytes = qint64(256) << 20;

// The total that the progress is measured against, for an announced size
// (-1 when unknown).
qint64 TotalFor(qint64 size);

struct Result {
    enum Status { Done, ReadFailed, WriteFailed, TooLarge, Aborted };
    Status status = Done;
    QString errorText; // the reader's or the file's own text
    qint64 done = 0;
};

// `done` is updated after every piece, for a progress display on another
// thread.
Result Copy(UrlReader &reader, QIODevice &file, qint64 total, std::atomic<qint64> *done = nullptr);

// The progress position, 0 to 1000.
int Position(qint64 done, qint64 total);

} // namespace DownloadTransfer
