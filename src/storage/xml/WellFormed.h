#pragma once
#include <cstddef>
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

// Check in steps, for a caller that checks the root's content in pieces on
// several threads: a document passes Check exactly when its head passes, the
// root's content is cut into pieces at places where a tag starts ("<"), every
// piece passes CheckPiece, and CheckTail passes at the root's end tag. A
// piece that fails proves nothing about the document: the cut may have been
// inside markup, and CheckRest from the start of that piece gives the verdict.
struct Head {
    std::size_t content = 0; // where the root's content starts
    std::string_view root;   // the root's name
    bool plain = false;      // no document type declaration, and the root has content
};
// The prolog and the root's start tag.
bool CheckHead(std::string_view text, Declared declared, Head *head);
// Every markup and reference begun in the piece ends in it and every element
// opened in it is closed; the root's end tag is not in it. *firstChild: the
// "<" of its first child of the root, null when it holds none.
bool CheckPiece(std::string_view piece, const char **firstChild);
// The root's end tag at text[at] and what follows the root.
bool CheckTail(std::string_view text, std::size_t at, std::string_view root);
// The document from text[at], a place in the root's content up to which it
// was found well-formed (at a cut between passed pieces, or at Head's
// content); the observer is told what Check would tell it from there on.
bool CheckRest(std::string_view text, std::size_t at, std::string_view root, Observer *observer);

// The encoding name of a leading XML declaration, empty when there is none.
std::string_view DeclaredEncoding(std::string_view text);

} // namespace WellFormed
