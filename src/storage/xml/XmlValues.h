#pragma once
#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

// Values of the schedule document as pugixml holds them (UTF-8), read and
// written without going through a QByteArray for every attribute.
namespace XmlValues {

// n brought into 0..m-1: the remainder of a negative n is shifted up by m.
constexpr int Wrap(int n, int m) { return ((n % m) + m) % m; }

QString ToQString(const char *utf8);
QString ToQString(std::string_view utf8);
// Replaces out with the UTF-8 form of text. Every character that XML 1.0
// cannot hold (controls other than tab, line feed and carriage return, U+FFFE,
// U+FFFF, unpaired surrogates) becomes U+FFFD, so that every reader takes the
// document.
void ToUtf8(QStringView text, std::string &out);

} // namespace XmlValues
