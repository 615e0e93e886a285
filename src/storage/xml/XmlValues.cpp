#include "storage/xml/XmlValues.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <cstring>

namespace XmlValues {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

bool IsBadControl(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// U+FFFE or U+FFFF at text[i] (a UTF-8 lead byte EF BF BE/BF).
bool IsNonCharacter(const std::string &text, std::size_t i)
{
    return static_cast<unsigned char>(text[i]) == 0xEF && i + 2 < text.size()
           && static_cast<unsigned char>(text[i + 1]) == 0xBF
           && (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE;
}

void ReplaceNonXml(std::string &out)
{
    std::size_t i = 0;
    while (i < out.size() && !IsBadControl(static_cast<unsigned char>(out[i])) && !IsNonCharacter(out, i))
        ++i;
    if (i == out.size())
        return; // the usual case: nothing to replace
    std::string fixed(out, 0, i);
    for (; i < out.size(); ++i) {
        if (IsBadControl(static_cast<unsigned char>(out[i]))) {
            fixed += kReplacement;
        } else if (IsNonCharacter(out, i)) {
            fixed += kReplacement;
            i += 2;
        } else {
            fixed += out[i];
        }
    }
    out.swap(fixed);
}

} // namespace

QString ToQString(const char *utf8)
{
    return ToQString(std::string_view(utf8));
}

QString ToQString(std::string_view text)
{
    if (text.empty())
        return {};
    const char *const utf8 = text.data();
    const auto length = static_cast<qsizetype>(text.size());
    // fromUtf8 drops a leading U+FEFF as a byte-order mark; in a value it is text.
    if (length >= 3 && std::memcmp(utf8, "\xEF\xBB\xBF", 3) == 0) {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return decoder(QByteArrayView(utf8, length));
    }
    return QString::fromUtf8(utf8, length);
}

void ToUtf8(QStringView text, std::string &out)
{
    // At most three bytes a UTF-16 unit; Qt's encoder is vectorised and writes
    // an unpaired surrogate as U+FFFD.
    out.resize(static_cast<std::size_t>(text.size()) * 3);
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    char *const end = encoder.appendToBuffer(out.data(), text);
    out.resize(static_cast<std::size_t>(end - out.data()));
    ReplaceNonXml(out);
}

} // namespace XmlValues
