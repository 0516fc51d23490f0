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
    };
    for (const auto& k : kasus) EXPECT_EQ(trimUnicodeSpace(k.masukan), k.harapan) << k.nama;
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
