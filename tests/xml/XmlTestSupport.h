/*
 * Carries a schedule from text or bytes into a database and back to text by way of a pugixml
 * document, where a failure at either parsing or loading gives false and a failed write gives an
 * empty string.
 */
#pragma once
#include "common/TestDatabase.h"
#include "storage/xml/XmlDocumentIO.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <pugixml.hpp>

// A schedule document around the given item elements.
inline QString Schedule(const QString &items)
{
    return QStringLiteral("<schedule generator=\"Quillow\">") + items + QStringLiteral("</schedule>");
}

// Parses the text form into db; false when it is not well-formed.
inline bool LoadText(const QString &text, ScheduleDatabase &db)
{
    pugi::xml_document document;
    if (!ParseDocumentText(text, document))
        return false;
    return Succeeded(db.LoadDocument(document));
}

inline bool LoadBytes(const QByteArray &bytes, ScheduleDatabase &db)
{
    pugi::xml_document document;
    if (!ParseDocumentBytes(bytes, document))
        return false;
    return Succeeded(db.LoadDocument(document));
}

inline QString WriteText(ScheduleDatabase &db)
{
    // Starts as a failure, so a BuildDocument() that leaves it untouched does not pass for
    // success.
    HRESULT hr = E_FAIL;
    const auto document = db.BuildDocument(&hr);
    if (!document || Failed(hr))
        return {};
    bool ok = false;
    const QString text = SerializeDocumentText(*document, &ok);
    return ok ? text : QString();
}

inline QByteArray Encode(const QString &text, QStringConverter::Encoding encoding, bool bom)
{
    // The Default flag writes no byte order mark.
    QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(text);
}
