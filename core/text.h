// UTF-8 text as the database and the page see it: characters, not bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace sorvanta {

// The code point that starts at s[i] and its length in bytes; an invalid or
// cut-off sequence reads as one byte that is no character at all (the value
// kNotACharacter).
inline constexpr char32_t kNotACharacter = 0xFFFFFFFF;
std::pair<char32_t, std::size_t> readCodePoint(std::string_view s, std::size_t i);

// The text without leading and trailing ASCII white space (blank, tab, line
// breaks, vertical tab, form feed).
inline std::string trimAsciiSpace(std::string_view s) {
    constexpr std::string_view blanks = " \t\n\v\f\r";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(blanks);
    return std::string(s.substr(first, last - first + 1));
}

// What a trim removes: Unicode white space (the White_Space property) alone,
// or also every character that draws nothing (controls, invisible format
// characters, the Hangul fillers, variation selectors), so that a name made
// of them reads as empty.
enum class Trim { WhiteSpace, WhiteSpaceAndInvisible };

// Those characters removed from both ends of UTF-8 text; bytes that are not
// valid UTF-8 are never removed.
std::string_view trimUnicodeSpace(std::string_view s, Trim what = Trim::WhiteSpace);

// The first `count` characters of UTF-8 text (the whole text when shorter);
// never cuts inside a character.
std::string firstCharacters(std::string_view s, std::size_t count);

// Text kept in a record (the journal, the activity log) is at most this many
// bytes before its mark.
inline constexpr std::size_t kRecordedTextLimit = 4096;

// The text itself when it has at most `maxBytes` bytes; otherwise its
// longest start of whole characters within `maxBytes`, followed by
// " … [dipotong dari N byte]" with N its full size.
std::string boundedText(std::string_view s, std::size_t maxBytes = kRecordedTextLimit);

// The text with every control character (C0, DEL, C1) and line or paragraph
// separator written as an escape ("\n", "\r", "\t", else "\x1b" or
// "\u2028"), so that a value logged cannot begin a line of its own.
std::string escapeControls(std::string_view s);

// Whether the text is valid UTF-8 throughout.
bool validUtf8(std::string_view s);

// The text as UTF-8: valid UTF-8 as it is, every byte that is not part of it
// read as Windows-1252 (what a program on a Windows school machine writes
// into a SQL_ASCII database, which keeps any bytes); `repaired` counts them.
std::string utf8FromAnyBytes(std::string_view s, std::size_t* repaired = nullptr);

// The first character of UTF-8 text that a PostgreSQL server encoding
// cannot hold ("UTF8", "SQL_ASCII", "LATIN1", "WIN1252" as the server names
// them), or none. An encoding this does not know holds everything here; the
// server refuses what it cannot hold all the same.
std::optional<char32_t> firstUnencodable(std::string_view encoding, std::string_view s);

// One character as UTF-8.
std::string utf8Of(char32_t c);

// Bytes as lowercase hexadecimal digits, two per byte.
std::string hexOf(std::string_view bytes);
// The bytes such digits stand for; nothing for text that is not an even
// number of them.
std::optional<std::string> bytesOfHex(std::string_view hex);

// The number of characters of UTF-8 text (a byte that is no character
// counts as one).
std::size_t characterCount(std::string_view s);

// Whether the text has the form of a UUID (8-4-4-4-12 hexadecimal digits),
// so that a cast to uuid cannot fail.
bool looksLikeUuid(std::string_view s);

}  // namespace sorvanta
