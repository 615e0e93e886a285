#include "storage/xml/XmlDocumentIO.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>
#include <pugixml.hpp>

namespace {

// Far beyond any schedule; a larger file is not one, and parsing it would
// need several times its size in memory.
constexpr qint64 kMaxDocumentBytes = qint64(256) << 20;

// The byte order of a UTF-16 document: by its byte-order mark, or by the
// zero byte of its first character when it has none (pugixml itself tells
// BOM-less UTF-16 only when the text begins with "<").
std::optional<QStringConverter::Encoding> Utf16Order(const QByteArray &bytes)
{
    if (bytes.size() < 2)
        return std::nullopt;
    const auto b = [&](qsizetype i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0xFFu; };
    const bool utf32 = bytes.size() >= 4 && ((b(0) == 0 && b(1) == 0) || (b(2) == 0 && b(3) == 0));
    if (b(0) == 0xFF && b(1) == 0xFE)
        return utf32 ? std::nullopt : std::optional(QStringConverter::Utf16LE);
    if (b(0) == 0xFE && b(1) == 0xFF)
        return QStringConverter::Utf16BE;
    if (utf32)
        return std::nullopt;
    if (b(0) == 0 && b(1) != 0)
        return QStringConverter::Utf16BE;
    if (b(0) != 0 && b(1) == 0)
        return QStringConverter::Utf16LE;
    return std::nullopt;
}

bool Parsed(pugi::xml_document &document, const pugi::xml_parse_result &result)
{
    if (result)
        return true;
    document.reset(); // nothing of a broken document is half-loaded
    return false;
}

class ByteWriter final : public pugi::xml_writer {
public:
    explicit ByteWriter(QByteArray &out) : out_(out) {}
    void write(const void *data, size_t size) override
    {
        out_.append(static_cast<const char *>(data), static_cast<qsizetype>(size));
    }

private:
    QByteArray &out_;
};

// pugixml parses UTF-8 natively and converts anything else first, with a
// converter several times slower than Qt's; UTF-16 is therefore handed to it
// as UTF-8.
bool ParseUtf8(const QByteArray &utf8, pugi::xml_document &document)
{
    return Parsed(document, document.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()),
                                                 pugi::parse_default, pugi::encoding_utf8));
}

} // namespace

bool ParseDocumentBytes(const QByteArray &bytes, pugi::xml_document &document)
{
    if (const auto order = Utf16Order(bytes)) {
        QStringDecoder decoder(*order); // drops the byte-order mark
        return ParseUtf8(QString(decoder(bytes)).toUtf8(), document);
    }
    return Parsed(document, document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                                                 pugi::parse_default, pugi::encoding_auto));
}

bool ParseDocumentText(const QString &text, pugi::xml_document &document)
{
    // The text is UTF-16 whatever its declaration says.
    return ParseUtf8(text.toUtf8(), document);
}

bool LoadDocumentFile(const QString &path, pugi::xml_document &document)
{
    // Read whole rather than mapped: another program truncating the file
    // while it is parsed must not bring this one down.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxDocumentBytes) {
        document.reset();
        return false;
    }
    return ParseDocumentBytes(file.readAll(), document);
}

namespace {

// The document as pugixml holds it, UTF-8; converting that with Qt is much
// faster than pugixml's own conversion on saving.
QString SerializeToString(const pugi::xml_document &document)
{
    QByteArray utf8;
    ByteWriter writer(utf8);
    document.save(writer, PUGIXML_TEXT(""), pugi::format_raw, pugi::encoding_utf8);
    return QString::fromUtf8(utf8);
}

} // namespace

QByteArray SerializeDocumentBytes(const pugi::xml_document &document)
{
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder(SerializeToString(document));
}

QString SerializeDocumentText(const pugi::xml_document &document, bool *ok)
{
    if (ok)
        *ok = true;
    return SerializeToString(document);
}
