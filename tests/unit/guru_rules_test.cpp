/*
 * Checks how a teacher's name is joined with the titles before and after it. Each part is trimmed
 * first, and a title left empty adds neither text nor separator. The cases sit in one table and
 * run through a single parameterized test.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/ops/guru_rules.h"

using namespace sorvanta;

namespace {

struct KasusNamaGelar {
    const char* nama;
    std::string namaGuru;
    std::string gelarDepan;
    std::string gelarBelakang;
    std::string hasil;
};
// Test names in ctest show the case, not the bytes of the record.
void PrintTo(const KasusNamaGelar& k, std::ostream* os) { *os << k.nama; }

// The front title is joined with a blank, the back title with a comma and a blank. Without a name
// the two differ: "Drs." stands alone, but "S.Pd." keeps its comma and becomes ", S.Pd.". Trimming
// covers Unicode blanks too, while blanks inside a name stay.
const KasusNamaGelar kKasusNamaGelar[] = {
    {"tanpa_gelar", "Suryanto", "", "", "Suryanto"},
    {"kedua_gelar", "Suryanto", "Drs.", "M.Pd.", "Drs. Suryanto, M.Pd."},
    {"hanya_gelar_depan", "Lestari Handayani", "Dra.", "", "Dra. Lestari Handayani"},
    {"hanya_gelar_belakang", "Rina Marlina", "", "S.Pd.", "Rina Marlina, S.Pd."},
    {"gelar_belakang_berkoma", "Agus Firmansyah", "", "S.Pd., Gr.", "Agus Firmansyah, S.Pd., Gr."},
    {"spasi_di_sekeliling_nama", "  Suryanto \t", "", "", "Suryanto"},
    {"spasi_di_sekeliling_semua", " Suryanto ", "  Drs. ", " M.Pd.  ", "Drs. Suryanto, M.Pd."},
    {"gelar_spasi_saja_dianggap_kosong", "Suryanto", "   ", "\t ", "Suryanto"},
    {"nama_kosong_hanya_gelar_depan", "", "Drs.", "", "Drs."},
    {"nama_kosong_hanya_gelar_belakang", "", "", "S.Pd.", ", S.Pd."},
    {"semua_kosong", "", "", "", ""},
    {"spasi_tak_putus_dan_ideografis", "\xc2\xa0Siti\xe3\x80\x80", "\xe2\x80\x83", "", "Siti"},
    {"spasi_di_dalam_nama_tetap", "Nur  Aini", "", "", "Nur  Aini"},
};

class FormatNamaGelar : public ::testing::TestWithParam<KasusNamaGelar> {};

}  // namespace

TEST_P(FormatNamaGelar, Hasil) {
    const auto& k = GetParam();
    EXPECT_EQ(namaDenganGelar(k.namaGuru, k.gelarDepan, k.gelarBelakang), k.hasil);
}

// The case names become part of the test names, so a duplicate nama would be refused by gtest.
INSTANTIATE_TEST_SUITE_P(GuruRules, FormatNamaGelar, ::testing::ValuesIn(kKasusNamaGelar),
                         [](const auto& info) { return std::string(info.param.nama); });
