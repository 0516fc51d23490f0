/*
 * Checks the rules for pupil records: reading the child-order number from typed text, trimming,
 * sorting a list, and the list of editable columns. The first and third run as parameterised
 * tables, where each row holds the input and the expected answer. The column tests walk
 * kKolomMurid together with kDataMurid by index and compare them with the JSON conversion, the SQL
 * text and the file the page's tests read, so a column added in one place alone makes a test fail.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/ops/data_murid.h"
#include "core/ops/murid_rules.h"

using namespace sorvanta;

namespace {

// The expected value matters only when sah is true. An accepted input can still have no value:
// blank text is valid and means NULL, which differs from the number 0.
struct KasusAnakKe {
    const char* nama;
    std::string teks;
    bool sah;
    std::optional<long long> nilai;
};
// Test names in ctest show the case, not the bytes of the record.
void PrintTo(const KasusAnakKe& k, std::ostream* os) { *os << k.nama; }

// The accepted range is 0 to 999. The limit applies to the value and not to the number of digits,
// so thirty digits ending in 42 are read as 42, while 1000 is refused. Numbers beyond 64 bits must
// be refused too, not wrapped into the range. A sign has to stand directly before ASCII digits.
const KasusAnakKe kKasusAnakKe[] = {
    {"kosong_jadi_null", "", true, std::nullopt},
    {"spasi_saja_jadi_null", " \t \r\n", true, std::nullopt},
    {"spasi_di_sekeliling", " 12 ", true, 12},
    {"tab_dan_baris_baru", "\t5\n", true, 5},
    {"nol", "0", true, 0},
    {"batas_atas", "999", true, 999},
    {"tanda_plus", "+7", true, 7},
    {"nol_di_depan", "007", true, 7},
    {"nol_di_depan_lebih_panjang_dari_64_bit", "000000000000000000000000000042", true, 42},
    {"minus_nol_bernilai_nol", "-0", true, 0},
    {"seribu", "1000", false, std::nullopt},
    {"negatif", "-1", false, std::nullopt},
    {"pecahan", "1.5", false, std::nullopt},
    {"huruf", "abc", false, std::nullopt},
    {"tanda_saja", "+", false, std::nullopt},
    {"minus_saja", "-", false, std::nullopt},
    {"dua_tanda", "+-1", false, std::nullopt},
    {"spasi_di_tengah", "1 2", false, std::nullopt},
    {"spasi_setelah_tanda", "+ 5", false, std::nullopt},
    {"heksadesimal", "0x10", false, std::nullopt},
    {"eksponen", "1e2", false, std::nullopt},
    {"angka_arab_timur", "\xd9\xa1\xd9\xa2", false, std::nullopt},
    {"lewat_batas_64_bit", "9223372036854775808", false, std::nullopt},
    {"jauh_lewat_batas_64_bit", "-99999999999999999999999", false, std::nullopt},
};

// An empty fixture class of its own gives the table its own suite name, to which TEST_P and
// INSTANTIATE_TEST_SUITE_P both refer.
class BacaAnakKe : public ::testing::TestWithParam<KasusAnakKe> {};

}  // namespace

TEST_P(BacaAnakKe, Dibaca) {
    const auto& k = GetParam();
    AnakKe hasil = bacaAnakKe(k.teks);
    EXPECT_EQ(hasil.sah, k.sah);
    // For a refused text the content of nilai is left open, so it is not compared.
    if (k.sah) {
        EXPECT_EQ(hasil.nilai, k.nilai);
    }
}

// The last part of the test name comes from nama, which therefore has to be unique in the table
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AturanMurid, BacaAnakKe, ::testing::ValuesIn(kKasusAnakKe),
                         [](const auto& info) { return std::string(info.param.nama); });

// Vertical tab and form feed count as blanks as well, and a text of blanks alone becomes empty.
// The blank between a1 and b2 has to stay.
TEST(AturanMurid, PotongSpasiHanyaDiTepi) {
    EXPECT_EQ(trimAsciiSpace("  a1 b2\t\n"), "a1 b2");
    EXPECT_EQ(trimAsciiSpace(" \v\f "), "");
    EXPECT_EQ(trimAsciiSpace("x"), "x");
}

namespace {

// Builds a record with just the fields the sort looks at. The id is not a sort key here: it serves
// as a label by which the test recognises each record afterwards.
MuridItem murid(std::int64_t tingkat, std::string kelas, std::string nama, std::string id = "") {
    MuridItem m;
    m.tingkat = tingkat;
    m.nm_kelas = std::move(kelas);
    m.nm_siswa = std::move(nama);
    m.peserta_didik_id = std::move(id);
    return m;
}

struct KasusUrutan {
    const char* nama;
    std::vector<MuridItem> masukan;
    std::vector<std::string> harapan;  // peserta_didik_id in the expected order
};
void PrintTo(const KasusUrutan& k, std::ostream* os) { *os << k.nama; }

// The order is grade as a number, then class, then name, each text byte by byte. As text "10"
// would come before "7"; as numbers 7 comes first. By bytes "7B" precedes "7a", because B is 0x42
// and a is 0x61. Records with equal keys keep their input order, so the sort has to be stable.
std::vector<KasusUrutan> kasusUrutan() {
    return {
        {"tingkat_sebagai_angka_bukan_teks",
         {murid(10, "X", "A", "10"), murid(9, "IX", "A", "9"), murid(7, "VII", "A", "7")},
         {"7", "9", "10"}},
        {"tingkat_lalu_kelas_lalu_nama",
         {murid(8, "8A", "Adi", "8A-adi"), murid(7, "7B", "Ani", "7B-ani"), murid(7, "7A", "Zahra", "7A-zahra"),
          murid(7, "7A", "Bagas", "7A-bagas")},
         {"7A-bagas", "7A-zahra", "7B-ani", "8A-adi"}},
        {"huruf_besar_sebelum_huruf_kecil",
         {murid(7, "7A", "ahmad", "ahmad"), murid(7, "7A", "Zahra", "Zahra"), murid(7, "7A", "Bagas", "Bagas")},
         {"Bagas", "Zahra", "ahmad"}},
        {"kelas_juga_byte_demi_byte", {murid(7, "7a", "A", "7a"), murid(7, "7B", "A", "7B")}, {"7B", "7a"}},
        // 0xC3 0x81 ("Á") is above every ASCII byte: the bytes compare unsigned.
        {"utf8_setelah_ascii",
         {murid(7, "7A",
                "\xc3\x81"
                "di",
                "Adi-aksen"),
          murid(7, "7A", "zaki", "zaki"), murid(7, "7A", "Adi", "Adi")},
         {"Adi", "zaki", "Adi-aksen"}},
        {"kunci_sama_tetap_urutan_semula",
         {murid(7, "7A", "Sama", "pertama"), murid(7, "7A", "Sama", "kedua"), murid(7, "7A", "Sama", "ketiga")},
         {"pertama", "kedua", "ketiga"}},
    };
}

class UrutanMurid : public ::testing::TestWithParam<KasusUrutan> {};

}  // namespace

TEST_P(UrutanMurid, Diurutkan) {
    // A copy, because urutkanMurid sorts in place and the test parameter is const.
    auto daftar = GetParam().masukan;
    urutkanMurid(daftar);
    std::vector<std::string> ids;
    for (const auto& m : daftar) ids.push_back(m.peserta_didik_id);
    EXPECT_EQ(ids, GetParam().harapan);
}

// ValuesIn copies the cases out of the container, so passing the temporary that kasusUrutan
// returns is fine.
INSTANTIATE_TEST_SUITE_P(AturanMurid, UrutanMurid, ::testing::ValuesIn(kasusUrutan()),
                         [](const auto& info) { return std::string(info.param.nama); });

// The one list of editable fields reaches every place from which it is read:
// the records' members and JSON names, the statements' columns, and the page
// (whose tests read tests/page/kolom-murid.json, checked here against it).
TEST(KolomMurid, SetiapKolomSampaiKeRekamanDanPernyataan) {
    // kKolomMurid and kDataMurid run in parallel: entry i of the second is the pointer to the
    // member that holds column i of the first. Inserting or moving an entry in one list means
    // doing the same in the other.
    for (std::size_t i = 0; i < kJumlahKolomMurid; ++i) {
        const std::string kunci = kKolomMurid[i].kunci;
        MuridItem murid;
        murid.*kDataMurid[i] = "isi";
        // Writing through the member pointer and reading by JSON key shows that both name the same
        // field. If two entries were swapped, the value would turn up under another key and at()
        // would throw.
        EXPECT_EQ(nlohmann::json(murid).at(kunci), "isi") << kunci;
        // The other direction: a request carrying a single key must fill the matching member, with
        // the remaining fields absent from the JSON.
        MuridUpdateRequest permintaan = nlohmann::json{{kunci, "isi"}}.get<MuridUpdateRequest>();
        EXPECT_EQ(permintaan.*kDataMurid[i], "isi") << kunci;
        // The prefix is the table's alias in the statement: s for tabel_siswa and p for the other
        // table. A column assigned to the wrong table is therefore noticed too.
        const std::string kolom = std::string(kKolomMurid[i].tabel) == "tabel_siswa" ? "s." : "p.";
        EXPECT_NE(kolomMuridSql().find("COALESCE(" + kolom + kunci), std::string::npos) << kunci;
    }
}

TEST(KolomMurid, HalamanMenerimaDaftarYangSama) {
    // The path starts from the source folder given at build time, so the test does not depend on
    // the directory it is started in.
    std::ifstream file(std::string(SORVANTA_SOURCE_DIR) + "/tests/page/kolom-murid.json");
    // Stops here if the file cannot be opened, since parsing an unreadable stream would throw and
    // hide the actual reason.
    ASSERT_TRUE(file) << "tests/page/kolom-murid.json";
    EXPECT_EQ(nlohmann::json::parse(file), nlohmann::json(daftarKolomMurid()))
        << "the page's tests read tests/page/kolom-murid.json: write it again from GetKolomMurid";
}
