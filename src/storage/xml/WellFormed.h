#pragma once
#include <string_view>

// pugixml is lenient: it loads two roots, a bare "&", undefined entities,
// duplicate attributes and more. Every document goes through this check
// first, so that what a conforming XML 1.0 parser refuses is refused here.
//
// text is the document in UTF-8 without a byte-order mark. The check covers
// the XML 1.0 grammar of a document without an internal DTD subset (a
// document type declaration with one is refused: pugixml does not read
// declarations, so their entities could not be honoured).
namespace WellFormed {

enum class Declared {
    Any,   // the text form: UTF-16 whatever the declaration says
    Utf8,  // the bytes were UTF-8: a declaration must not name another encoding
    Utf16, // the bytes were UTF-16
};

// Told, while Check walks the text, where the root's child elements and the
// root's end tag start, so that a caller can work on the parts of the text
// already checked. Nothing it is told holds until Check returns true.
class Observer {
public:
    // A document type declaration: what follows the prolog is not read the
    // same by every parser.
    virtual void DocumentType() {}
    // At the "<" of each child element of the root, in document order.
    virtual void RootChild(const char *start, std::string_view rootName) = 0;
    // At the "</" of the root's end tag.
    virtual void RootEnd(const char *start) = 0;

protected:
    ~Observer() = default;
};

bool Check(std::string_view text, Declared declared, Observer *observer = nullptr);

// The encoding name of a leading XML declaration, empty when there is none.
std::string_view DeclaredEncoding(std::string_view text);

} // namespace WellFormed
