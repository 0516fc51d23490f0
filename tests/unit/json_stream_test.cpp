// The streamed JSON of a record is byte for byte the json library's own
// dump, whatever the text holds; text the library refuses is refused the
// same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json_stream.h"
#include "core/records.h"
#include "core/text.h"

using namespace sorvanta;
using nlohmann::json;

namespace {

struct TextCase {
    const char* name;
    std::string text;
};

std::string caseName(const testing::TestParamInfo<TextCase>& info) { return info.param.name; }

// Every text field of the record holds `text`, each with a mark of its own
// so that a field written under the wrong key shows.
MuridItem filledWith(const std::string& text) {
    MuridItem m;
    int n = 0;
    for (std::string* field :
         {&m.peserta_didik_id, &m.nm_siswa, &m.nis, &m.nisn, &m.jenis_kelamin, &m.rombongan_belajar_id, &m.nm_kelas,
          &m.alamat_siswa, &m.status_dalam_kel, &m.anak_ke, &m.sekolah_asal, &m.diterima_kelas, &m.alamat_ortu,
          &m.telepon_ortu, &m.alamat_wali, &m.telepon_wali}) {
        *field = text + std::to_string(n++);
    }
    m.tingkat = 7;
    return m;
}

class StreamedText : public testing::TestWithParam<TextCase> {};

TEST_P(StreamedText, RecordAndListMatchTheLibraryByteForByte) {
    const MuridItem m = filledWith(GetParam().text);
    EXPECT_EQ(encodeJson(m), json(m).dump());
    const std::vector<MuridItem> list{m, MuridItem{}, m};
    EXPECT_EQ(encodeJson(list), json(list).dump());
}

INSTANTIATE_TEST_SUITE_P(
    AwkwardText, StreamedText,
    testing::Values(TextCase{"empty", ""}, TextCase{"plain", "Aditya Pratama"},
                    TextCase{"quotes", R"(Jl. "Mawar" 'No. 5')"}, TextCase{"backslashes", R"(C:\data\\x\)"},
                    TextCase{"named_escapes", "a\bb\tc\nd\fe\rf"},
                    TextCase{"other_control_characters", std::string("\x01\x02\x0b\x0e\x1b\x1f", 6)},
                    TextCase{"nul_character", std::string("a\0b", 3)},
                    TextCase{"delete_character",
                             "a\x7f"
                             "b"},
                    TextCase{"slash_and_html", "</script><b>&amp;</b>"},
                    TextCase{"latin_accents", "Ujang Suherman é ñ ü"}, TextCase{"two_byte_edge", "\xc2\x80\xdf\xbf"},
                    TextCase{"three_byte_edges", "\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf"},
                    TextCase{"four_byte_edges", "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
                    TextCase{"cjk_and_emoji", "中文 😀 👨‍👩‍👧"},
                    TextCase{"escape_at_both_ends", "\"middle\\"},
                    TextCase{"long_run", std::string(5000, 'x') + "\n" + std::string(5000, 'y')}),
    caseName);

TEST(StreamedNumbers, IntegersAtTheirLimitsMatchTheLibrary) {
    for (std::int64_t v : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{9}, std::int64_t{10},
                           std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
        MuridItem m;
        m.tingkat = v;
        EXPECT_EQ(encodeJson(m), json(m).dump()) << v;
    }
}

TEST(StreamedLists, EmptyListIsAnEmptyArray) { EXPECT_EQ(encodeJson(std::vector<MuridItem>{}), "[]"); }

// Text that is not UTF-8 (a SQL_ASCII database keeps whatever bytes a
// program wrote) never fails the answer: its stray bytes are read as
// Windows-1252, counted once per text, and the answer is what the library
// writes for the text so repaired, streamed or not.
class RepairedText : public testing::TestWithParam<TextCase> {};

TEST_P(RepairedText, IsReadAsWindows1252AndCounted) {
    MuridItem m;
    m.alamat_ortu = "Jl. A";
    m.nm_siswa = GetParam().text;
    MuridItem expected = m;
    expected.nm_siswa = utf8FromAnyBytes(m.nm_siswa);
    ASSERT_TRUE(validUtf8(expected.nm_siswa));
    std::size_t repaired = 0;
    EXPECT_EQ(encodeJson(std::vector<MuridItem>{MuridItem{}, m}, &repaired),
              json(std::vector<MuridItem>{MuridItem{}, expected}).dump());
    EXPECT_EQ(repaired, 1u);
    // A record the library writes (not streamed) is repaired the same way.
    const ActionResponse answer{"success", GetParam().text};
    EXPECT_EQ(encodeJson(answer, &repaired), json(ActionResponse{"success", expected.nm_siswa}).dump());
    EXPECT_EQ(repaired, 1u);
}

// What a WIN1252 program left in a SQL_ASCII database reads as it meant it.
TEST(RepairedText, Windows1252BytesReadAsMeant) {
    EXPECT_EQ(utf8FromAnyBytes("Jos\xe9 M\xfcller\x92s \x96 Blok \xc9"), "José Müller’s – Blok É");
    EXPECT_EQ(utf8FromAnyBytes("sudah UTF-8: Jos\xc3\xa9"), "sudah UTF-8: José");
    EXPECT_EQ(utf8FromAnyBytes("\x81"), "\xEF\xBF\xBD") << "a byte Windows-1252 leaves undefined";
}

INSTANTIATE_TEST_SUITE_P(
    InvalidUtf8, RepairedText,
    testing::Values(TextCase{"lone_continuation", "a\x80"}, TextCase{"overlong_two_bytes", "\xc0\xaf"},
                    TextCase{"overlong_three_bytes", "\xe0\x80\xaf"}, TextCase{"surrogate", "\xed\xa0\x80"},
                    TextCase{"beyond_unicode", "\xf4\x90\x80\x80"}, TextCase{"cut_short", "ab\xe2\x82"},
                    TextCase{"invalid_lead", "\xf5\x80\x80\x80"}, TextCase{"lead_at_end", "x\xc3"}),
    caseName);

}  // namespace
