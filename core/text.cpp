/*
 * Handles UTF-8 text that may contain broken bytes: trimming, cutting, counting, escaping,
 * checking and repairing it, plus hex and UUID helpers. The UTF-8 functions walk the text with
 * readCodePoint, which returns a code point and the number of bytes to advance, and reports
 * kNotACharacter with a length of 1 for a byte it cannot decode. That shared step keeps cuts off
 * the middle of valid characters and keeps each walk moving forward. The Windows-1252 table works
 * in both directions, to repair stray bytes and to find characters that encoding cannot hold.
 * Nothing here keeps state between calls.
 */
#include "core/text.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace sorvanta {

namespace {

bool isUnicodeSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Characters that draw nothing: controls (general category Cc), the format
// characters (Cf) without a glyph (soft hyphen, zero-width and joiner marks,
// direction marks and overrides, word joiner and invisible operators, the
// byte-order mark, interlinear annotation marks, tags), the Hangul fillers,
// the combining grapheme joiner, variation selectors and the Khmer
// inherent vowels. A text made of them alone looks empty.
bool isInvisible(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || c == 0x34F || c == 0x61C || c == 0x115F ||
           c == 0x1160 || c == 0x17B4 || c == 0x17B5 || (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) ||
           c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF9 && c <= 0xFFFB) ||
           c == 0xE0001 || (c >= 0xE0020 && c <= 0xE007F) || (c >= 0xE0100 && c <= 0xE01EF);
}

}  // namespace

// The index i must be below s.size(), as the first byte is read unchecked. Each failure returns
// length 1 rather than the length the lead byte announced, so the caller resumes at the very next
// byte and no valid character after a broken one is lost.
std::pair<char32_t, std::size_t> readCodePoint(std::string_view s, std::size_t i) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the sequence length. 0 marks a byte that cannot start a
    // character: a continuation byte (80 to BF) or F8 and above.
    std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return {kNotACharacter, 1};
    if (n == 1) return {b, 1};
    // The shift drops the length marker and keeps the payload bits: 0x1F for two bytes, 0x0F for
    // three, 0x07 for four.
    char32_t c = b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80) return {kNotACharacter, 1};
        c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms (C0 A0 for a blank, say) and surrogates are not characters.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // The table is indexed by sequence length. E0 80 A0 decodes to 0x20 with n = 3, below 0x800,
    // so it is refused.
    if (c < kSmallest[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {kNotACharacter, 1};
    return {c, n};
}

// Returns a view into s, so the caller's buffer must outlive it. Blanks between words stay,
// because end moves on with each kept character. For a blank, U+200B, "ab" and a blank, the
// invisible mode gives first = 4 and end = 6, hence "ab"; the plain mode starts at 1 and keeps
// U+200B.
std::string_view trimUnicodeSpace(std::string_view s, Trim what) {
    const bool invisibleToo = what == Trim::WhiteSpaceAndInvisible;
    // Walk forward once, remembering where the last non-space character ends.
    std::size_t first = s.size(), end = 0;
    for (std::size_t i = 0; i < s.size();) {
        auto [c, n] = readCodePoint(s, i);
        if (!isUnicodeSpace(c) && !(invisibleToo && isInvisible(c))) {
            if (first == s.size()) first = i;
            end = i + n;
        }
        i += n;
    }
    // first still equal to s.size() means no character was kept, since a real start is always
    // smaller.
    return first == s.size() ? std::string_view{} : s.substr(first, end - first);
}

// Counts code points, not bytes or glyphs, and a broken byte counts as one. A text shorter than
// count comes back whole.
std::string firstCharacters(std::string_view s, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t taken = 0; taken < count && i < s.size(); ++taken) i += readCodePoint(s, i).second;
    return std::string(s.substr(0, i));
}

// maxBytes limits the kept text only; the appended note, which gives the original size, comes on
// top of it.
std::string boundedText(std::string_view s, std::size_t maxBytes) {
    if (s.size() <= maxBytes) return std::string(s);
    std::size_t end = 0;
    while (end < s.size()) {
        const std::size_t n = readCodePoint(s, end).second;
        // A character that would cross the limit is left out whole: with maxBytes 4, "abc"
        // followed by a two-byte letter is cut after 3 bytes.
        if (end + n > maxBytes) break;
        end += n;
    }
    return std::string(s.substr(0, end)) + " \xE2\x80\xA6 [dipotong dari " + std::to_string(s.size()) + " byte]";
}

std::string escapeControls(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto [c, n] = readCodePoint(s, i);
        // Besides ASCII controls this covers the C1 range and the Unicode line and paragraph
        // separators, which some viewers treat as line breaks.
        const bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029;
        if (!control) {
            out.append(s.substr(i, n));
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            out += c > 0xFF ? "\\u" : "\\x";
            for (int shift = c > 0xFF ? 12 : 4; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
        }
        i += n;
    }
    return out;
}

namespace {

// Windows-1252's characters at 0x80..0x9F; 0 where it has none.
constexpr char32_t kWindows1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                           0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto [c, n] = readCodePoint(s, i);
        if (c == kNotACharacter) return false;
        i += n;
    }
    return true;
}

// Does not check for surrogates or values above 0x10FFFF; the caller must pass a real character.
// U+20AC takes the three-byte branch and gives E2 82 AC.
std::string utf8Of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string hexOf(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The conversion to unsigned matters where char is signed: a byte of 0x80 or more would
    // otherwise give a negative index.
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Accepts both letter cases, and empty input gives an empty string. An odd length or any other
// character rejects the whole text, so no partial result escapes.
std::optional<std::string> bytesOfHex(std::string_view hex) {
    if (hex.size() % 2) return std::nullopt;
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

// Valid UTF-8 is copied untouched and each undecodable byte is read as Windows-1252 instead. The
// counter may be null; it is added to, not reset, so the caller sets its starting value.
std::string utf8FromAnyBytes(std::string_view s, std::size_t* repaired) {
    std::string out;
    out.reserve(s.size() + 8);
    for (std::size_t i = 0; i < s.size();) {
        const auto [c, n] = readCodePoint(s, i);
        if (c != kNotACharacter) {
            out.append(s.substr(i, n));
        } else {
            const auto b = static_cast<unsigned char>(s[i]);
            // b is at least 0x80 here, as ASCII bytes always decode, so the table index stays in
            // range. Byte 0x93 becomes U+201C, while 0x81 has no entry and becomes U+FFFD.
            const char32_t w = b >= 0xA0 ? b : kWindows1252High[b - 0x80];
            out += utf8Of(w ? w : 0xFFFD);
            if (repaired) ++*repaired;
        }
        i += n;
    }
    return out;
}

// Returns the first character the named encoding lacks. Nothing means either that none was found
// or that the encoding is not one of the two names compared here, which must match exactly.
std::optional<char32_t> firstUnencodable(std::string_view encoding, std::string_view s) {
    const bool latin1 = encoding == "LATIN1";
    const bool windows1252 = encoding == "WIN1252";
    if (!latin1 && !windows1252) return std::nullopt;
    for (std::size_t i = 0; i < s.size();) {
        const auto [c, n] = readCodePoint(s, i);
        i += n;
        if (c < 0x80 || c == kNotACharacter) continue;
        // U+0080 to U+009F pass for LATIN1 but not for WIN1252, which uses those byte values for
        // the characters in the table. U+20AC is therefore reported for LATIN1 and accepted for
        // WIN1252.
        if (latin1 ? c <= 0xFF : c >= 0xA0 && c <= 0xFF) continue;
        if (windows1252 &&
            std::find(std::begin(kWindows1252High), std::end(kWindows1252High), c) != std::end(kWindows1252High))
            continue;
        return c;
    }
    return std::nullopt;
}

// Uses the same steps as firstCharacters, so the two agree on what one character is, broken bytes
// included.
std::size_t characterCount(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i += readCodePoint(s, i).second) ++n;
    return n;
}

// Checks the shape only: 36 bytes, hyphens at four fixed positions and hex digits of either case
// elsewhere. Version and variant digits are not examined.
bool looksLikeUuid(std::string_view s) {
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace sorvanta
