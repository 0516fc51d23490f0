/*
 * Checks how RT and RW numbers are read from free text and written back, how a student's address
 * line is put together from them, and when an import reports its progress. The number cases come
 * from a table that feeds one parameterized test; the address tests then use the same rules inside
 * a whole line. A last test checks that the precise wait does not return early.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/ops/dapodik_rules.h"
#include "core/platform/precise_wait.h"

using namespace sorvanta;

namespace {

// One case: the text as stored, the number read from it, and the form that number takes in an
// address.
struct KasusRtRw {
    const char* nama;
    std::string teks;
    std::int64_t nomor;
    std::string tampil;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of KasusRtRw.
void PrintTo(const KasusRtRw& k, std::ostream* os) { *os << k.nama; }

// Blanks around the text are dropped, no-break spaces included; then one sign and plain digits are
// accepted, and anything else gives 0. The written form is padded with zeros to three characters,
// the sign counted: -1 becomes -01. Values beyond 64 bits stop at the nearest limit, but a letter
// after too many digits still gives 0.
const KasusRtRw kKasusRtRw[] = {
    {"dua_angka", "12", 12, "012"},
    {"satu_angka", "4", 4, "004"},
    {"null_dari_coalesce", "0", 0, "000"},
    {"kosong", "", 0, "000"},
    {"spasi_saja", "   ", 0, "000"},
    {"angka_dan_huruf", "5A", 0, "000"},
    {"huruf_saja", "abc", 0, "000"},
    {"minus_satu", "-1", -1, "-01"},
    {"minus_dua_angka", "-12", -12, "-12"},
    {"minus_tiga_angka", "-123", -123, "-123"},
    {"empat_angka", "1234", 1234, "1234"},
    {"spasi_di_sekeliling", " 7 ", 7, "007"},
    {"tab_dan_baris_baru", "\t7\n", 7, "007"},
    {"spasi_tak_putus",
     "\xc2\xa0"
     "8\xc2\xa0",
     8, "008"},
    {"tanda_plus", "+5", 5, "005"},
    {"nol_di_depan", "007", 7, "007"},
    {"minus_nol", "-0", 0, "000"},
    {"tanda_saja", "+", 0, "000"},
    {"minus_saja", "-", 0, "000"},
    {"dua_tanda", "+-1", 0, "000"},
    {"spasi_setelah_tanda", "- 1", 0, "000"},
    {"spasi_di_tengah", "1 2", 0, "000"},
    {"pecahan", "1.5", 0, "000"},
    {"heksadesimal", "0x10", 0, "000"},
    {"angka_arab_timur", "\xd9\xa1\xd9\xa2", 0, "000"},
    {"batas_atas_64_bit", "9223372036854775807", INT64_MAX, "9223372036854775807"},
    {"batas_bawah_64_bit", "-9223372036854775808", INT64_MIN, "-9223372036854775808"},
    {"lewat_batas_atas", "9223372036854775808", INT64_MAX, "9223372036854775807"},
    {"jauh_lewat_batas_atas", "+99999999999999999999999", INT64_MAX, "9223372036854775807"},
    {"lewat_batas_bawah", "-9223372036854775809", INT64_MIN, "-9223372036854775808"},
    {"jauh_lewat_batas_bawah", "-99999999999999999999999", INT64_MIN, "-9223372036854775808"},
    {"lewat_batas_lalu_huruf", "99999999999999999999A", 0, "000"},
};

class NomorRtRw : public ::testing::TestWithParam<KasusRtRw> {};

}  // namespace

TEST_P(NomorRtRw, DibacaDanDitulis) {
    const auto& k = GetParam();
    EXPECT_EQ(nomorRtRw(k.teks), k.nomor);
    EXPECT_EQ(teksRtRw(nomorRtRw(k.teks)), k.tampil);
}

// gtest takes these as test names, so each nama must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(AturanDapodik, NomorRtRw, ::testing::ValuesIn(kKasusRtRw),
                         [](const auto& info) { return std::string(info.param.nama); });

TEST(AturanDapodik, AlamatDariContohKerja) {
    // Street with blanks around it, RT 3, RW NULL (read as '0'), a village
    // already stored with its prefix.
    DapoSiswa s{"a1", " Jl. Mawar 5 ", "3", "0", "Desa/Kel. Anggrek, Melati, Kenanga"};
    EXPECT_EQ(susunAlamat(s), "Jl. Mawar 5, RT/RW 003/000, Desa/Kel. Anggrek, Melati, Kenanga");
}

TEST(AturanDapodik, AlamatMemakaiTeksWilayahApaAdanya) {
    // A student without a region: the query's concatenation skips the
    // missing names, and that text is used unchanged.
    DapoSiswa s{"a7", "Jl. Sawo No. 1", "5A", "05", "Desa/Kel. , , "};
    EXPECT_EQ(susunAlamat(s), "Jl. Sawo No. 1, RT/RW 000/005, Desa/Kel. , , ");
    // The tab and the line end around the street go, while the region "-" is kept as it is.
    DapoSiswa t{"a5", "\tKp. Babakan\r\n", "-3", " 12", "-"};
    EXPECT_EQ(susunAlamat(t), "Kp. Babakan, RT/RW -03/012, -");
}

TEST(AturanDapodik, ProgresSetiapSepuluhBarisDanBarisTerakhir) {
    struct Kasus {
        std::size_t total;
        std::vector<std::size_t> dilaporkan;
    };
    // Row 30 of 30 is both a tenth row and the last, yet it is reported once. With 7 rows or 1,
    // only the last row reports.
    for (const Kasus& k : {Kasus{25, {10, 20, 25}}, Kasus{7, {7}}, Kasus{30, {10, 20, 30}}, Kasus{1, {1}}}) {
        std::vector<std::size_t> dilaporkan;
        for (std::size_t nomor = 1; nomor <= k.total; ++nomor)
            if (laporSetelahBaris(nomor, k.total)) dilaporkan.push_back(nomor);
        EXPECT_EQ(dilaporkan, k.dilaporkan) << k.total << " rows";
    }
    EXPECT_EQ(persenSelesai(10, 25), 40);
    EXPECT_EQ(persenSelesai(20, 25), 80);
    EXPECT_EQ(persenSelesai(10, 28), 35);  // remainder dropped
    EXPECT_EQ(persenSelesai(7, 7), 100);
}

TEST(PreciseWait, WaitsAtLeastTheTimeAsked) {
    // The steady clock is not moved by changes to the system time, so the measured span can be
    // relied on.
    const auto start = std::chrono::steady_clock::now();
    waitPrecisely(std::chrono::milliseconds(15));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15));
}
