#pragma once
#include "storage/xml/ScheduleTextLoad.h"

#include <QByteArray>
#include <QString>

namespace pugi {
class xml_document;
}
class ScheduleDatabase;

// The serialised forms of a schedule document.
// File form: UTF-16 little-endian with a byte-order mark. Readers also take
// UTF-8 and UTF-16 of either byte order, with or without a declaration.
bool ParseDocumentBytes(const QByteArray &bytes, pugi::xml_document &document);
// The same, taking the bytes over and freeing them once converted, so that a
// large file and its parsed document are not held at once.
bool ParseDocumentBytes(QByteArray &&bytes, pugi::xml_document &document);
// Loads a file's bytes into the database: the same items and refusals as
// ParseDocumentBytes, IsScheduleDocument and LoadDocument, in less time and
// memory (see LoadScheduleText). The bytes are worked on in place: a UTF-16
// file's UTF-8 form is written over them, so that a large file is held only
// once. What they hold afterwards is of no use but their buffer is, for the
// next file's read.
TextLoad LoadScheduleBytes(QByteArray &bytes, ScheduleDatabase &database, std::size_t childrenPerPart = 0,
                           std::size_t pieceBytes = 0);
inline TextLoad LoadScheduleBytes(QByteArray &&bytes, ScheduleDatabase &database, std::size_t childrenPerPart = 0,
                                  std::size_t pieceBytes = 0)
{
    return LoadScheduleBytes(bytes, database, childrenPerPart, pieceBytes);
}
// Text form: one UTF-16 string (memory store, clipboard, object-store record).
bool ParseDocumentText(const QString &text, pugi::xml_document &document);
// Reads a whole file; false when it is missing, unreadable or not well-formed.
bool LoadDocumentFile(const QString &path, pugi::xml_document &document);

QByteArray SerializeDocumentBytes(const pugi::xml_document &document);
// False in *ok when the document cannot be serialised.
QString SerializeDocumentText(const pugi::xml_document &document, bool *ok = nullptr);
