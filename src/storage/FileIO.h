#pragma once
#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// File reading and writing for the stores, every failure with its reason.

// Far beyond any schedule; a larger file is not one.
inline constexpr qint64 kMaxDocumentBytes = qint64(256) << 20;

// Reads a regular file (links followed) whole. Never blocks on opening (a
// FIFO or device is refused, not waited for) and stops reading past
// maxBytes, whatever size the file claims. The buffer *bytes holds is read
// into when it is large enough and not shared: files read one after the
// other then need no new buffer.
bool ReadRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error);

// Writes all of bytes and flushes; false with the device's reason on any
// short or failed write.
bool WriteAll(QIODevice &device, const QByteArray &bytes, QString *error);

// Replaces the file at path with bytes atomically: on any failure the old
// file stays byte-identical. A symbolic link stays a link to its new target.
bool ReplaceFile(const QString &path, const QByteArray &bytes, QString *error);

// Takes a file's bytes piece by piece; false when writing them failed.
using ByteSink = std::function<bool(const char *data, qsizetype size)>;
// Hands the whole content to its sink in order; false stops the replace.
using ByteProducer = std::function<bool(const ByteSink &write)>;
// ReplaceFile of what produce hands on, written out as it comes. If produce
// fails without a reason from the sink, *error is left to the caller.
bool ReplaceFile(const QString &path, const ByteProducer &produce, QString *error);
