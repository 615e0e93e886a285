#include "storage/xml/XmlDocumentIO.h"

#include "storage/xml/DatabaseXml.h"
#include "storage/xml/WellFormed.h"
#include "storage/xml/XmlSerializer.h"

#include <QFile>
#include <QStringEncoder>
#include <QtEndian>
#include <cstring>
#include <optional>
#include <pugixml.hpp>

namespace {

// Far beyond any schedule; a larger file is not one, and parsing it would
// need several times its size in memory.
constexpr qint64 kMaxDocumentBytes = qint64(256) << 20;

// A UTF-8 buffer from pugixml's allocator, so that the document can parse it
// in place and take it over.
class Utf8Buffer {
public:
    Utf8Buffer() = default;
    explicit Utf8Buffer(std::size_t capacity) { Allocate(capacity); }
    ~Utf8Buffer() { Free(); }
    Utf8Buffer(const Utf8Buffer &) = delete;
    Utf8Buffer &operator=(const Utf8Buffer &) = delete;

    void Allocate(std::size_t capacity)
    {
        Free();
        data_ = static_cast<char *>(pugi::get_memory_allocation_function()(capacity + 1));
        size_ = 0;
    }
    char *data() { return data_; }
    std::size_t size() const { return size_; }
    void SetSize(std::size_t size) { size_ = size; }
    std::string_view View() const { return {data_, size_}; }
    char *Release()
    {
        char *d = data_;
        data_ = nullptr;
        return d;
    }

private:
    void Free()
    {
        if (data_)
            pugi::get_memory_deallocation_function()(data_);
        data_ = nullptr;
    }

    char *data_ = nullptr;
    std::size_t size_ = 0;
};

// One pass UTF-16 -> UTF-8; false for an unpaired surrogate, which no
// conforming parser takes.
bool FromUtf16(QStringView text, Utf8Buffer &out)
{
    if (!out.data())
        return false;
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    char *const end = encoder.appendToBuffer(out.data(), text);
    out.SetSize(static_cast<std::size_t>(end - out.data()));
    return !encoder.hasError();
}

bool ParseChecked(Utf8Buffer &utf8, WellFormed::Declared declared, pugi::xml_document &document)
{
    document.reset();
    if (!utf8.data() || !WellFormed::Check(utf8.View(), declared))
        return false;
    const std::size_t size = utf8.size();
    if (document.load_buffer_inplace_own(utf8.Release(), size, pugi::parse_default, pugi::encoding_utf8))
        return true;
    document.reset(); // nothing of a broken document is half-loaded
    return false;
}

// The byte order of a UTF-16 document: by its byte-order mark, or by the
// zero byte of its first character when it has none.
std::optional<QSysInfo::Endian> Utf16Order(const QByteArray &bytes)
{
    if (bytes.size() < 2)
        return std::nullopt;
    const auto b = [&](qsizetype i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0xFFu; };
    const bool utf32 = bytes.size() >= 4 && ((b(0) == 0 && b(1) == 0) || (b(2) == 0 && b(3) == 0));
    if (utf32)
        return std::nullopt; // not an encoding XML readers must know; refused as not well-formed
    if ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) != 0 && b(1) == 0))
        return QSysInfo::LittleEndian;
    if ((b(0) == 0xFE && b(1) == 0xFF) || (b(0) == 0 && b(1) != 0))
        return QSysInfo::BigEndian;
    return std::nullopt;
}

// The caller's bytes, once their UTF-8 form is made: the file and the
// document need not be held at once.
void Drop(QByteArray *owned)
{
    if (owned)
        *owned = QByteArray();
}

// The UTF-8 form of a document's bytes and the encoding they claim to be in;
// false when they are in none that this reader knows, or broken in theirs.
bool Utf16ToUtf8(const QByteArray &bytes, QByteArray *owned, QSysInfo::Endian order, Utf8Buffer &utf8)
{
    if (bytes.size() % 2 != 0)
        return false; // a cut-off character
    const bool bom = (order == QSysInfo::LittleEndian && bytes.startsWith("\xFF\xFE"))
                     || (order == QSysInfo::BigEndian && bytes.startsWith("\xFE\xFF"));
    const char *data = bytes.constData() + (bom ? 2 : 0);
    const qsizetype units = (bytes.size() - (bom ? 2 : 0)) / 2;
    QString swapped;
    QStringView text;
    if (order == QSysInfo::ByteOrder && reinterpret_cast<quintptr>(data) % alignof(char16_t) == 0) {
        text = QStringView(reinterpret_cast<const char16_t *>(data), units);
    } else {
        swapped.resize(units);
        auto *out = reinterpret_cast<char16_t *>(swapped.data());
        for (qsizetype i = 0; i < units; ++i) {
            char16_t unit;
            std::memcpy(&unit, data + 2 * i, 2);
            out[i] = order == QSysInfo::ByteOrder ? unit : qbswap(unit);
        }
        text = swapped;
    }
    utf8.Allocate(static_cast<std::size_t>(units) * 3);
    if (!FromUtf16(text, utf8))
        return false;
    swapped = QString();
    Drop(owned);
    return true;
}

bool EqualsLower(std::string_view name, std::initializer_list<std::string_view> candidates)
{
    std::string lower(name);
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    for (std::string_view candidate : candidates)
        if (lower == candidate)
            return true;
    return false;
}

// No encoding named counts as UTF-8.
bool IsUtf8Name(std::string_view encoding)
{
    return encoding.empty() || EqualsLower(encoding, {"utf-8", "utf8"});
}

// UTF-8, or the 8-bit encodings that other writers name in their declaration.
bool EightBitToUtf8(const QByteArray &bytes, QByteArray *owned, Utf8Buffer &utf8, WellFormed::Declared *declared)
{
    QByteArrayView body(bytes);
    if (body.startsWith("\xEF\xBB\xBF"))
        body = body.sliced(3);
    const std::string_view view(body.data(), static_cast<std::size_t>(body.size()));
    const std::string_view encoding = WellFormed::DeclaredEncoding(view);
    if (IsUtf8Name(encoding)) {
        utf8.Allocate(view.size());
        if (!utf8.data())
            return false;
        if (!view.empty()) // an empty array has no data to copy from
            std::memcpy(utf8.data(), view.data(), view.size());
        utf8.SetSize(view.size());
        Drop(owned);
        *declared = WellFormed::Declared::Utf8;
        return true;
    }
    const bool ascii = EqualsLower(encoding, {"us-ascii", "ascii"});
    if (!ascii && !EqualsLower(encoding, {"iso-8859-1", "latin1", "latin-1", "iso_8859-1", "l1"}))
        return false; // an encoding this reader does not know
    if (ascii)
        for (char c : view)
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
    const QString text = QString::fromLatin1(body);
    Drop(owned);
    utf8.Allocate(static_cast<std::size_t>(text.size()) * 3);
    *declared = WellFormed::Declared::Any;
    return FromUtf16(text, utf8);
}

// The UTF-8 form of UTF-16 bytes written over the bytes themselves, a block
// at a time, so that a large file needs no second buffer: the UTF-8 of what
// has been read stays within the bytes read, unless most characters take
// three UTF-8 bytes; from there on, the rest goes to a buffer of its own.
// False for a cut-off character or an unpaired surrogate.
bool Utf16ToUtf8InPlace(QByteArray &bytes, QSysInfo::Endian order)
{
    if (bytes.size() % 2 != 0)
        return false;
    const bool bom = (order == QSysInfo::LittleEndian && bytes.startsWith("\xFF\xFE"))
                     || (order == QSysInfo::BigEndian && bytes.startsWith("\xFE\xFF"));
    const qsizetype first = bom ? 2 : 0;
    const qsizetype units = (bytes.size() - first) / 2;
    char *const data = bytes.data();
    constexpr qsizetype kBlock = 4096;
    char16_t wide[kBlock];
    char narrow[3 * kBlock];
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QByteArray spill;
    bool spilled = false;
    qsizetype written = 0;
    for (qsizetype done = 0; done < units;) {
        qsizetype n = std::min(kBlock, units - done);
        std::memcpy(wide, data + first + 2 * done, static_cast<std::size_t>(2 * n));
        if (order != QSysInfo::ByteOrder)
            for (qsizetype i = 0; i < n; ++i)
                wide[i] = qbswap(wide[i]);
        if (n < units - done && QChar::isHighSurrogate(wide[n - 1]))
            --n; // a surrogate pair stays in one block
        done += n;
        // Everything before the next unit to read has been read.
        const qsizetype room = spilled ? 0 : first + 2 * done - written;
        if (room >= 3 * n) {
            written = encoder.appendToBuffer(data + written, QStringView(wide, n)) - data;
        } else {
            const qsizetype length = encoder.appendToBuffer(narrow, QStringView(wide, n)) - narrow;
            if (!spilled && length > room) {
                spill.reserve(written + length + 3 * (units - done));
                spill.append(data, written);
                spilled = true;
            }
            if (spilled)
                spill.append(narrow, length);
            else
                std::memcpy(data + written, narrow, static_cast<std::size_t>(length));
            written += length;
        }
        if (encoder.hasError())
            return false;
    }
    if (spilled) {
        bytes = std::move(spill);
    } else {
        bytes.resize(written);
        // The rest of a large file's pages go back now; a small file's
        // buffer stays whole, for the next file read into it.
        constexpr qsizetype kKeptBytes = qsizetype(1) << 20;
        if (bytes.capacity() - written >= kKeptBytes)
            bytes.squeeze();
    }
    return true;
}

bool ToUtf8(const QByteArray &bytes, QByteArray *owned, Utf8Buffer &utf8, WellFormed::Declared *declared)
{
    if (const auto order = Utf16Order(bytes)) {
        *declared = WellFormed::Declared::Utf16;
        return Utf16ToUtf8(bytes, owned, *order, utf8);
    }
    return EightBitToUtf8(bytes, owned, utf8, declared);
}

bool ParseBytes(const QByteArray &bytes, QByteArray *owned, pugi::xml_document &document)
{
    document.reset();
    Utf8Buffer utf8;
    WellFormed::Declared declared = WellFormed::Declared::Any;
    return ToUtf8(bytes, owned, utf8, &declared) && ParseChecked(utf8, declared, document);
}

} // namespace

bool ParseDocumentBytes(const QByteArray &bytes, pugi::xml_document &document)
{
    return ParseBytes(bytes, nullptr, document);
}

bool ParseDocumentBytes(QByteArray &&bytes, pugi::xml_document &document)
{
    QByteArray owned = std::move(bytes);
    return ParseBytes(owned, &owned, document);
}

TextLoad LoadScheduleBytes(QByteArray &text, ScheduleDatabase &database, std::size_t childrenPerPart,
                           std::size_t pieceBytes)
{
    WellFormed::Declared declared = WellFormed::Declared::Utf8;
    qsizetype start = 0;
    if (const auto order = Utf16Order(text)) {
        declared = WellFormed::Declared::Utf16;
        if (!Utf16ToUtf8InPlace(text, *order))
            return TextLoad::NotWellFormed;
    } else {
        start = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        const QByteArrayView body = QByteArrayView(text).sliced(start);
        if (!IsUtf8Name(WellFormed::DeclaredEncoding(std::string_view(body.data(), std::size_t(body.size()))))) {
            Utf8Buffer utf8;
            if (!EightBitToUtf8(text, &text, utf8, &declared) || !utf8.data())
                return TextLoad::NotWellFormed;
            return LoadScheduleText(database, utf8.data(), utf8.size(), declared, childrenPerPart, pieceBytes);
        }
    }
    // The only reference: no copy is made here.
    char *const utf8 = text.data() + start;
    return LoadScheduleText(database, utf8, static_cast<std::size_t>(text.size() - start), declared, childrenPerPart,
                            pieceBytes);
}

bool ParseDocumentText(const QString &text, pugi::xml_document &document)
{
    // The text is UTF-16 whatever its declaration says.
    Utf8Buffer utf8(static_cast<std::size_t>(text.size()) * 3);
    return FromUtf16(text, utf8) && ParseChecked(utf8, WellFormed::Declared::Any, document);
}

bool LoadDocumentFile(const QString &path, pugi::xml_document &document)
{
    // Read whole rather than mapped: another program truncating the file
    // while it is parsed must not bring this one down.
    document.reset();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxDocumentBytes)
        return false;
    return ParseDocumentBytes(file.readAll(), document);
}

QByteArray SerializeDocumentBytes(const pugi::xml_document &document)
{
    return XmlSerializer::FileForm(document);
}

QString SerializeDocumentText(const pugi::xml_document &document, bool *ok)
{
    if (ok)
        *ok = true;
    return XmlSerializer::TextForm(document);
}
