#pragma once
// The character classes of XML 1.0 that the well-formedness check applies.
#include <cstdint>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace XmlChars {

inline bool IsSpace(unsigned c) { return c == 0x20 || c == 0x9 || c == 0xA || c == 0xD; }

inline bool IsChar(std::uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

inline bool IsNameStart(std::uint32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF)
           || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D)
           || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF)
           || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

inline bool IsNameChar(std::uint32_t c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7
           || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

inline bool IsPubidChar(unsigned c, char quote)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    if (c == '\'')
        return quote == '"';
    for (char allowed : std::string_view(" \r\n-()+,./:=?;!*#@$_%"))
        if (c == static_cast<unsigned char>(allowed))
            return true;
    return false;
}

inline constexpr std::uint32_t kBad = 0xFFFFFFFF;

// Byte classes of the ASCII range, so that the long runs of plain text and
// names are skipped a byte at a time without decoding; everything else goes
// through the full rules.
enum : unsigned char { kText = 1, kAttribute = 2, kNameStart = 4, kName = 8 };

struct ByteClasses {
    unsigned char of[256] = {};
    constexpr ByteClasses()
    {
        for (unsigned c = 0x20; c < 0x80; ++c) {
            if (c != '<' && c != '&' && c != ']')
                of[c] |= kText;
            if (c != '<' && c != '&' && c != '"' && c != '\'')
                of[c] |= kAttribute;
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':')
                of[c] |= kNameStart | kName;
            if ((c >= '0' && c <= '9') || c == '-' || c == '.')
                of[c] |= kName;
        }
        for (unsigned c : {0x9u, 0xAu, 0xDu})
            of[c] |= kText | kAttribute;
    }
};

inline constexpr ByteClasses kClasses;

// Skips 16 bytes at a time while none of them is a control, non-ASCII or one
// of the four stops; the caller's byte loop goes on from where it stopped.
inline const unsigned char *SkipPlain(const unsigned char *p, const unsigned char *end, char a, char b, char c, char d)
{
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i sa = _mm_set1_epi8(a), sb = _mm_set1_epi8(b), sc = _mm_set1_epi8(c), sd = _mm_set1_epi8(d);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        // Signed: bytes of 0x80 and above are below 0x20 as well.
        __m128i stop = _mm_cmplt_epi8(v, space);
        stop = _mm_or_si128(stop, _mm_or_si128(_mm_cmpeq_epi8(v, sa), _mm_cmpeq_epi8(v, sb)));
        stop = _mm_or_si128(stop, _mm_or_si128(_mm_cmpeq_epi8(v, sc), _mm_cmpeq_epi8(v, sd)));
        const int mask = _mm_movemask_epi8(stop);
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#else
    (void)a, (void)b, (void)c, (void)d;
#endif
    return p;
}

} // namespace XmlChars
