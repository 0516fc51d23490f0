// Text as the database and the page see it: Unicode white space and cuts
// by characters.
#include <gtest/gtest.h>

#include <string>

#include "core/text.h"

namespace sorvanta {
namespace {

TEST(TrimUnicodeSpace, BothEndsOnly) {
    struct Kasus {
        const char* nama;
        std::string masukan;
        std::string harapan;
    } kasus[] = {
        {"nothing to trim", "a b", "a b"},
        {"ASCII blanks", "  a b \t", "a b"},
        {"no-break spaces",
         "\xC2\xA0"
         "a"
         "\xC2\xA0",
         "a"},
        {"inner white space stays",
         "a\xC2\xA0"
         "b",
         "a\xC2\xA0"
         "b"},
        {"all white space", " \xE3\x80\x80 ", ""},
        {"a cut-off sequence at the end stays", "a \xE3\x80", "a \xE3\x80"},
        {"a zero-width space is no white space", "\xE2\x80\x8B", "\xE2\x80\x8B"},
    };
    for (const auto& k : kasus) EXPECT_EQ(trimUnicodeSpace(k.masukan), k.harapan) << k.nama;
}

// Asked to, the trim also takes the invisible format characters: U+202E
// RIGHT-TO-LEFT OVERRIDE, U+FEFF BYTE ORDER MARK, U+200B ZERO WIDTH SPACE,
// U+2060 WORD JOINER.
TEST(TrimUnicodeSpace, InvisibleCharactersWhenAsked) {
    struct Kasus {
        const char* nama;
        std::string masukan;
        std::string harapan;
    } kasus[] = {
        {"invisible characters alone", "\xE2\x80\xAE\xEF\xBB\xBF \xE2\x80\x8B\xE2\x81\xA0", ""},
        {"invisible characters around a name", "\xEF\xBB\xBF Ani\xE2\x80\xAE", "Ani"},
        {"an inner joiner stays",
         "\xE2\x80\x8D"
         "a\xE2\x80\x8D"
         "b",
         "a\xE2\x80\x8D"
         "b"},
        {"white space as before",
         " \xC2\xA0"
         "a ",
         "a"},
        // U+3164 HANGUL FILLER, U+115F HANGUL CHOSEONG FILLER, U+FFA0
        // HALFWIDTH HANGUL FILLER, U+FE0F VARIATION SELECTOR-16, a control.
        {"Hangul fillers alone", "\xE3\x85\xA4\xE1\x85\x9F\xEF\xBE\xA0", ""},
        {"a variation selector and controls alone", "\xEF\xB8\x8F\x01\x7F\xC2\x9B", ""},
        {"a tag character alone", "\xF3\xA0\x80\xA0", ""},
        {"Hangul fillers around a name",
         "\xE3\x85\xA4"
         "Budi\xE3\x85\xA4",
         "Budi"},
        {"a Hangul syllable stays", "\xEA\xB9\x80", "\xEA\xB9\x80"},
    };
    for (const auto& k : kasus)
        EXPECT_EQ(trimUnicodeSpace(k.masukan, Trim::WhiteSpaceAndInvisible), k.harapan) << k.nama;
}

// A logged value cannot begin a line of its own: every control and line
// separator is written as an escape; other text, invalid bytes included,
// stays as it is.
TEST(EscapeControls, EveryControlWrittenAsAnEscape) {
    struct Kasus {
        const char* nama;
        std::string masukan;
        std::string harapan;
    } kasus[] = {
        {"plain text stays", "Jl. Melati \xE2\x80\x93 No. 4", "Jl. Melati \xE2\x80\x93 No. 4"},
        {"a forged line", "20251\r\n[2026-01-01 00:00:00] [INFO] Login berhasil",
         "20251\\r\\n[2026-01-01 00:00:00] [INFO] Login berhasil"},
        {"tab, escape and DEL", "a\tb\x1b[31mc\x7F", "a\\tb\\x1b[31mc\\x7f"},
        {"NUL", std::string("a\0b", 3), "a\\x00b"},
        {"C1 next line and the line separators",
         "a\xC2\x85"
         "b\xE2\x80\xA8"
         "c\xE2\x80\xA9",
         "a\\x85b\\u2028c\\u2029"},
        {"an invalid byte stays", "a\xFF", "a\xFF"},
    };
    for (const auto& k : kasus) EXPECT_EQ(escapeControls(k.masukan), k.harapan) << k.nama;
}

// Cut at whole characters: "é" is two bytes, so a limit of 4 keeps "aé"
// and a limit of 2 only "a".
TEST(BoundedText, CutsWholeCharactersAndMarksTheCut) {
    EXPECT_EQ(boundedText("abc", 3), "abc");
    EXPECT_EQ(boundedText("a\xC3\xA9\xC3\xA9", 4), "a\xC3\xA9 \xE2\x80\xA6 [dipotong dari 5 byte]");
    EXPECT_EQ(boundedText("a\xC3\xA9", 2), "a \xE2\x80\xA6 [dipotong dari 3 byte]");
    const std::string besar(10 * 1024 * 1024, 'x');
    const std::string terpotong = boundedText(besar);
    EXPECT_EQ(terpotong, std::string(4096, 'x') + " \xE2\x80\xA6 [dipotong dari 10485760 byte]");
}

TEST(FirstCharacters, CountsCharactersNotBytes) {
    const struct {
        const char* name;
        std::string text;
        std::size_t count;
        std::string expected;
    } cases[] = {
        {"ascii", "20251", 4, "2025"},
        {"shorter than the count", "202", 4, "202"},
        {"empty", "", 4, ""},
        {"euro sign counts once", "20€51", 4, "20€5"},
        {"four-byte character", "2😀251", 4, "2😀25"},
        {"a cut byte is one character", "20\xE2\x82", 3, "20\xE2"},
    };
    for (const auto& c : cases) EXPECT_EQ(firstCharacters(c.text, c.count), c.expected) << c.name;
}

}  // namespace
}  // namespace sorvanta
