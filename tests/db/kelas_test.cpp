/*
 * Runs the class list and the homeroom teacher update against a real database and compares the
 * results with exact expected values. Tests usually change rows with sql(), call app(), then check
 * the returned items or read the table directly. Expected positions such as kelas[1] or back()
 * rely on both the fixture's rows and the list's sort order, so a change to either moves them. Two
 * tables of cases feed the parameterized tests, one for missing teachers and one for updates that
 * must leave the class table as it was.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "tests/db/db_fixture.h"

using namespace sorvanta;

namespace {

using uji::idGuru;
using uji::idKelas;

class UjiKelas : public uji::DbTest {
protected:
    // One list row as "nama|jenis|tingkat|kurikulum|guru|ptk_id|walas|jumlah".
    static std::string ringkas(const KelasItem& k) {
        // Leaves out the class id and the two title fields, so a test that cares about those has
        // to check them separately.
        return k.nama_rombel + "|" + std::to_string(k.jenis_rombel) + "|" + std::to_string(k.tingkat) + "|" +
               k.nama_kurikulum + "|" + k.nama_guru + "|" + k.ptk_id + "|" + k.nama_walas_lengkap + "|" +
               std::to_string(k.jml_siswa);
    }
    std::vector<std::string> daftar(const std::string& semester = "20251") {
        std::vector<std::string> out;
        for (const auto& k : app().GetKelasList(semester)) out.push_back(ringkas(k));
        return out;
    }
    // Reads the stored column directly instead of going through GetKelasList, so an update is
    // checked apart from the list's joins and placeholders. COALESCE makes a NULL teacher visible
    // as the text <null>.
    std::string waliKelas(const std::string& kode) {
        return nilai("SELECT COALESCE(ptk_id::text, '<null>') FROM tabel_kelas WHERE rombongan_belajar_id = '" +
                     idKelas(kode) + "'");
    }
    // A fingerprint of every class row, to prove a refused write changed nothing.
    std::string sidikKelas() {
        // Casting the whole row to text covers every column and every semester. The ORDER BY is
        // needed because PostgreSQL promises no row order without it, and the same rows in another
        // order would give a different hash.
        return nilai("SELECT md5(string_agg(k::text, ',' ORDER BY k::text)) FROM tabel_kelas k");
    }
};

const std::string kMerdeka = "Kurikulum Merdeka SMP";

// ---- GetKelasList ----------------------------------------------------------

// Regular classes first, then kind 51 (Pramuka is grade 7 yet follows 9A),
// then every other kind; within a kind by grade, then by name.
TEST_F(UjiKelas, DaftarFixture) {
    // 8B shows how a class without a teacher reads: name "-", empty id, "Belum Diatur". Pengayaan
    // Matematika shows that a class with no members stays in the list with a count of 0.
    const std::vector<std::string> harapan = {
        "7A|1|7|" + kMerdeka + "|Suryanto|" + idGuru("01") + "|Drs. Suryanto, M.Pd.|6",
        "7B|1|7|" + kMerdeka + "|Rina Marlina|" + idGuru("02") + "|Rina Marlina, S.Pd.|5",
        "8A|1|8|" + kMerdeka + "|Agus Firmansyah|" + idGuru("05") + "|Agus Firmansyah, S.Pd., Gr.|6",
        "8B|1|8|" + kMerdeka + "|-||Belum Diatur|5",
        "9A|1|9|" + kMerdeka + "|Lestari Handayani|" + idGuru("06") + "|Dra. Lestari Handayani|6",
        "Pramuka|51|7|-|Fitri Handayani|" + idGuru("11") + "|Fitri Handayani, S.Pd.|2",
        "Pengayaan Matematika|16|9|" + kMerdeka + "|-||Belum Diatur|0",
    };
    EXPECT_EQ(daftar(), harapan);

    auto kelas = app().GetKelasList("20251");
    // Stops the test here on an empty list, since the lines below index its first element.
    ASSERT_FALSE(kelas.empty());
    EXPECT_EQ(kelas[0].rombongan_belajar_id, idKelas("7a"));
    EXPECT_EQ(kelas[0].gelar_depan, "Drs.");
    EXPECT_EQ(kelas[0].gelar_belakang, "M.Pd.");
}

TEST_F(UjiKelas, UrutanJenisLainLaluTingkatLaluNama) {
    // The rows go in out of order so that insertion order can't produce the expected result. The
    // kinds after 51 form one group sorted by grade, not by kind number: Angklung (kind 99, grade
    // 8) comes before Pengayaan Matematika (kind 16, grade 9). Paskibra follows Pramuka because
    // grade 8 comes after grade 7, although its name sorts first.
    sql("INSERT INTO tabel_kelas (rombongan_belajar_id, semester_id, nm_kelas, jenis_rombel, tingkat_pendidikan_id) "
        "VALUES ('ce000000-0000-4000-8000-000000000e01', '20251', 'Zumba', 2, 7), "
        "('ce000000-0000-4000-8000-000000000e02', '20251', 'Angklung', 99, 8), "
        "('ce000000-0000-4000-8000-000000000e03', '20251', 'Bola Voli', 2, 7), "
        "('ce000000-0000-4000-8000-000000000e04', '20251', 'Paskibra', 51, 8), "
        "('ce000000-0000-4000-8000-000000000e05', '20251', '7C', 1, 7)");
    std::vector<std::string> nama;
    for (const auto& k : app().GetKelasList("20251")) nama.push_back(k.nama_rombel);
    EXPECT_EQ(nama, (std::vector<std::string>{"7A", "7B", "7C", "8A", "8B", "9A", "Pramuka", "Paskibra", "Bola Voli",
                                              "Zumba", "Angklung", "Pengayaan Matematika"}));
}

// Every way a class can lack a named homeroom teacher reads "Belum Diatur".
struct KasusBelumDiatur {
    const char* nama;
    const char* siapkan;  // SQL run before listing
    const char* namaGuru;
    // Expected ptk_id in the list. It is empty when no teacher row matches, even if the class
    // itself still stores an id.
    const char* ptkId;
};
// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the struct's raw bytes.
void PrintTo(const KasusBelumDiatur& k, std::ostream* os) { *os << k.nama; }

// The first two cases break the link from class 7B, so both name and id fall back. The last three
// keep the link and change only the teacher's name, so the id stays. An empty name comes back as
// an empty string while NULL becomes "-", yet the full homeroom name is the same in all five.
const KasusBelumDiatur kKasusBelumDiatur[] = {
    {"guru_null", "UPDATE tabel_kelas SET ptk_id = NULL WHERE nm_kelas = '7B' AND semester_id = '20251'", "-", ""},
    {"guru_tidak_ada",
     "UPDATE tabel_kelas SET ptk_id = 'b1000000-0000-4000-8000-000000000077' WHERE nm_kelas = '7B' "
     "AND semester_id = '20251'",
     "-", ""},
    {"nama_kosong", "UPDATE tabel_ptk SET nama = '' WHERE ptk_id = 'b1000000-0000-4000-8000-000000000002'", "",
     "b1000000-0000-4000-8000-000000000002"},
    {"nama_strip", "UPDATE tabel_ptk SET nama = '-' WHERE ptk_id = 'b1000000-0000-4000-8000-000000000002'", "-",
     "b1000000-0000-4000-8000-000000000002"},
    {"nama_null", "UPDATE tabel_ptk SET nama = NULL WHERE ptk_id = 'b1000000-0000-4000-8000-000000000002'", "-",
     "b1000000-0000-4000-8000-000000000002"},
};

class KelasBelumDiatur : public UjiKelas, public ::testing::WithParamInterface<KasusBelumDiatur> {};

TEST_P(KelasBelumDiatur, WaliKelasBelumDiatur) {
    const auto& k = GetParam();
    sql(k.siapkan);
    auto kelas = app().GetKelasList("20251");
    // 7B is second in the list, so two rows must exist before kelas[1] is read.
    ASSERT_GE(kelas.size(), 2u);
    EXPECT_EQ(kelas[1].nama_rombel, "7B");
    EXPECT_EQ(kelas[1].nama_guru, k.namaGuru);
    EXPECT_EQ(kelas[1].ptk_id, k.ptkId);
    EXPECT_EQ(kelas[1].nama_walas_lengkap, "Belum Diatur");
}

// The case name becomes part of the test name, so it must be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kelas, KelasBelumDiatur, ::testing::ValuesIn(kKasusBelumDiatur),
                         [](const auto& info) { return std::string(info.param.nama); });

// A teacher with two complement rows whose titles differ: the class is
// listed once for each pair, one right after the other.
TEST_F(UjiKelas, DuaPasangGelarDuaBaris) {
    sql("INSERT INTO tabel_ptk_pelengkap (ptk_pelengkap_id, ptk_id, gelar_depan, gelar_belakang) VALUES "
        "('b2000000-0000-4000-8000-000000000101', 'b1000000-0000-4000-8000-000000000001', 'Dr.', 'M.Si.')");
    auto kelas = app().GetKelasList("20251");
    ASSERT_EQ(kelas.size(), 8u);
    std::vector<std::string> walas = {kelas[0].nama_walas_lengkap, kelas[1].nama_walas_lengkap};
    // The test doesn't fix which of the two rows comes first, so the names are sorted before
    // comparing. "Dr." sorts ahead of "Drs." because a full stop precedes letters.
    std::sort(walas.begin(), walas.end());
    EXPECT_EQ(walas, (std::vector<std::string>{"Dr. Suryanto, M.Si.", "Drs. Suryanto, M.Pd."}));
    EXPECT_EQ(kelas[0].nama_rombel, "7A");
    EXPECT_EQ(kelas[1].nama_rombel, "7A");
    // The second complement row must not multiply the members: the count stays 6, not 12.
    EXPECT_EQ(kelas[1].jml_siswa, 6);
    // Identical titles give one row only.
    sql("UPDATE tabel_ptk_pelengkap SET gelar_depan = 'Drs.', gelar_belakang = 'M.Pd.' "
        "WHERE ptk_pelengkap_id = 'b2000000-0000-4000-8000-000000000101'");
    EXPECT_EQ(app().GetKelasList("20251").size(), 7u);
}

TEST_F(UjiKelas, KurikulumTidakDitemukan) {
    // No curriculum matches 199. The class must keep its first place and show the placeholder; if
    // it were dropped, 7B would move up with its real curriculum name and the check would fail.
    sql("UPDATE tabel_kelas SET kurikulum_id = 199 WHERE rombongan_belajar_id = '" + idKelas("7a") + "'");
    EXPECT_EQ(app().GetKelasList("20251")[0].nama_kurikulum, "-");
}

// Every membership row of the class counts, of any semester or student.
TEST_F(UjiKelas, JumlahSiswaMenghitungSemuaBaris) {
    // Targets the class that the fixture lists last with 0 members. The new row has no student and
    // carries another semester, yet the count must rise to 1.
    sql("INSERT INTO tabel_anggotakelas (anggota_rombel_id, peserta_didik_id, semester_id, rombongan_belajar_id) "
        "VALUES ('a2000000-0000-4000-8000-0000000000f1', NULL, '20242', '" +
        idKelas("16") + "')");
    EXPECT_EQ(app().GetKelasList("20251").back().jml_siswa, 1);
}

TEST_F(UjiKelas, BarisTakTerbacaDilewati) {
    // Each update empties a different column: name, kind, then grade. Any one of them is enough to
    // drop that class, and the remaining four of seven must still be listed in order.
    sql("UPDATE tabel_kelas SET nm_kelas = NULL WHERE rombongan_belajar_id = '" + idKelas("8b") + "'");
    sql("UPDATE tabel_kelas SET jenis_rombel = NULL WHERE rombongan_belajar_id = '" + idKelas("51") + "'");
    sql("UPDATE tabel_kelas SET tingkat_pendidikan_id = NULL WHERE rombongan_belajar_id = '" + idKelas("9a") + "'");
    std::vector<std::string> nama;
    for (const auto& k : app().GetKelasList("20251")) nama.push_back(k.nama_rombel);
    EXPECT_EQ(nama, (std::vector<std::string>{"7A", "7B", "8A", "Pengayaan Matematika"}));
}

TEST_F(UjiKelas, SemesterLainDanSemesterKosong) {
    auto lama = app().GetKelasList("20242");
    ASSERT_EQ(lama.size(), 7u);
    EXPECT_EQ(ringkas(lama[0]), "7A|1|7|" + kMerdeka + "|Heru Santoso|" + idGuru("07") + "|Heru Santoso, S.Pd.|5");
    EXPECT_EQ(lama[4].nama_kurikulum, "Kurikulum 2013 SMP");

    // An empty semester stands for the active one, which is 20251 in the fixture. Once no semester
    // is active, the same call returns an empty list.
    EXPECT_EQ(daftar(""), daftar("20251"));
    EXPECT_TRUE(app().GetKelasList("20241").empty());
    sql("UPDATE semester SET periode_aktif = '0'");
    EXPECT_TRUE(app().GetKelasList("").empty());
}

// ---- UpdateWaliKelas -------------------------------------------------------

TEST_F(UjiKelas, SimpanWaliKelas) {
    // Any teacher id goes in, even a pending local teacher's.
    auto hasil = app().UpdateWaliKelas(idKelas("8b"), idGuru("12"));
    EXPECT_EQ(hasil.status, "success");
    EXPECT_EQ(hasil.message, "Wali kelas berhasil diperbarui.");
    EXPECT_EQ(waliKelas("8b"), idGuru("12"));
    // Index 3 is 8B, after 7A, 7B and 8A. This teacher's full name appears without any title or
    // comma.
    EXPECT_EQ(app().GetKelasList("20251")[3].nama_walas_lengkap, "Rudi Hartono");

    // A well-formed teacher id of nobody is refused.
    hasil = app().UpdateWaliKelas(idKelas("8b"), "b1000000-0000-4000-8000-000000000077");
    EXPECT_EQ(hasil.status, "error");
    EXPECT_EQ(hasil.message, "Guru tidak ditemukan.");
    // The refused call must keep the teacher saved by the first call, not clear it.
    EXPECT_EQ(waliKelas("8b"), idGuru("12"));
}

// One call with its expected answer. The status is part of the case because one entry expects
// success although no row changes.
struct KasusWaliGagal {
    const char* nama;
    const char* rombel;
    const char* ptk;
    const char* status;
    const char* pesan;
};
void PrintTo(const KasusWaliGagal& k, std::ostream* os) { *os << k.nama; }

// Empty arguments share one message, and a malformed teacher id reads the same as an unknown one.
// A malformed class id instead brings back PostgreSQL's own error text after a prefix, so that
// expectation depends on the server's message language. A well-formed class id that matches no row
// answers success.
const KasusWaliGagal kKasusWaliGagal[] = {
    {"rombel_kosong", "", "b1000000-0000-4000-8000-000000000001", "error",
     "Parameter Rombel atau Guru tidak boleh kosong."},
    {"guru_kosong", "ce000000-0000-4000-8000-20251000008b", "", "error",
     "Parameter Rombel atau Guru tidak boleh kosong."},
    {"guru_bukan_uuid", "ce000000-0000-4000-8000-20251000008b", "abc", "error", "Guru tidak ditemukan."},
    {"rombel_bukan_uuid", "8B", "b1000000-0000-4000-8000-000000000001", "error",
     "Gagal update wali kelas: invalid input syntax for type uuid: \"8B\""},
    {"rombel_tidak_ada", "ce000000-0000-4000-8000-000000000eee", "b1000000-0000-4000-8000-000000000001", "success",
     "Wali kelas berhasil diperbarui."},
};

class WaliKelasTidakBerubah : public UjiKelas, public ::testing::WithParamInterface<KasusWaliGagal> {};

TEST_P(WaliKelasTidakBerubah, Jawaban) {
    const auto& k = GetParam();
    // Taken before the call, so the comparison at the end catches a change to any class, not just
    // the one named in the case.
    const std::string sebelum = sidikKelas();
    auto hasil = app().UpdateWaliKelas(k.rombel, k.ptk);
    EXPECT_EQ(hasil.status, k.status);
    EXPECT_EQ(hasil.message, k.pesan);
    EXPECT_EQ(sidikKelas(), sebelum);
}

INSTANTIATE_TEST_SUITE_P(Kelas, WaliKelasTidakBerubah, ::testing::ValuesIn(kKasusWaliGagal),
                         [](const auto& info) { return std::string(info.param.nama); });

}  // namespace
