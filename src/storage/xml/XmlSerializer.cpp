/*
 * Walks a pugixml tree in document order and appends its markup to one UTF-8 string, which the
 * file and text forms then convert to UTF-16. Write produces the tags and passes text to Escaped
 * directly and attribute values through Attributes. Escaped asks Special which bytes need a closer
 * look and copies the stretches between them whole. No state outlives a call: the output string is
 * handed down by reference and only appended to.
 */
#include "storage/xml/XmlSerializer.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <cstring>
#include <pugixml.hpp>
#include <vector>

namespace XmlSerializer {

namespace {

enum class Context { Text, Attribute };

// Bytes that need more than a copy, per context.
bool Special(unsigned char c, Context context)
{
    // Escaping ">" everywhere also keeps "]]>" from appearing in text, where XML forbids it.
    if (c == '&' || c == '<' || c == '>' || c == '\r')
        return true;
    // A parser normalises a raw tab or line feed in an attribute value to a space, so there they
    // need character references; in text they survive as they are.
    if (c < 0x20)
        return context == Context::Attribute || (c != '\t' && c != '\n');
    if (c == '"')
        return context == Context::Attribute;
    return c == 0xEF; // possibly U+FFFE or U+FFFF
}

// run marks the first byte not yet copied. A byte that needs no replacement only moves p on, so it
// stays in the pending run; a replacement first flushes the run, then restarts it behind the
// replaced bytes.
void Escaped(std::string &out, const char *text, Context context)
{
    const char *run = text;
    const char *p = text;
    for (; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (!Special(c, context))
            continue;
        if (c == 0xEF) {
            const auto c1 = static_cast<unsigned char>(p[1]);
            // p[2] is read only when p[1] is not the terminator, so a value cut off after 0xEF is
            // not read past its end.
            const auto c2 = c1 ? static_cast<unsigned char>(p[2]) : 0;
            if (!(c1 == 0xBF && (c2 == 0xBE || c2 == 0xBF)))
                continue;
        }
        out.append(run, static_cast<std::size_t>(p - run));
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\r': out += "&#13;"; break;
        case '\n': out += "&#10;"; break;
        case '\t': out += "&#9;"; break;
        // Skips the two trailing bytes; with the loop's own step, all three bytes of the character
        // are consumed.
        case 0xEF: out += "\xEF\xBF\xBD"; p += 2; break;
        default: out += "\xEF\xBF\xBD"; break; // a control XML 1.0 cannot hold
        }
        run = p + 1;
    }
    out.append(run, static_cast<std::size_t>(p - run));
}

void Attributes(std::string &out, const pugi::xml_node &node)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        out += ' ';
        out += a.name();
        out += "=\"";
        Escaped(out, a.value(), Context::Attribute);
        out += '"';
    }
}

void Write(std::string &out, const pugi::xml_node &top)
{
    // Iterative, so that depth costs no stack.
    std::vector<pugi::xml_node> open;
    pugi::xml_node node = top.first_child();
    while (node) {
        bool descended = false;
        switch (node.type()) {
        case pugi::node_element:
            out += '<';
            out += node.name();
            Attributes(out, node);
            if (node.first_child()) {
                out += '>';
                open.push_back(node);
                node = node.first_child();
                descended = true;
            } else {
                out += "/>";
            }
            break;
        case pugi::node_pcdata:
            Escaped(out, node.value(), Context::Text);
            break;
        case pugi::node_cdata:
            out += "<![CDATA[";
            out += node.value();
            out += "]]>";
            break;
        case pugi::node_comment:
            out += "<!--";
            out += node.value();
            out += "-->";
            break;
        case pugi::node_declaration:
            out += "<?";
            out += node.name();
            Attributes(out, node);
            out += "?>";
            break;
        case pugi::node_pi:
            out += "<?";
            out += node.name();
            if (*node.value()) {
                out += ' ';
                out += node.value();
            }
            out += "?>";
            break;
        default:
            break;
        }
        if (descended)
            continue;
        // Closes each ancestor whose last child has just been written. For a holding b holding an
        // empty c: after "<c/>", b and then a are popped, giving "</b></a>", and the missing
        // sibling of a ends the outer loop.
        while (!node.next_sibling() && !open.empty()) {
            node = open.back();
            open.pop_back();
            out += "</";
            out += node.name();
            out += '>';
        }
        node = node.next_sibling();
    }
}

} // namespace

// Needs a zero-terminated string, since Escaped runs to the zero byte.
void AppendEscaped(std::string &out, const char *utf8, bool attribute)
{
    Escaped(out, utf8, attribute ? Context::Attribute : Context::Text);
}

std::string Utf8Form(const pugi::xml_document &document)
{
    std::string out;
    out.reserve(std::size_t(1) << 16);
    Write(out, document);
    return out;
}

QByteArray FileForm(const pugi::xml_document &document)
{
    const std::string utf8 = Utf8Form(document);
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        // Each UTF-8 byte gives at most one UTF-16 unit: decoded in place
        // after the byte-order mark.
        QByteArray bytes(2 + 2 * static_cast<qsizetype>(utf8.size()), Qt::Uninitialized);
        bytes[0] = '\xFF';
        bytes[1] = '\xFE';
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QChar *const begin = reinterpret_cast<QChar *>(bytes.data() + 2);
        QChar *const end = decoder.appendToBuffer(begin, QByteArrayView(utf8.data(), qsizetype(utf8.size())));
        // The buffer was sized for pure ASCII. A two-byte "é" reserves 2 + 4 bytes but decodes to
        // one unit, so 4 bytes remain.
        bytes.truncate(2 + 2 * (end - begin));
        return bytes;
    } else {
        QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        return encoder(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    }
}

// Unlike the file form, this adds no byte-order mark.
QString TextForm(const pugi::xml_document &document)
{
    const std::string utf8 = Utf8Form(document);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace XmlSerializer
