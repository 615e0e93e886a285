/*
 * Copies a download piece by piece into a file and supplies the numbers for its progress display.
 * TotalFor turns the announced size into the total that bounds Copy and scales Position.
 */
#include "download/DownloadTransfer.h"

#include "platform/net/UrlReader.h"

#include <QIODevice>

namespace DownloadTransfer {

qint64 TotalFor(qint64 size)
{
    if (size < 0)
        return kUnknownSizeTotal;
    return size == 0 ? kZeroSizeTotal : size;
}

// Result starts as Done, so only the failure branches set a status. Its done field counts bytes
// already written; a failed piece is not included.
Result Copy(UrlReader &reader, QIODevice &file, qint64 total, std::atomic<qint64> *progress)
{
    Result result;
    char buffer[UrlReader::kMaxRead];
    while (result.done < total) {
        // The last piece is cut to what remains: a total of 1300 is read as 512, 512 and 276.
        const qint64 chunk = std::min<qint64>(UrlReader::kMaxRead, total - result.done);
        const qint64 got = reader.Read(buffer, chunk);
        if (got < 0) {
            result.status = reader.Aborted() ? Result::Aborted : Result::ReadFailed;
            result.errorText = reader.ErrorText();
            return result;
        }
        if (got > 0 && file.write(buffer, got) != got) {
            result.status = Result::WriteFailed;
            result.errorText = file.errorString();
            return result;
        }
        result.done += got;
        // Relaxed order is enough because the counter publishes no other data to the thread that
        // reads it.
        if (progress)
            progress->store(result.done, std::memory_order_relaxed);
        // Tested before the short-read exit, so a final piece that crosses the limit is still
        // refused; exactly kMaxBytes passes.
        if (result.done > kMaxBytes) {
            result.status = Result::TooLarge;
            return result;
        }
        // A short read, including one of 0 bytes, ends the copy as Done even below total. This is
        // how a transfer of unknown size finishes.
        if (got < chunk)
            break;
    }
    return result;
}

int Position(qint64 done, qint64 total)
{
    if (total <= 0)
        return 0;
    // Multiplying first keeps the fraction: 300 of 1200 gives 250. Clamping done to total holds
    // the result at 1000 or below.
    return static_cast<int>(std::min<qint64>(done, total) * 1000 / total);
}

} // namespace DownloadTransfer
