#include "storage/xml/XmlDocumentIO.h"

#include <QFile>
#include <pugixml.hpp>

namespace {

// Far beyond any schedule; a larger file is not one, and parsing it would
// need several times its size in memory.
constexpr qint64 kMaxDocumentBytes = qint64(256) << 20;

// pugixml recognises UTF-16 without a byte-order mark only when the text
// begins with "<"; a document led by white space is told by its zero bytes.
pugi::xml_encoding GuessEncoding(const QByteArray &bytes)
{
    if (bytes.size() < 4)
        return pugi::encoding_auto;
    const auto b = [&](int i) { return static_cast<unsigned char>(bytes[i]); };
    if (b(0) == 0xFF && b(1) == 0xFE)
        return pugi::encoding_auto; // a byte-order mark says it all
    const bool utf32 = (b(0) == 0 && b(1) == 0) || (b(2) == 0 && b(3) == 0);
    if (utf32)
        return pugi::encoding_auto;
    if (b(0) == 0 && b(1) != 0)
        return pugi::encoding_utf16_be;
    if (b(0) != 0 && b(1) == 0)
        return pugi::encoding_utf16_le;
    return pugi::encoding_auto;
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

} // namespace

bool ParseDocumentBytes(const QByteArray &bytes, pugi::xml_document &document)
{
    return Parsed(document, document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                                                 pugi::parse_default, GuessEncoding(bytes)));
}

bool ParseDocumentText(const QString &text, pugi::xml_document &document)
{
    // The text is UTF-16 whatever its declaration says.
    return Parsed(document, document.load_buffer(text.utf16(), static_cast<size_t>(text.size()) * 2,
                                                 pugi::parse_default, pugi::encoding_utf16));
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

QByteArray SerializeDocumentBytes(const pugi::xml_document &document)
{
    QByteArray bytes;
    ByteWriter writer(bytes);
    document.save(writer, PUGIXML_TEXT(""), pugi::format_raw | pugi::format_write_bom,
                  pugi::encoding_utf16_le);
    return bytes;
}

QString SerializeDocumentText(const pugi::xml_document &document, bool *ok)
{
    QByteArray bytes;
    ByteWriter writer(bytes);
    document.save(writer, PUGIXML_TEXT(""), pugi::format_raw, pugi::encoding_utf16);
    if (ok)
        *ok = true;
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
}
