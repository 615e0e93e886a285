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

bool Check(std::string_view text, Declared declared);

// The encoding name of a leading XML declaration, empty when there is none.
std::string_view DeclaredEncoding(std::string_view text);

} // namespace WellFormed
