// Report-card readiness: each check on a school made clean first and then
// given exactly one known problem, the fixture's own problems, a failing
// check that spoils no other, one snapshot for all checks, and the
// re-alignment of report rows.
#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/db/db_fixture.h"

using namespace sorvanta;

namespace {

using uji::kZahra;
const std::string kAhmad = "a1000000-0000-4000-8000-000000000002";
const std::string k7A = "ce000000-0000-4000-8000-20251000007a";
const std::string k7B = "ce000000-0000-4000-8000-20251000007b";

const std::vector<std::string> kKode = {
    "pelengkap_tidak_ada", "status_keluarga_kosong", "diterima_kosong",   "alamat_ortu_kosong", "alamat_siswa_kosong",
    "kelas_ganda",         "rapor_tidak_ikut",       "wali_kelas_kosong", "pengampu_kosong",    "nisn_ganda"};

// Repairs every problem of the fixture's 20251: complement rows complete,
// addresses filled, student 09 in one class only, report rows in their
// student's class, every class and assignment with an active teacher, and
// no NISN twice.
constexpr const char* kBersihkan = R"(
INSERT INTO tabel_siswa_pelengkap (pelengkap_siswa_id, peserta_didik_id)
  SELECT uuid_generate_v4(), s.peserta_didik_id FROM tabel_siswa s
  WHERE NOT EXISTS (SELECT 1 FROM tabel_siswa_pelengkap p WHERE p.peserta_didik_id = s.peserta_didik_id);
UPDATE tabel_siswa_pelengkap SET status_dalam_kel = 'Anak Kandung', diterima_kelas = 'VII', alamat_ortu = 'Jl. Ortu';
UPDATE tabel_siswa SET alamat_siswa = 'Jl. Murid ' || right(peserta_didik_id::text, 2),
                       nisn = '99' || right(peserta_didik_id::text, 8);
DELETE FROM tabel_anggotakelas WHERE anggota_rombel_id = 'a2000000-0000-4000-8000-202510020009';
UPDATE tabel_nilai_formatif SET rombongan_belajar_id = 'ce000000-0000-4000-8000-20251000007a'
  WHERE id_nilai_formatif = 'd2000000-0000-4000-8000-000000000101';
UPDATE tabel_kelas SET ptk_id = 'b1000000-0000-4000-8000-000000000001' WHERE semester_id = '20251';
UPDATE tabel_pembelajaran SET ptk_terdaftar_id = 'b3000000-0000-4000-8000-202500000001' WHERE semester_id = '20251';
)";

class UjiKesiapan : public uji::DbTest {
protected:
    // Code -> check of one answer.
    std::map<std::string, KesiapanItem> periksa(const std::string& semester = "20251") {
        ::testing::internal::CaptureStdout();
        auto hasil = app().GetKesiapanRapor(semester);
        ::testing::internal::GetCapturedStdout();
        std::vector<std::string> urutan;
        std::map<std::string, KesiapanItem> out;
        for (const auto& k : hasil) {
            urutan.push_back(k.kode);
            out[k.kode] = k;
        }
        EXPECT_EQ(urutan, kKode) << "every check, in order";
        return out;
    }
    std::map<std::string, std::int64_t> jumlah(const std::map<std::string, KesiapanItem>& hasil) {
        std::map<std::string, std::int64_t> out;
        for (const auto& [kode, k] : hasil) {
            if (k.jumlah) out[kode] = k.jumlah;
        }
        return out;
    }
};

TEST_F(UjiKesiapan, SekolahBersihSiapCetak) {
    sql(kBersihkan);
    auto hasil = periksa();
    EXPECT_TRUE(jumlah(hasil).empty());
    for (const auto& [kode, k] : hasil) {
        EXPECT_EQ(k.error, "") << kode;
        EXPECT_TRUE(k.contoh.empty()) << kode;
    }
    EXPECT_EQ(hasil["nisn_ganda"].tab, "");
    EXPECT_EQ(hasil["pelengkap_tidak_ada"].tingkat, "error");
    EXPECT_EQ(hasil["status_keluarga_kosong"].tingkat, "warning");
}

struct KasusSatuMasalah {
    const char* nama;
    std::string masalah;  // SQL run on the clean school
    const char* kode;     // the one check that finds it ("" for none)
    std::int64_t jumlah;
    std::string contohId;  // id of the first example
    const char* rincian;   // the beginning of its detail
};
void PrintTo(const KasusSatuMasalah& k, std::ostream* os) { *os << k.nama; }

const KasusSatuMasalah kKasus[] = {
    {"tanpa_pelengkap", "DELETE FROM tabel_siswa_pelengkap WHERE peserta_didik_id = '" + kZahra + "'",
     "pelengkap_tidak_ada", 1, kZahra, "Belum punya baris data pelengkap"},
    {"status_spasi",
     "UPDATE tabel_siswa_pelengkap SET status_dalam_kel = '  ' WHERE peserta_didik_id = '" + kZahra + "'",
     "status_keluarga_kosong", 1, kZahra, "Status dalam keluarga kosong"},
    {"diterima_null",
     "UPDATE tabel_siswa_pelengkap SET diterima_kelas = NULL WHERE peserta_didik_id = '" + kZahra + "'",
     "diterima_kosong", 1, kZahra, "Diterima di kelas kosong"},
    {"alamat_ortu_kosong",
     "UPDATE tabel_siswa_pelengkap SET alamat_ortu = '' WHERE peserta_didik_id = '" + kZahra + "'",
     "alamat_ortu_kosong", 1, kZahra, "Alamat ortu kosong, alamat murid: Jl. Murid 01"},
    {"alamat_ortu_dan_murid_kosong",
     "UPDATE tabel_siswa_pelengkap SET alamat_ortu = NULL WHERE peserta_didik_id = '" + kZahra +
         "'; UPDATE tabel_siswa SET alamat_siswa = NULL WHERE peserta_didik_id = '" + kZahra + "'",
     "alamat_siswa_kosong", 1, kZahra, "Alamat murid kosong"},
    {"dua_kelas",
     "INSERT INTO tabel_anggotakelas VALUES (uuid_generate_v4(), '" + kZahra + "', '20251', '" + k7B + "', 1)",
     "kelas_ganda", 1, kZahra, "Anggota 2 kelas reguler: 7A, 7B"},
    {"dua_baris_rapor_salah_kelas_satu_murid",
     "UPDATE tabel_nilai_formatif SET rombongan_belajar_id = '" + k7B + "' WHERE peserta_didik_id = '" + kZahra +
         "'; UPDATE tabel_ptspas SET rombongan_belajar_id = NULL WHERE anggota_rombel_id = "
         "'a2000000-0000-4000-8000-202510010001'",
     "rapor_tidak_ikut", 1, kZahra, "3 baris rapor tercatat di kelas lain"},
    {"wali_kelas_pending",
     "UPDATE tabel_kelas SET ptk_id = 'b1000000-0000-4000-8000-000000000012' WHERE rombongan_belajar_id = '" + k7A +
         "'",
     "wali_kelas_kosong", 1, k7A, "Wali kelas Rudi Hartono masih guru lokal Pending"},
    {"wali_kelas_tidak_ditemukan",
     "UPDATE tabel_kelas SET ptk_id = 'b1000000-0000-4000-8000-000000000099' WHERE rombongan_belajar_id = '" + k7A +
         "'",
     "wali_kelas_kosong", 1, k7A, "Guru wali kelas tidak ditemukan"},
    {"pengampu_kosong",
     "UPDATE tabel_pembelajaran SET ptk_terdaftar_id = NULL WHERE pembelajaran_id = "
     "'b4000000-0000-4000-8000-202517a00010'",
     "pengampu_kosong", 1, "b4000000-0000-4000-8000-202517a00010", "Guru pengampu belum diatur"},
    {"pendaftaran_tanpa_guru",
     "UPDATE tabel_pembelajaran SET ptk_terdaftar_id = 'b3000000-0000-4000-8000-999999999999' WHERE pembelajaran_id = "
     "'b4000000-0000-4000-8000-202517a00010'",
     "pengampu_kosong", 1, "b4000000-0000-4000-8000-202517a00010", "Pendaftaran guru tidak ditemukan"},
    {"nisn_dua_murid", "UPDATE tabel_siswa SET nisn = '9900000001' WHERE peserta_didik_id = '" + kAhmad + "'",
     "nisn_ganda", 2, kAhmad, "NISN 9900000001 dipakai 2 murid"},
    // Not an active student of 20251: left after 20242, or only in the Pramuka group.
    {"murid_lama_tidak_dihitung",
     "DELETE FROM tabel_siswa_pelengkap WHERE peserta_didik_id = 'a1000000-0000-4000-8000-000000000029'", "", 0, "",
     ""},
    {"murid_pramuka_saja_tidak_dihitung",
     "UPDATE tabel_siswa SET alamat_siswa = NULL WHERE peserta_didik_id = 'a1000000-0000-4000-8000-000000000027'", "",
     0, "", ""},
    {"pembelajaran_kelas_bukan_reguler",
     "INSERT INTO tabel_pembelajaran (pembelajaran_id, semester_id, rombongan_belajar_id, nama_mata_pelajaran) "
     "VALUES (uuid_generate_v4(), '20251', 'ce000000-0000-4000-8000-202510000051', 'Pramuka')",
     "", 0, "", ""},
};

class SatuMasalah : public UjiKesiapan, public ::testing::WithParamInterface<KasusSatuMasalah> {};

TEST_P(SatuMasalah, HanyaPemeriksaannyaYangMenemukan) {
    const auto& k = GetParam();
    sql(kBersihkan);
    sql(k.masalah);
    auto hasil = periksa();
    std::map<std::string, std::int64_t> harapan;
    if (*k.kode) harapan[k.kode] = k.jumlah;
    EXPECT_EQ(jumlah(hasil), harapan);
    if (!*k.kode) return;
    const auto& cek = hasil[k.kode];
    ASSERT_FALSE(cek.contoh.empty());
    EXPECT_EQ(cek.contoh[0].id, k.contohId);
    EXPECT_EQ(cek.contoh[0].rincian.rfind(k.rincian, 0), 0u) << cek.contoh[0].rincian;
    EXPECT_FALSE(cek.contoh[0].nama.empty());
    EXPECT_FALSE(cek.contoh[0].kelas.empty());
}

INSTANTIATE_TEST_SUITE_P(Kesiapan, SatuMasalah, ::testing::ValuesIn(kKasus),
                         [](const auto& info) { return std::string(info.param.nama); });

// The fixture carries at least one case of every check.
TEST_F(UjiKesiapan, FixtureMemuatSetiapMasalah) {
    auto hasil = periksa("");
    for (const auto& kode : kKode) EXPECT_GT(hasil[kode].jumlah, 0) << kode;
    EXPECT_EQ(hasil["kelas_ganda"].contoh.at(0).nama, "Hendra Kurniawan");
    EXPECT_EQ(hasil["rapor_tidak_ikut"].contoh.at(0).nama, "Zahra Aulia Putri");
    EXPECT_EQ(hasil["wali_kelas_kosong"].contoh.at(0).nama, "8B");
}

// At most 50 examples, while the count covers every finding.
TEST_F(UjiKesiapan, ContohPalingBanyakLimaPuluh) {
    sql(kBersihkan);
    sql("INSERT INTO tabel_siswa (peserta_didik_id, nm_siswa, nisn) SELECT md5('s' || i)::uuid, 'Murid ' || i, NULL "
        "FROM generate_series(1, 70) i; "
        "INSERT INTO tabel_anggotakelas SELECT md5('a' || i)::uuid, md5('s' || i)::uuid, '20251', '" +
        k7A + "', 1 FROM generate_series(1, 70) i");
    auto hasil = periksa();
    EXPECT_EQ(hasil["alamat_siswa_kosong"].jumlah, 70);
    EXPECT_EQ(hasil["alamat_siswa_kosong"].contoh.size(), 50u);
    EXPECT_EQ(hasil["pelengkap_tidak_ada"].jumlah, 70);
}

// One failing statement answers its own error; the other checks still answer.
TEST_F(UjiKesiapan, SatuPemeriksaanGagalLainnyaTetapMenjawab) {
    sql("ALTER TABLE tabel_ptspas RENAME TO tabel_ptspas_hilang");
    auto hasil = periksa();
    EXPECT_NE(hasil["rapor_tidak_ikut"].error.find("tabel_ptspas"), std::string::npos)
        << hasil["rapor_tidak_ikut"].error;
    EXPECT_EQ(hasil["rapor_tidak_ikut"].jumlah, 0);
    for (const auto& kode : kKode) {
        if (kode == "rapor_tidak_ikut") continue;
        EXPECT_EQ(hasil[kode].error, "") << kode;
        EXPECT_GT(hasil[kode].jumlah, 0) << kode;
    }
    EXPECT_NE(isiLog().find("[ERROR] GetKesiapanRapor rapor_tidak_ikut error: "), std::string::npos);
}

TEST_F(UjiKesiapan, TanpaPool) {
    auto lain = appTanpaPool();
    auto hasil = lain->GetKesiapanRapor("20251");
    ASSERT_EQ(hasil.size(), kKode.size());
    for (const auto& k : hasil) EXPECT_EQ(k.error, "Database tidak terhubung.") << k.kode;
}

// All checks read one snapshot: a change committed while a later check is
// still to run is not seen by it.
TEST_F(UjiKesiapan, SatuSnapshotUntukSemuaPemeriksaan) {
    sql(kBersihkan);
    // The assignment check (the ninth) sleeps once, through a view in place
    // of its table; the NISN check comes after it.
    sql("ALTER TABLE tabel_pembelajaran RENAME TO tabel_pembelajaran_asli; "
        "CREATE VIEW tabel_pembelajaran AS SELECT * FROM tabel_pembelajaran_asli WHERE (SELECT pg_sleep(1)) IS NOT "
        "NULL");
    std::map<std::string, KesiapanItem> hasil;
    std::thread t([&] { hasil = periksa(); });
    ASSERT_TRUE(tungguSesi(1)) << "the check never reached its sleep";
    sql("UPDATE tabel_siswa SET nisn = '9900000001' WHERE peserta_didik_id = '" + kAhmad + "'");
    t.join();
    EXPECT_EQ(hasil["nisn_ganda"].jumlah, 0) << "the later change must not be seen";
    EXPECT_EQ(periksa()["nisn_ganda"].jumlah, 2);
}

// Moving the students back into their own class carries the stray report
// rows along; the check then finds nothing.
TEST_F(UjiKesiapan, SelaraskanMengembalikanBarisRapor) {
    auto sebelum = periksa()["rapor_tidak_ikut"];
    ASSERT_EQ(sebelum.jumlah, 1);
    std::vector<std::string> ids;
    for (const auto& c : sebelum.contoh) ids.push_back(c.id);
    ::testing::internal::CaptureStdout();
    auto hasil = app().SelaraskanRapor("20251", ids);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(hasil.status, "success") << hasil.message;
    EXPECT_EQ(periksa()["rapor_tidak_ikut"].jumlah, 0);
    EXPECT_EQ(nilai("SELECT rombongan_belajar_id FROM tabel_nilai_formatif WHERE id_nilai_formatif = "
                    "'d2000000-0000-4000-8000-000000000101'"),
              k7A);
    EXPECT_EQ(app().SelaraskanRapor("20251", {}).status, "error");
    EXPECT_EQ(app().SelaraskanRapor("20251", {"a1000000-0000-4000-8000-000000000077"}).message,
              "Tidak ada keanggotaan kelas reguler untuk murid yang dipilih.");
}

// The large school: every check answers in one snapshot (its time is for
// bench/run to measure, not for a test on a shared machine's clock).
TEST_F(UjiKesiapan, SekolahBesar) {
    loadLargeSchool();
    for (const auto& k : app().GetKesiapanRapor("20251")) ASSERT_EQ(k.error, "") << k.kode;
}

}  // namespace
