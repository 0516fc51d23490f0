/*
 * Runs GetDashboardStats against the fixture database and compares the returned figures, the
 * school profile and the log lines it leaves. Tests that need a special state change the tables
 * through sql() before the call, since the figures are read during it, and look at isiLog()
 * afterwards. Two parameterised suites cover the ordinary semesters and the loss of one table at a
 * time; the single tests cover short, empty and unresolvable semester ids, an empty school table
 * and an app without a pool.
 */
#include <sstream>
#include <string>
#include <vector>

#include "tests/db/db_fixture.h"

using namespace sorvanta;

namespace {

// The log lines that contain `teks`.
std::vector<std::string> barisDengan(const std::string& log, const std::string& teks) {
    // A line is kept once however often the text occurs in it, so size() counts log lines, not
    // matches.
    std::vector<std::string> hasil;
    std::istringstream in(log);
    for (std::string baris; std::getline(in, baris);)
        if (baris.find(teks) != std::string::npos) hasil.push_back(baris);
    return hasil;
}

// Filled by position in every case table: {5, 28, 5, 60} means guru 5, siswa 28, rombel 5, pem 60.
// Reordering the fields would shift the expectations without a compile error, as all four share
// one type.
struct Angka {
    std::int64_t guru, siswa, rombel, pem;
};

// EXPECT, not ASSERT, so one run reports every figure that differs.
void harapAngka(const DashboardStats& st, Angka a) {
    EXPECT_EQ(st.total_guru, a.guru);
    EXPECT_EQ(st.total_siswa, a.siswa);
    EXPECT_EQ(st.total_rombel, a.rombel);
    EXPECT_EQ(st.total_pem, a.pem);
}

// The profile does not depend on the semester, so the same values hold for each case. semester_id
// is left to the caller because it does.
void harapProfil(const DashboardStats& st) {
    EXPECT_EQ(st.nama_sekolah, "SMP Negeri 2 Karangsari");
    EXPECT_EQ(st.npsn, "20287654");
    EXPECT_EQ(st.alamat, "Jl. Pendidikan No. 12, Karangsari");
    EXPECT_EQ(st.nama_ks, "Dra. Sri Wahyuningsih, M.Pd.");
    EXPECT_EQ(st.nip_ks, "196805121994032007");
}

class UjiDashboard : public uji::DbTest {};

// The teacher figure of 2025 counts T02 (registered twice) once and leaves
// out T03 (nip and nuptk '-'); the student figure counts 26 (9A and
// Pramuka) once and includes 27 (Pramuka only); Pengayaan (kind 16) is no
// regular class.
struct KasusSemester {
    // Becomes the suffix of the test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* nama;
    const char* semester;
    Angka angka;
};
// Test names in ctest show the case, not the bytes of the record.
void PrintTo(const KasusSemester& k, std::ostream* os) { *os << k.nama; }

// 20242 and 20241 share the school year 2024, taken from the first four characters, hence 3
// teachers in both, although 20241 has no classes.
const KasusSemester kKasusSemester[] = {
    {"semester_aktif_2025", "20251", {5, 28, 5, 60}},
    {"semester_genap_2024", "20242", {3, 18, 5, 15}},
    {"semester_tanpa_kelas", "20241", {3, 0, 0, 0}},
};

// DbTest already brings the gtest base class, so only the parameter interface is added;
// TestWithParam would bring a second one.
class DashboardSemester : public uji::DbTest, public ::testing::WithParamInterface<KasusSemester> {};

TEST_P(DashboardSemester, AngkaFixture) {
    const auto& k = GetParam();
    DashboardStats st = app().GetDashboardStats(k.semester);
    EXPECT_EQ(st.semester_id, k.semester);
    harapAngka(st, k.angka);
    harapProfil(st);
    EXPECT_TRUE(barisDengan(isiLog(), "[ERROR]").empty());
}

INSTANTIATE_TEST_SUITE_P(Dashboard, DashboardSemester, ::testing::ValuesIn(kKasusSemester),
                         [](const auto& info) { return std::string(info.param.nama); });

// The log puts Siswa before Guru, the reverse of Angka. The text is searched for within the line
// because a timestamp precedes it.
TEST_F(UjiDashboard, BarisInfoSiswaSebelumGuru) {
    app().GetDashboardStats("20251");
    auto baris = barisDengan(isiLog(), "Dashboard stats loaded");
    ASSERT_EQ(baris.size(), 1u);
    EXPECT_NE(baris[0].find("[INFO] Dashboard stats loaded: Sekolah='SMP Negeri 2 Karangsari', NPSN='20287654', "
                            "Siswa=28, Guru=5, Rombel=5, Pem=60"),
              std::string::npos)
        << baris[0];
}

// Each row breaks one statement by renaming its table: only that figure is
// lost, with its own log line, and the closing line is still written.
struct KasusRusak {
    const char* nama;
    const char* tabel;
    const char* baris;  // the expected log line
    Angka angka;
    bool profilAda;
};
void PrintTo(const KasusRusak& k, std::ostream* os) { *os << k.nama; }

// The figures left intact also limit what each statement may read: with tabel_kelas gone, 28
// students and pem 60 must still come back, so neither count may join that table.
const KasusRusak kKasusRusak[] = {
    {"profil",
     "tabel_sekolah",
     "[ERROR] GetDashboardStats tabel_sekolah err: relation \"tabel_sekolah\" does not exist",
     {5, 28, 5, 60},
     false},
    {"guru",
     "tabel_ptk",
     "[ERROR] GetDashboardStats TotalGuru err: relation \"tabel_ptk\" does not exist",
     {0, 28, 5, 60},
     true},
    {"siswa",
     "tabel_anggotakelas",
     "[ERROR] GetDashboardStats TotalSiswa err: relation \"tabel_anggotakelas\" does not exist",
     {5, 0, 5, 60},
     true},
    {"rombel",
     "tabel_kelas",
     "[ERROR] GetDashboardStats TotalRombel err: relation \"tabel_kelas\" does not exist",
     {5, 28, 0, 60},
     true},
    {"pembelajaran",
     "tabel_pembelajaran",
     "[ERROR] GetDashboardStats TotalPem err: relation \"tabel_pembelajaran\" does not exist",
     {5, 28, 5, 0},
     true},
};

class DashboardRusak : public uji::DbTest, public ::testing::WithParamInterface<KasusRusak> {};

TEST_P(DashboardRusak, SatuAngkaHilangSisanyaTerisi) {
    const auto& k = GetParam();
    // Renaming keeps the rows but makes any query by the old name fail with the "does not exist"
    // text expected above.
    sql(std::string("ALTER TABLE ") + k.tabel + " RENAME TO " + k.tabel + "_hilang");
    DashboardStats st = app().GetDashboardStats("20251");
    harapAngka(st, k.angka);
    if (k.profilAda)
        harapProfil(st);
    else
        EXPECT_EQ(st.nama_sekolah + st.npsn + st.alamat + st.nama_ks + st.nip_ks, "");

    const std::string log = isiLog();
    auto error = barisDengan(log, "[ERROR]");
    // Exactly one error also shows that the failure did not spread: in PostgreSQL a failed
    // statement inside a transaction block makes the following ones fail until a rollback.
    ASSERT_EQ(error.size(), 1u);
    EXPECT_NE(error[0].find(k.baris), std::string::npos) << error[0];
    EXPECT_EQ(barisDengan(log, "[INFO] Dashboard stats loaded").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Dashboard, DashboardRusak, ::testing::ValuesIn(kKasusRusak),
                         [](const auto& info) { return std::string(info.param.nama); });

TEST_F(UjiDashboard, SekolahKosongSatuBarisErrorAngkaTetapTerisi) {
    // The table exists but has no row, which must be logged as an error too. Only the prefix of
    // that message is checked below.
    sql("DELETE FROM tabel_sekolah");
    DashboardStats st = app().GetDashboardStats("20251");
    harapAngka(st, {5, 28, 5, 60});
    EXPECT_EQ(st.nama_sekolah + st.npsn + st.alamat + st.nama_ks + st.nip_ks, "");

    const std::string log = isiLog();
    auto error = barisDengan(log, "[ERROR]");
    ASSERT_EQ(error.size(), 1u);
    EXPECT_NE(error[0].find("[ERROR] GetDashboardStats tabel_sekolah err: "), std::string::npos) << error[0];
    EXPECT_EQ(barisDengan(log, "[INFO] Dashboard stats loaded: Sekolah='', NPSN='', Siswa=28, Guru=5").size(), 1u);
}

// A semester id shorter than four characters is used whole as the school year.
TEST_F(UjiDashboard, SemesterTigaKarakterDipakaiUtuhSebagaiTahunAjaran) {
    // One row in each of four tables, all under 'abc', which serves as school year here and as
    // semester id below.
    sql("INSERT INTO tabel_ptk_terdaftar (ptk_terdaftar_id, ptk_id, sekolah_id, tahun_ajaran_id, soft_delete) "
        "VALUES (uuid_generate_v4(), 'b1000000-0000-4000-8000-000000000006', "
        "'5e000000-0000-4000-8000-000000000001', 'abc', 0)");
    // Kind 1 makes this a regular class, so it counts in rombel; the next two rows refer to its
    // id.
    sql("INSERT INTO tabel_kelas (rombongan_belajar_id, semester_id, nm_kelas, jenis_rombel, tingkat_pendidikan_id) "
        "VALUES ('ce000000-0000-4000-8000-0000000000ab', 'abc', '7X', 1, 7)");
    sql("INSERT INTO tabel_anggotakelas (anggota_rombel_id, peserta_didik_id, semester_id, rombongan_belajar_id) "
        "VALUES (uuid_generate_v4(), 'a1000000-0000-4000-8000-000000000001', 'abc', "
        "'ce000000-0000-4000-8000-0000000000ab')");
    sql("INSERT INTO tabel_pembelajaran (pembelajaran_id, semester_id, rombongan_belajar_id, nama_mata_pelajaran) "
        "VALUES (uuid_generate_v4(), 'abc', 'ce000000-0000-4000-8000-0000000000ab', 'Matematika')");

    DashboardStats st = app().GetDashboardStats("abc");
    EXPECT_EQ(st.semester_id, "abc");
    // T06 registered for "abc", plus the two active local teachers.
    harapAngka(st, {3, 1, 1, 1});
}

// Only the active local teachers count when there is no semester at all.
TEST_F(UjiDashboard, TanpaSemesterAktifDanArgumenKosong) {
    // No WHERE: every semester becomes inactive, so the empty argument has nothing to fall back
    // on.
    sql("UPDATE semester SET periode_aktif = '0'");
    DashboardStats st = app().GetDashboardStats("");
    EXPECT_EQ(st.semester_id, "");
    harapAngka(st, {2, 0, 0, 0});
    harapProfil(st);
}

TEST_F(UjiDashboard, ArgumenKosongMemakaiSemesterAktif) {
    DashboardStats st = app().GetDashboardStats("");
    EXPECT_EQ(st.semester_id, "20251");
    harapAngka(st, {5, 28, 5, 60});
}

TEST_F(UjiDashboard, TanpaPoolRekamanKosongTanpaLog) {
    const std::string sebelum = isiLog();
    // Without a pool even semester_id stays empty, although "20251" was passed; with a pool, a
    // failed statement empties only its own part.
    DashboardStats st = appTanpaPool()->GetDashboardStats("20251");
    harapAngka(st, {0, 0, 0, 0});
    EXPECT_EQ(st.nama_sekolah + st.npsn + st.alamat + st.nama_ks + st.nip_ks + st.semester_id, "");
    EXPECT_EQ(isiLog(), sebelum);
}

}  // namespace
