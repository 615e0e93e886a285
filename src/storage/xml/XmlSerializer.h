#pragma once
#include <QByteArray>
#include <QString>
#include <string>

namespace pugi {
class xml_document;
}

// Writes a document without white space of its own. Text is escaped so that
// it reads back as it was: a carriage return in text becomes "&#13;" (the
// reader's line-end rule would turn a raw one into a line feed), and a
// character XML 1.0 cannot hold becomes U+FFFD. The document is written once,
// in UTF-8, and converted to its UTF-16 form in one pass.
namespace XmlSerializer {

std::string Utf8Form(const pugi::xml_document &document);
// Appends the escaped form of a UTF-8 value (an attribute's or a text's).
void AppendEscaped(std::string &out, const char *utf8, bool attribute);
// UTF-16 little-endian with a byte-order mark.
QByteArray FileForm(const pugi::xml_document &document);
QString TextForm(const pugi::xml_document &document);

} // namespace XmlSerializer
