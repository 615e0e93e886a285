/*
 * Reads UTF-8 text once, front to back, and tells whether it keeps the XML rules, without building
 * a tree. The entry functions differ in where they start and stop: the whole document, its head up
 * to the root's start tag, a piece of the root's content, the root's end tag onwards, or the
 * content onwards. Each makes a fresh Checker, whose reading methods share one cursor and return
 * false at the first broken rule, which ends the check. An observer is told of the doctype, the
 * root's children and the root's end as they are met, so before the final answer is known.
 */
#include "storage/xml/WellFormed.h"

#include "storage/xml/XmlChars.h"

#include <cstdint>
#include <string>
#include <vector>

namespace WellFormed {

namespace {

using namespace XmlChars;

// One object serves one check: nothing resets the cursor or the flags. Nesting is held in open_
// and not in recursive calls, so a deeply nested document costs heap and not call stack. Names are
// kept as views into the text.
class Checker {
public:
    // at is a byte offset and may not exceed the text's size. The bytes are read as unsigned, so
    // that those from 0x80 up can index the class table and compare as large values.
    Checker(std::string_view text, Observer *observer, std::size_t at = 0)
        : p_(reinterpret_cast<const unsigned char *>(text.data()) + at),
          end_(reinterpret_cast<const unsigned char *>(text.data()) + text.size()), observer_(observer)
    {
    }

    bool Document(Declared declared)
    {
        std::string_view root;
        bool empty = false;
        if (!Prolog(declared) || !RootStart(&root, &empty))
            return false;
        // Misc stops without failing at whatever it does not know, so the test against end_ is
        // what refuses a second root or stray text after the first. An empty root has no content
        // to read, and RootEnd is not called for it.
        return (empty || Content(root)) && Misc() && p_ == end_;
    }

    bool Head(Declared declared, WellFormed::Head *head)
    {
        const unsigned char *const begin = p_;
        bool empty = false;
        if (!Prolog(declared) || !RootStart(&head->root, &empty))
            return false;
        // A byte offset from the start of the text, because CheckHead starts the cursor at 0: the
        // first byte after the root's start tag.
        head->content = static_cast<std::size_t>(p_ - begin);
        head->plain = !doctype_ && !empty;
        return true;
    }

    // The text is a piece of the root's content (see CheckPiece).
    bool Piece()
    {
        // Changes two rules in Content: running out of text at the root's level is success, and an
        // end tag there is failure. The root's name is therefore not compared, and an empty one
        // will do.
        piece_ = true;
        return Content({});
    }

    // From the root's end tag, as Document goes on at it.
    bool Tail(std::string_view root)
    {
        // EndTag compares with the innermost open name and pops it, so the root has to be put
        // there first. EndTag also steps over two bytes unseen, hence the test before it.
        open_.assign(1, root);
        return LookingAt("</") && EndTag() && Misc() && p_ == end_;
    }

    // From a place in the root's content, as Document goes on from it.
    bool Rest(std::string_view root) { return Content(root) && Misc() && p_ == end_; }

private:
    bool LookingAt(std::string_view s) const
    {
        // The length is compared first, so a text that ends early gives false and is not read past
        // its end.
        return static_cast<std::size_t>(end_ - p_) >= s.size() && std::string_view(reinterpret_cast<const char *>(p_), s.size()) == s;
    }
    bool Skip(std::string_view s)
    {
        if (!LookingAt(s))
            return false;
        p_ += s.size();
        return true;
    }
    // True if there was at least one space, for the places where the grammar demands one;
    // elsewhere the result is ignored.
    bool SkipSpace()
    {
        const unsigned char *start = p_;
        while (p_ < end_ && IsSpace(*p_))
            ++p_;
        return p_ != start;
    }

    // One strictly decoded UTF-8 character, or kBad.
    std::uint32_t Decode()
    {
        // Needs a byte to read, so callers test for the end first. On kBad the cursor stays on the
        // lead byte. Example: E2 82 AC starts as 0x02, becomes 0x82 with the second byte and
        // 0x20AC with the third.
        const unsigned c = *p_;
        if (c < 0x80) {
            ++p_;
            return c;
        }
        int length;
        std::uint32_t value, minimum;
        // C0 and C1 could only begin overlong forms, and F5 and above only values past 0x10FFFF,
        // so they are no lead bytes.
        if (c >= 0xC2 && c <= 0xDF) { length = 2; value = c & 0x1F; minimum = 0x80; }
        else if (c >= 0xE0 && c <= 0xEF) { length = 3; value = c & 0x0F; minimum = 0x800; }
        else if (c >= 0xF0 && c <= 0xF4) { length = 4; value = c & 0x07; minimum = 0x10000; }
        else return kBad;
        if (end_ - p_ < length)
            return kBad;
        for (int i = 1; i < length; ++i) {
            if ((p_[i] & 0xC0) != 0x80)
                return kBad;
            value = (value << 6) | (p_[i] & 0x3F);
        }
        // Refuses what the lead byte alone cannot: E0 81 81 would give 0x41, below the minimum
        // 0x800; F4 90 80 80 gives 0x110000; ED A0 80 gives the surrogate 0xD800.
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return kBad;
        p_ += length;
        return value;
    }

    // A character that may appear in the document at all.
    bool NextChar(std::uint32_t *c = nullptr)
    {
        if (p_ == end_)
            return false;
        const std::uint32_t value = Decode();
        if (c)
            *c = value;
        return value != kBad && IsChar(value);
    }

    // Leaves the cursor where it was if no name starts here. ASCII is decided by the class table
    // alone; only bytes from 0x80 up are decoded.
    bool Name(std::string_view *name = nullptr)
    {
        const unsigned char *start = p_;
        if (p_ == end_)
            return false;
        if (kClasses.of[*p_] & kNameStart) {
            ++p_;
        } else if (*p_ < 0x80 || !IsNameStart(Decode())) {
            p_ = start;
            return false;
        }
        for (;;) {
            while (p_ < end_ && (kClasses.of[*p_] & kName))
                ++p_;
            if (p_ == end_ || *p_ < 0x80)
                break;
            // Decode has already stepped over the character that ends the name, so it is put back
            // for the caller.
            const unsigned char *before = p_;
            if (!IsNameChar(Decode())) {
                p_ = before;
                break;
            }
        }
        if (name)
            *name = std::string_view(reinterpret_cast<const char *>(start), static_cast<std::size_t>(p_ - start));
        return true;
    }

    // Everything up to the terminator, which is consumed.
    bool Until(std::string_view terminator)
    {
        // Goes through NextChar and does not search for the terminator directly, because what lies
        // between must be valid characters too.
        while (!LookingAt(terminator))
            if (!NextChar())
                return false;
        p_ += terminator.size();
        return true;
    }

    // Up to the root's start tag.
    bool Prolog(Declared declared)
    {
        // Without a space after these five bytes it is a processing instruction with a longer
        // target, such as xml-stylesheet, and is left to Misc.
        if (LookingAt("<?xml") && p_ + 5 < end_ && IsSpace(p_[5]) && !XmlDeclaration(declared))
            return false;
        // Comments, instructions and spaces may stand on both sides of the doctype, so Misc runs
        // again after it. A second doctype fails on the flag.
        for (;;) {
            if (!Misc())
                return false;
            if (!LookingAt("<!DOCTYPE"))
                return true;
            if (doctype_ || !DocumentType())
                return false;
            doctype_ = true;
            if (observer_)
                observer_->DocumentType();
        }
    }

    bool RootStart(std::string_view *name, bool *empty)
    {
        return p_ != end_ && *p_ == '<' && StartTag(name, empty);
    }

    // Fails only inside a broken comment or instruction. Anything else ends it with true and stays
    // unread for the caller to judge.
    bool Misc()
    {
        for (;;) {
            SkipSpace();
            if (LookingAt("<!--")) {
                if (!Comment())
                    return false;
            } else if (LookingAt("<?")) {
                if (!ProcessingInstruction())
                    return false;
            } else {
                return true;
            }
        }
    }

    bool Comment()
    {
        // The opening is stepped over before the search, so its own dashes cannot serve as the
        // closing ones.
        p_ += 4;
        while (!LookingAt("--"))
            if (!NextChar())
                return false;
        p_ += 2;
        return Skip(">"); // "--" may not occur inside a comment
    }

    bool ProcessingInstruction()
    {
        p_ += 2;
        std::string_view target;
        if (!Name(&target))
            return false;
        // Setting bit 0x20 folds the case of these three letters, so XML and Xml are refused as
        // well.
        if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l')
            return false; // a declaration that is not first, or a reserved target
        // The target may be closed at once; otherwise a space must part it from the data.
        if (Skip("?>"))
            return true;
        return SkipSpace() && Until("?>");
    }

    // The value is a view without its quotes. Markup characters are allowed here, unlike in
    // AttributeValue. Comparing single bytes with the quote is sound, as no byte of a longer UTF-8
    // character is below 0x80.
    bool Quoted(std::string_view *value)
    {
        if (p_ == end_ || (*p_ != '"' && *p_ != '\''))
            return false;
        const unsigned char quote = *p_++;
        const unsigned char *start = p_;
        while (p_ < end_ && *p_ != quote)
            if (!NextChar())
                return false;
        if (p_ == end_)
            return false;
        *value = std::string_view(reinterpret_cast<const char *>(start), static_cast<std::size_t>(p_ - start));
        ++p_;
        return true;
    }

    bool Equals()
    {
        SkipSpace();
        if (!Skip("="))
            return false;
        SkipSpace();
        return true;
    }

    bool PseudoAttribute(std::string_view name, std::string_view *value)
    {
        return Skip(name) && Equals() && Quoted(value);
    }

    bool XmlDeclaration(Declared declared)
    {
        p_ += 5;
        SkipSpace();
        std::string_view version;
        // Takes "1." and at least one digit: 1.0 and 1.10 pass, 2.0 and a bare "1." do not.
        if (!PseudoAttribute("version", &version) || version.size() < 3 || version.substr(0, 2) != "1.")
            return false;
        for (char c : version.substr(2))
            if (c < '0' || c > '9')
                return false;
        // The order version, encoding, standalone is fixed by the order of these steps. A part
        // that is out of place or lacks its space is not read, and the final test for the closing
        // mark then fails.
        bool space = SkipSpace();
        std::string_view encoding;
        if (space && LookingAt("encoding")) {
            if (!PseudoAttribute("encoding", &encoding) || !EncodingName(encoding) || !Matches(encoding, declared))
                return false;
            space = SkipSpace();
        }
        std::string_view standalone;
        if (space && LookingAt("standalone")) {
            if (!PseudoAttribute("standalone", &standalone) || (standalone != "yes" && standalone != "no"))
                return false;
            SkipSpace();
        }
        return Skip("?>");
    }

    static bool EncodingName(std::string_view name)
    {
        if (name.empty() || !((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')))
            return false;
        for (char c : name)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_'
                  || c == '-'))
                return false;
        return true;
    }

    static bool Matches(std::string_view encoding, Declared declared)
    {
        std::string lower(encoding);
        for (char &c : lower)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 32);
        // The prefix also takes in the names with a byte order, such as utf-16le and utf-16be.
        const bool utf16 = lower.starts_with("utf-16") || lower == "iso-10646-ucs-2" || lower == "ucs-2";
        switch (declared) {
        case Declared::Any: return true;
        case Declared::Utf16: return utf16;
        case Declared::Utf8: return !utf16; // the caller decoded any other 8-bit encoding
        }
        return false;
    }

    // Takes a name alone, or a name with an external identifier: one literal after SYSTEM, two
    // after PUBLIC. The identifiers are checked for form only and not kept.
    bool DocumentType()
    {
        p_ += 9;
        if (!SkipSpace() || !Name())
            return false;
        const bool space = SkipSpace();
        std::string_view literal;
        if (space && Skip("SYSTEM")) {
            if (!SkipSpace() || !Quoted(&literal))
                return false;
        } else if (space && Skip("PUBLIC")) {
            const unsigned char quote = p_ < end_ ? *p_ : 0;
            if (!SkipSpace() || !Quoted(&literal))
                return false;
            for (char c : literal)
                if (!IsPubidChar(static_cast<unsigned char>(c), static_cast<char>(quote)))
                    return false;
            if (!SkipSpace() || !Quoted(&literal))
                return false;
        }
        SkipSpace();
        return Skip(">"); // an internal subset ("[") is refused, see the header
    }

    bool Reference()
    {
        ++p_; // '&'
        if (Skip("#")) {
            const bool hex = Skip("x");
            std::uint32_t value = 0;
            int digits = 0;
            for (; p_ < end_; ++p_, ++digits) {
                const unsigned c = *p_;
                int d;
                if (c >= '0' && c <= '9') d = static_cast<int>(c - '0');
                else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') d = static_cast<int>((c | 0x20) - 'a' + 10);
                else break;
                value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
                // Tested at each digit so that the value cannot wrap: at most 0x10FFFF goes into
                // the next step, and times 16 plus 15 that is 0x10FFFFF, well within 32 bits.
                // Example: x41 gives 4, then 4 * 16 + 1 = 65.
                if (value > 0x10FFFF)
                    return false;
            }
            return digits > 0 && Skip(";") && IsChar(value);
        }
        std::string_view name;
        if (!Name(&name) || !Skip(";"))
            return false;
        // Only the five names XML predefines: with the internal subset refused, the text itself
        // cannot declare others.
        return name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot";
    }

    bool AttributeValue()
    {
        if (p_ == end_ || (*p_ != '"' && *p_ != '\''))
            return false;
        const unsigned char quote = *p_++;
        for (;;) {
            p_ = SkipPlain(p_, end_, '<', '&', '"', '\'');
            while (p_ < end_ && (kClasses.of[*p_] & kAttribute))
                ++p_;
            // Both quotes stop the scan, but only the one that opened the value ends it; the other
            // is ordinary text.
            if (p_ == end_ || *p_ == quote)
                break;
            if (*p_ == '"' || *p_ == '\'') {
                ++p_; // the other quote
                continue;
            }
            if (*p_ == '<')
                return false;
            if (*p_ == '&') {
                if (!Reference())
                    return false;
            } else if (!NextChar()) {
                return false;
            }
        }
        // The loop also ends when the text runs out, which means the closing quote is missing.
        if (p_ == end_)
            return false;
        ++p_;
        return true;
    }

    // After "<": the name, the attributes (each name once) and ">" or "/>".
    bool StartTag(std::string_view *name, bool *empty)
    {
        ++p_;
        if (!Name(name))
            return false;
        attributes_.clear();
        for (;;) {
            // A space is required before an attribute but not before the end of the tag, so its
            // absence counts only once both endings have been ruled out.
            const bool space = SkipSpace();
            if (Skip(">")) {
                *empty = false;
                return true;
            }
            if (Skip("/>")) {
                *empty = true;
                return true;
            }
            std::string_view attribute;
            if (!space || !Name(&attribute) || !Equals() || !AttributeValue())
                return false;
            // Compares with each earlier name in turn, so the cost grows with the square of the
            // attribute count. Names are compared as written, prefix included.
            for (std::string_view seen : attributes_)
                if (seen == attribute)
                    return false;
            attributes_.push_back(attribute);
        }
    }

    // Stops in front of a tag or reference, or at the end of the text, and leaves that to Content.
    bool CharData()
    {
        while (p_ < end_) {
            // Three characters have to stop the scan here; the first is repeated to fill the
            // fourth place.
            p_ = SkipPlain(p_, end_, '<', '&', ']', '<');
            if (p_ == end_)
                break;
            const unsigned c = *p_;
            if (c == '<' || c == '&')
                return true;
            if (kClasses.of[c] & kText) {
                ++p_;
                continue;
            }
            if (c == ']') {
                // Moving on by one bracket at a time finds the sequence after extra brackets too:
                // in "]]]>" the first bracket passes and the second is refused.
                if (LookingAt("]]>"))
                    return false;
                ++p_;
                continue;
            }
            if (!NextChar())
                return false;
        }
        return true;
    }

    // The content of the root, named root, up to and past its end tag; in a
    // piece, up to the piece's end.
    bool Content(std::string_view root)
    {
        // The root is the bottom entry, so a size of 1 means directly inside the root, and the
        // loop ends when its end tag empties the stack.
        open_.assign(1, root);
        while (!open_.empty()) {
            // Good only for a piece whose elements are closed again: one still open makes the size
            // 2 or more and fails.
            if (p_ == end_)
                return piece_ && open_.size() == 1;
            if (*p_ == '&') {
                if (!Reference())
                    return false;
            } else if (*p_ != '<') {
                if (!CharData())
                    return false;
            } else if (LookingAt("</")) {
                if (open_.size() == 1) {
                    if (piece_)
                        return false;
                    // Told before the tag is read, so the name may still turn out to be wrong.
                    if (observer_)
                        observer_->RootEnd(reinterpret_cast<const char *>(p_));
                }
                if (!EndTag())
                    return false;
            } else if (LookingAt("<!--")) {
                if (!Comment())
                    return false;
            } else if (Skip("<![CDATA[")) {
                if (!Until("]]>"))
                    return false;
            } else if (LookingAt("<?")) {
                if (!ProcessingInstruction())
                    return false;
            } else if (!ChildStart()) {
                return false;
            }
        }
        return true;
    }

    bool EndTag()
    {
        p_ += 2;
        std::string_view closing;
        // Needs a non-empty open_. Closing only the innermost element is what refuses overlapping
        // elements; the names must match byte for byte.
        if (!Name(&closing) || closing != open_.back())
            return false;
        SkipSpace();
        if (!Skip(">"))
            return false;
        open_.pop_back();
        return true;
    }

    bool ChildStart()
    {
        // Reported before the tag is checked, with the address of its opening bracket. Elements
        // deeper down are not reported.
        if (observer_ && open_.size() == 1)
            observer_->RootChild(reinterpret_cast<const char *>(p_), open_.front());
        std::string_view name;
        bool empty = false;
        if (!StartTag(&name, &empty))
            return false;
        if (!empty)
            open_.push_back(name);
        return true;
    }

    const unsigned char *p_;
    const unsigned char *end_;
    // May be null; not owned.
    Observer *observer_;
    bool doctype_ = false;
    bool piece_ = false;
    // Names of the elements not yet closed, the root first and the innermost last.
    std::vector<std::string_view> open_;
    // Names seen in the current start tag; a member so that its memory is reused from tag to tag.
    std::vector<std::string_view> attributes_;
};

} // namespace

// What the observer has been told holds only if this returns true.
bool Check(std::string_view text, Declared declared, Observer *observer)
{
    return Checker(text, observer).Document(declared);
}

// Reads no further than the root's start tag, so true says nothing about what follows. On failure
// *head may be partly filled.
bool CheckHead(std::string_view text, Declared declared, Head *head)
{
    return Checker(text, nullptr).Head(declared, head);
}

namespace {

class FirstChild final : public Observer {
public:
    void RootChild(const char *start, std::string_view) override
    {
        if (!first)
            first = start;
    }
    // Not reached for a piece, since Content refuses the root's end tag before reporting it.
    void RootEnd(const char *) override {}
    const char *first = nullptr;
};

} // namespace

// *firstChild points into piece, or is null if no child was met. It is set on failure too, when it
// may point at the broken tag.
bool CheckPiece(std::string_view piece, const char **firstChild)
{
    FirstChild observer;
    const bool passed = Checker(piece, &observer).Piece();
    *firstChild = observer.first;
    return passed;
}

// at must be the offset of the root's end tag itself; a space before it is refused.
bool CheckTail(std::string_view text, std::size_t at, std::string_view root)
{
    return Checker(text, nullptr, at).Tail(root);
}

bool CheckRest(std::string_view text, std::size_t at, std::string_view root, Observer *observer)
{
    return Checker(text, observer, at).Rest(root);
}

// A plain search that checks no syntax; XmlDeclaration does that. Gives an empty view if there is
// no declaration, no encoding or no closing quote. The result points into text.
std::string_view DeclaredEncoding(std::string_view text)
{
    if (!text.starts_with("<?xml"))
        return {};
    const std::size_t close = text.find("?>");
    // Keeps the search out of the document's body. If the closing mark is missing, the whole text
    // is taken.
    const std::string_view declaration = text.substr(0, close);
    std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return {};
    at = declaration.find_first_of("\"'", at);
    if (at == std::string_view::npos)
        return {};
    // The closing quote must be of the same kind as the opening one. In encoding='UTF-8', counted
    // from the e, the quotes are at 9 and 15, so 15 - 9 - 1 = 5 characters are taken from 10.
    const std::size_t end = declaration.find(declaration[at], at + 1);
    if (end == std::string_view::npos)
        return {};
    return declaration.substr(at + 1, end - at - 1);
}

} // namespace WellFormed
