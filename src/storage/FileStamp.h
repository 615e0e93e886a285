#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// What Quillow last knew of a file it read or wrote: enough to tell, before
// writing it again or when the folder changes, whether another program has
// written it since.
struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0; // no program can set it back, unlike the modification time
    quint64 inode = 0;  // an atomic replace changes it
    quint64 device = 0;
    qint64 takenNs = 0; // when the file was looked at
    quint64 hash = 0;   // of the whole content; 0 until known

    // Same file, same metadata (the hash is not compared).
    bool SameMetadata(const FileStamp &other) const;
};

// Coarser than any file system's timestamps (FAT keeps two seconds): a
// stamp taken this long after the file's last change settles it by metadata.
inline constexpr qint64 kTimestampTickNs = qint64(2'000'000'000);

// The metadata of path, without its content's hash; exists is false when
// nothing (or no regular file) is there.
FileStamp StatFile(const QString &path);
quint64 ContentHash(QByteArrayView bytes);
// The stamp of bytes just read from or written to path.
FileStamp StampOf(const QString &path, const QByteArray &bytes);

// Whether path still holds what *seen describes. The content is read and
// hashed only when the metadata does not settle it: it differs (a program
// that wrote the same bytes again, or only touched the file), or it was taken
// so soon after the last write that a second write within the same timestamp
// tick would not show. A match by content brings *seen up to date.
bool StillSame(FileStamp *seen, const QString &path);
