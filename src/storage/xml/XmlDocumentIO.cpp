// Placeholder until the XML format lands.
#include "storage/xml/XmlDocumentIO.h"

#include <pugixml.hpp>

bool ParseDocumentBytes(const QByteArray &, pugi::xml_document &) { return false; }
bool ParseDocumentText(const QString &, pugi::xml_document &) { return false; }
bool LoadDocumentFile(const QString &, pugi::xml_document &) { return false; }
QByteArray SerializeDocumentBytes(const pugi::xml_document &) { return {}; }
QString SerializeDocumentText(const pugi::xml_document &, bool *ok)
{
    if (ok) *ok = false;
    return {};
}
