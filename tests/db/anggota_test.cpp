#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/db/db_fixture.h"

using namespace sorvanta;

namespace {

using uji::idAnggota;
using uji::idKelas;

// The six report tables with their row-id column.
const std::pair<const char*, const char*> kTabelDanIdRapor[] = {
    {"tabel_cat_wali", "id_cat_wali"},
    {"tabel_nilai_formatif", "id_nilai_formatif"},
    {"tabel_sumatif_pas", "id_sumatif_pas"},
    {"tabel_deskripsi", "id_deskripsi"},
    {"tabel_deskripsi_tengah", "id_deskripsi_tengah"},
    {"tabel_ptspas", "id_ptspas"},
};

// "name|class" of each listed member, in list order.
std::vector<std::string> namaKelas(const std::vector<AnggotaKelasItem>& daftar) {
    std::vector<std::string> out;
    for (const auto& a : daftar) out.push_back(a.nm_siswa + "|" + a.nm_kelas);
    return out;
}

class UjiAnggota : public uji::DbTest {
protected:
    std::string kelasAnggota(const std::string& anggotaId) {
        return nilai("SELECT rombongan_belajar_id FROM tabel_anggotakelas WHERE anggota_rombel_id = '" + anggotaId +
                     "'");
    }
    // The class id of one report row, found by its id in whichever table holds it.
    std::string kelasRapor(const std::string& rowId) {
        for (const auto& [tabel, kolom] : kTabelDanIdRapor) {
            auto r = sql(std::string("SELECT rombongan_belajar_id FROM ") + tabel + " WHERE " + kolom + " = '" + rowId +
                         "'");
            if (!r.empty()) return r[0][0].c_str();
        }
        return "<tidak ada>";
    }
    // A fingerprint of the memberships and all six report tables, to prove a
    // failed move changed nothing.
    std::string sidik() {
        std::string q = "SELECT md5(string_agg(t, ',' ORDER BY t)) FROM (SELECT a::text AS t FROM tabel_anggotakelas a";
        for (const auto& [tabel, kolom] : kTabelDanIdRapor)
            q += std::string(" UNION ALL SELECT x::text FROM ") + tabel + " x";
        return nilai(q + ") semua");
    }
    std::size_t jumlahBaris(const std::string& teks) {
        const std::string log = isiLog();
        std::size_t n = 0;
        for (auto pos = log.find(teks); pos != std::string::npos; pos = log.find(teks, pos + 1)) ++n;
        return n;
    }
};

// ---- GetAnggotaKelas -------------------------------------------------------

TEST_F(UjiAnggota, DaftarKelasUrutNamaDanIsiBaris) {
    auto daftar = app().GetAnggotaKelas("20251", idKelas("7a"));
    // The server's collation orders the names: "ahmad" comes first.
    EXPECT_EQ(namaKelas(daftar),
              (std::vector<std::string>{"ahmad rizki maulana|7A", "Bagas Prasetyo|7A", "Citra Dewi Anggraini|7A",
                                        "Dimas Saputra|7A", "Rafi Ardiansyah|7A", "Zahra Aulia Putri|7A"}));
    ASSERT_EQ(daftar.size(), 6u);
    const auto& citra = daftar[2];
    EXPECT_EQ(citra.anggota_rombel_id, idAnggota("04"));
    EXPECT_EQ(citra.peserta_didik_id, "a1000000-0000-4000-8000-000000000004");
    EXPECT_EQ(citra.rombongan_belajar_id, idKelas("7a"));
    EXPECT_EQ(citra.semester_id, "20251");
    EXPECT_EQ(citra.nis, "25004");
    EXPECT_EQ(citra.nisn, "0128450104");
    EXPECT_EQ(citra.jenis_kelamin, "P");
    EXPECT_EQ(citra.tingkat, "7");
    // NULL nis, nisn and sex read as "-".
    const auto& rafi = daftar[4];
    EXPECT_EQ(rafi.nis + rafi.nisn + rafi.jenis_kelamin, "---");
    EXPECT_EQ(isiLog().find("[ERROR]"), std::string::npos);
}

struct KasusDaftarAnggota {
    const char* nama;
    const char* semester;
    std::string kelas;
    std::size_t jumlah;
    bool logError;  // the database refuses the class id
};
void PrintTo(const KasusDaftarAnggota& k, std::ostream* os) { *os << k.nama; }

const KasusDaftarAnggota kKasusDaftarAnggotaAnggota[] = {
    // 09's second membership sits in 8A.
    {"kelas_8a_dengan_anggota_kedua", "20251", idKelas("8a"), 6, false},
    {"semester_kosong_berarti_aktif", "", idKelas("9a"), 6, false},
    {"pramuka_bukan_kelas_reguler", "20251", idKelas("51"), 0, false},
    {"kelas_semester_lain", "20251", idKelas("7a", "20242"), 0, false},
    {"kelas_tanpa_anggota", "20251", idKelas("16"), 0, false},
    {"id_kelas_kosong", "20251", "", 0, true},
};

class DaftarAnggota : public UjiAnggota, public ::testing::WithParamInterface<KasusDaftarAnggota> {};

TEST_P(DaftarAnggota, Jumlah) {
    const auto& k = GetParam();
    auto daftar = app().GetAnggotaKelas(k.semester, k.kelas);
    EXPECT_EQ(daftar.size(), k.jumlah);
    for (const auto& a : daftar) EXPECT_EQ(a.rombongan_belajar_id, k.kelas);
    EXPECT_EQ(isiLog().find("[ERROR] GetAnggotaKelas error: ") != std::string::npos, k.logError);
}

INSTANTIATE_TEST_SUITE_P(Anggota, DaftarAnggota, ::testing::ValuesIn(kKasusDaftarAnggotaAnggota),
                         [](const auto& info) { return std::string(info.param.nama); });

// A membership whose student or class row is gone is not listed.
TEST_F(UjiAnggota, AnggotaTanpaSiswaTidakTampil) {
    sql("DELETE FROM tabel_siswa WHERE peserta_didik_id = 'a1000000-0000-4000-8000-000000000003'");
    EXPECT_EQ(app().GetAnggotaKelas("20251", idKelas("7a")).size(), 5u);
}

// ---- CariAnggotaSiswa ------------------------------------------------------

struct KasusCari {
    const char* nama;
    const char* semester;
    const char* kata;
    std::vector<std::string> harapan;  // "name|class" in answer order
};
void PrintTo(const KasusCari& k, std::ostream* os) { *os << k.nama; }

const KasusCari kKasusCari[] = {
    {"nama_urut_tingkat_kelas_nama",
     "20251",
     "sari",
     {"Gita Permatasari|7B", "indah sari wulandari|7B", "Kartika Sari|8A"}},
    {"huruf_besar_sama_saja", "20251", "SARI", {"Gita Permatasari|7B", "indah sari wulandari|7B", "Kartika Sari|8A"}},
    // The blank in front is searched for too: "Permatasari" drops out.
    {"spasi_di_depan_ikut_dicari", "20251", " sari", {"indah sari wulandari|7B", "Kartika Sari|8A"}},
    {"garis_bawah_satu_huruf_apa_saja", "20251", "Put_i", {"Zahra Aulia Putri|7A", "Putri Rahmawati|8B"}},
    {"persen_teks_apa_saja", "20251", "Nur%Fadilah", {"Salsabila Nur Fadilah|8B"}},
    // A student in two regular classes is found with each membership.
    {"nis_dua_keanggotaan", "20251", "24009", {"Hendra Kurniawan|7B", "Hendra Kurniawan|8A"}},
    {"nisn", "20251", "0128450104", {"Citra Dewi Anggraini|7A"}},
    {"hanya_di_pramuka_tidak_dicari", "20251", "Bunga", {}},
    {"semester_kosong_berarti_aktif",
     "",
     "sari",
     {"Gita Permatasari|7B", "indah sari wulandari|7B", "Kartika Sari|8A"}},
    {"semester_lain", "20242", "sari", {"Kartika Sari|7A", "Dewi Kartika Sari|9A"}},
};

class CariAnggota : public UjiAnggota, public ::testing::WithParamInterface<KasusCari> {};

TEST_P(CariAnggota, Hasil) {
    const auto& k = GetParam();
    EXPECT_EQ(namaKelas(app().CariAnggotaSiswa(k.semester, k.kata)), k.harapan);
}

INSTANTIATE_TEST_SUITE_P(Anggota, CariAnggota, ::testing::ValuesIn(kKasusCari),
                         [](const auto& info) { return std::string(info.param.nama); });

// With the student table gone every query would fail and log; a blank
// keyword gives [] without a line, so it queried nothing.
TEST_F(UjiAnggota, KataKosongTidakMengkueri) {
    sql("ALTER TABLE tabel_siswa RENAME TO tabel_siswa_hilang");
    for (const char* kata : {"", "   ", "\t \n"}) EXPECT_TRUE(app().CariAnggotaSiswa("20251", kata).empty());
    EXPECT_EQ(isiLog().find("CariAnggotaSiswa"), std::string::npos);
}

// 130 matches over three classes, plus matches that must never count: a
// kind-51 group and another semester. The first 100 come in grade, class
// name, student name order.
TEST_F(UjiAnggota, CariPalingBanyakSeratus) {
    sql("INSERT INTO tabel_siswa (peserta_didik_id, nm_siswa, nis, nisn, jenis_kelamin) "
        "SELECT md5('uji-batas-' || i)::uuid, 'Uji Batas ' || lpad(i::text, 3, '0'), 'UB' || i, NULL, 'L' "
        "FROM generate_series(0, 139) i");
    sql("INSERT INTO tabel_anggotakelas (anggota_rombel_id, peserta_didik_id, semester_id, rombongan_belajar_id) "
        "SELECT md5('uji-batas-anggota-' || i)::uuid, md5('uji-batas-' || i)::uuid, "
        "CASE WHEN i >= 135 THEN '20242' ELSE '20251' END, "
        "CASE WHEN i < 50 THEN '" +
        idKelas("9a") + "'::uuid WHEN i < 100 THEN '" + idKelas("8a") + "'::uuid WHEN i < 130 THEN '" + idKelas("7b") +
        "'::uuid WHEN i < 135 THEN '" + idKelas("51") + "'::uuid ELSE '" + idKelas("7a", "20242") +
        "'::uuid END "
        "FROM generate_series(0, 139) i");

    auto daftar = app().CariAnggotaSiswa("20251", "uji batas");
    std::vector<std::string> harapan;
    auto tambah = [&](int dari, int sampai, const char* kelas) {
        for (int i = dari; i < sampai; ++i) {
            char nama[32];
            std::snprintf(nama, sizeof nama, "Uji Batas %03d|%s", i, kelas);
            harapan.push_back(nama);
        }
    };
    tambah(100, 130, "7B");
    tambah(50, 100, "8A");
    tambah(0, 20, "9A");
    EXPECT_EQ(namaKelas(daftar), harapan);
}

// ---- PindahAnggotaKelas ----------------------------------------------------

struct KasusPeriksa {
    const char* nama;
    std::string tujuan;
    std::vector<std::string> ids;
    const char* pesan;
};
void PrintTo(const KasusPeriksa& k, std::ostream* os) { *os << k.nama; }

const KasusPeriksa kKasusPeriksa[] = {
    {"daftar_kosong_diperiksa_dulu", "", {}, "Pilih minimal satu murid yang ingin dipindahkan."},
    {"daftar_kosong", idKelas("8b"), {}, "Pilih minimal satu murid yang ingin dipindahkan."},
    {"tujuan_kosong", "", {idAnggota("01")}, "Pilih kelas tujuan terlebih dahulu."},
    // The target is not trimmed: blanks are a target, which names no class.
    {"tujuan_spasi_bukan_kosong", "  ", {idAnggota("01")}, "Kelas tujuan tidak ditemukan di semester ini."},
    // Only a regular class of the semester is a target.
    {"tujuan_tanpa_kelas",
     "ce000000-0000-4000-8000-000000000000",
     {idAnggota("04")},
     "Kelas tujuan tidak ditemukan di semester ini."},
    {"tujuan_pramuka", idKelas("51"), {idAnggota("04")}, "Kelas tujuan tidak ditemukan di semester ini."},
    {"tujuan_bukan_uuid", "bukan-uuid", {idAnggota("01")}, "Kelas tujuan tidak ditemukan di semester ini."},
};

class PindahDiperiksa : public UjiAnggota, public ::testing::WithParamInterface<KasusPeriksa> {};

TEST_P(PindahDiperiksa, DitolakTanpaPerubahan) {
    const auto& k = GetParam();
    const std::string sebelum = sidik();
    auto r = app().PindahAnggotaKelas("20251", k.tujuan, k.ids);
    EXPECT_EQ(r.status, "error");
    EXPECT_EQ(r.message, k.pesan);
    EXPECT_EQ(sidik(), sebelum);
    EXPECT_EQ(isiLog().find("Berhasil memindahkan"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Anggota, PindahDiperiksa, ::testing::ValuesIn(kKasusPeriksa),
                         [](const auto& info) { return std::string(info.param.nama); });

// 01 and 02 have rows in all six tables (01 also a formative row still on
// 7B); 11 has only 20242 rows, which a 20251 move must leave where they are.
TEST_F(UjiAnggota, RaporIkutPindah) {
    const std::string tujuan = idKelas("8b");
    auto r = app().PindahAnggotaKelas("20251", tujuan, {idAnggota("01"), " " + idAnggota("02") + " ", idAnggota("11")});
    EXPECT_EQ(r.status, "success");
    EXPECT_EQ(r.message, "Berhasil memindahkan 3 murid ke 8B.");
    EXPECT_EQ(jumlahBaris("[INFO] Berhasil memindahkan 3 murid ke 8B (rombel: " + tujuan + ")"), 1u);

    for (const char* nn : {"01", "02", "11"}) EXPECT_EQ(kelasAnggota(idAnggota(nn)), tujuan) << nn;
    for (const char* rowId : {"d1000000-0000-4000-8000-000000000001", "d1000000-0000-4000-8000-000000000002",
                              "d2000000-0000-4000-8000-000000000001", "d2000000-0000-4000-8000-000000000101",
                              "d2000000-0000-4000-8000-000000000002", "d3000000-0000-4000-8000-000000000001",
                              "d3000000-0000-4000-8000-000000000002", "d4000000-0000-4000-8000-000000000001",
                              "d4000000-0000-4000-8000-000000000002", "d5000000-0000-4000-8000-000000000001",
                              "d6000000-0000-4000-8000-000000000001", "d6000000-0000-4000-8000-000000000002"})
        EXPECT_EQ(kelasRapor(rowId), tujuan) << rowId;
    for (const char* rowId : {"d1000000-0000-4000-8000-000000000011", "d2000000-0000-4000-8000-000000000011",
                              "d3000000-0000-4000-8000-000000000011", "d4000000-0000-4000-8000-000000000011"})
        EXPECT_EQ(kelasRapor(rowId), idKelas("7a", "20242")) << rowId;
    EXPECT_EQ(kelasAnggota(idAnggota("11", "20242")), idKelas("7a", "20242"));
    // Nobody else moved.
    EXPECT_EQ(nilai("SELECT COUNT(*) FROM tabel_anggotakelas WHERE rombongan_belajar_id = '" + tujuan + "'"), "8");
}

struct KasusHitung {
    const char* nama;
    const char* semester;
    std::string tujuan;
    std::vector<std::string> ids;
    const char* pesan;
    std::vector<std::string> pindah;  // memberships that end in the target
};
void PrintTo(const KasusHitung& k, std::ostream* os) { *os << k.nama; }

const KasusHitung kKasusHitung[] = {
    {"id_sama_dua_kali_dihitung_dua",
     "20251",
     idKelas("9a"),
     {idAnggota("03"), idAnggota("03")},
     "Berhasil memindahkan 2 murid ke 9A.",
     {idAnggota("03")}},
    {"ke_kelas_sendiri_tetap_dihitung",
     "20251",
     idKelas("7a"),
     {idAnggota("03")},
     "Berhasil memindahkan 1 murid ke 7A.",
     {idAnggota("03")}},
    {"keanggotaan_semester_lain_dilewati",
     "20251",
     idKelas("9a"),
     {idAnggota("11", "20242"), idAnggota("04")},
     "Berhasil memindahkan 1 murid ke 9A.",
     {idAnggota("04")}},
    {"id_tidak_dikenal_dilewati",
     "20251",
     idKelas("9a"),
     {"a2000000-0000-4000-8000-999999999999"},
     "Berhasil memindahkan 0 murid ke 9A.",
     {}},
    {"hanya_id_kosong", "20251", idKelas("9a"), {"", "   "}, "Berhasil memindahkan 0 murid ke 9A.", {}},
    {"semester_kosong_berarti_aktif",
     "",
     idKelas("9a"),
     {idAnggota("04")},
     "Berhasil memindahkan 1 murid ke 9A.",
     {idAnggota("04")}},
    // The target is not checked: any class id, even one of no class.
};

class PindahHitung : public UjiAnggota, public ::testing::WithParamInterface<KasusHitung> {};

TEST_P(PindahHitung, PesanDanHasil) {
    const auto& k = GetParam();
    const std::string sebelum = sidik();
    auto r = app().PindahAnggotaKelas(k.semester, k.tujuan, k.ids);
    EXPECT_EQ(r.status, "success");
    EXPECT_EQ(r.message, k.pesan);
    for (const auto& id : k.pindah) EXPECT_EQ(kelasAnggota(id), k.tujuan) << id;
    if (k.pindah.empty()) {
        EXPECT_EQ(sidik(), sebelum);
    }
    EXPECT_EQ(isiLog().find("[ERROR]"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Anggota, PindahHitung, ::testing::ValuesIn(kKasusHitung),
                         [](const auto& info) { return std::string(info.param.nama); });

// A class whose name is NULL or empty is named "kelas tujuan" in the messages.
TEST_F(UjiAnggota, NamaKelasTujuanKosong) {
    for (const char* nama : {"NULL", "''"}) {
        sql(std::string("UPDATE tabel_kelas SET nm_kelas = ") + nama + " WHERE rombongan_belajar_id = '" +
            idKelas("9a") + "'");
        auto r = app().PindahAnggotaKelas("20251", idKelas("9a"), {idAnggota("04")});
        EXPECT_EQ(r.message, "Berhasil memindahkan 1 murid ke kelas tujuan.") << nama;
    }
    EXPECT_EQ(jumlahBaris("[INFO] Berhasil memindahkan 1 murid ke kelas tujuan (rombel: " + idKelas("9a") + ")"), 2u);
}

// ---- failures inside the transaction: all or nothing -----------------------

// 01, 02 and 03 are moved in that order; 01's rows are written before the
// failure and must be gone again. The first failure ends the call, so the
// refusals that the aborted transaction would give for 03 never happen.
struct KasusGagalAnggota {
    const char* nama;
    const char* pemicu;  // test-only trigger; "" for none
    std::string tujuan;
    std::vector<std::string> ids;
    std::string pesan;
    std::string logError;  // the one "[ERROR]" line expected, "" for none
};
void PrintTo(const KasusGagalAnggota& k, std::ostream* os) { *os << k.nama; }

const std::string kGagalSimpan = "Gagal menyimpan perubahan ke database: ";
const std::vector<std::string> kTigaMurid = {idAnggota("01"), idAnggota("02"), idAnggota("03")};

const KasusGagalAnggota kKasusGagalAnggota[] = {
    {"tabel_rapor_menolak",
     "CREATE TRIGGER uji BEFORE UPDATE ON tabel_ptspas FOR EACH ROW "
     "WHEN (OLD.anggota_rombel_id = 'a2000000-0000-4000-8000-202510010002') EXECUTE FUNCTION uji_tolak()",
     idKelas("8b"), kTigaMurid, kGagalSimpan + "uji: ditolak", ""},
    {"tabel_siswa_dan_semester_menolak",
     "CREATE TRIGGER uji BEFORE UPDATE ON tabel_nilai_formatif FOR EACH ROW "
     "WHEN (OLD.peserta_didik_id = 'a1000000-0000-4000-8000-000000000002') EXECUTE FUNCTION uji_tolak()",
     idKelas("8b"), kTigaMurid, kGagalSimpan + "uji: ditolak", ""},
    {"keanggotaan_menolak",
     "CREATE TRIGGER uji BEFORE UPDATE ON tabel_anggotakelas FOR EACH ROW "
     "WHEN (OLD.anggota_rombel_id = 'a2000000-0000-4000-8000-202510010002') EXECUTE FUNCTION uji_tolak()",
     idKelas("8b"), kTigaMurid, kGagalSimpan + "uji: ditolak",
     "[ERROR] Gagal update anggota_rombel a2000000-0000-4000-8000-202510010002: uji: ditolak"},
    // The lookup fails on an id that is no UUID: silent, but the call fails.
    {"id_bukan_uuid",
     "",
     idKelas("8b"),
     {idAnggota("01"), "bukan-uuid", idAnggota("03")},
     kGagalSimpan + "invalid input syntax for type uuid: \"bukan-uuid\"",
     ""},
    // Every membership update would fail on this target: one line only.
    {"commit_menolak",
     "CREATE CONSTRAINT TRIGGER uji AFTER UPDATE ON tabel_deskripsi DEFERRABLE INITIALLY DEFERRED "
     "FOR EACH ROW EXECUTE FUNCTION uji_tolak()",
     idKelas("8b"), kTigaMurid, kGagalSimpan + "uji: ditolak", ""},
};

class PindahGagal : public UjiAnggota, public ::testing::WithParamInterface<KasusGagalAnggota> {};

TEST_P(PindahGagal, TidakAdaYangBerubah) {
    const auto& k = GetParam();
    sql("CREATE FUNCTION uji_tolak() RETURNS trigger LANGUAGE plpgsql AS "
        "$$ BEGIN RAISE EXCEPTION 'uji: ditolak'; END $$");
    if (*k.pemicu) sql(k.pemicu);
    const std::string sebelum = sidik();

    auto r = app().PindahAnggotaKelas("20251", k.tujuan, k.ids);
    EXPECT_EQ(r.status, "error");
    EXPECT_EQ(r.message, k.pesan);
    EXPECT_EQ(sidik(), sebelum);
    EXPECT_EQ(kelasAnggota(idAnggota("01")), idKelas("7a"));
    EXPECT_EQ(isiLog().find("Berhasil memindahkan"), std::string::npos);
    EXPECT_EQ(jumlahBaris("[ERROR]"), k.logError.empty() ? 0u : 1u);
    if (!k.logError.empty()) {
        EXPECT_EQ(jumlahBaris(k.logError), 1u);
    }

    // The pool's connection is fit for the next call.
    auto lagi = app().PindahAnggotaKelas("20251", idKelas("9a"), {idAnggota("05")});
    EXPECT_EQ(lagi.message, "Berhasil memindahkan 1 murid ke 9A.");
}

INSTANTIATE_TEST_SUITE_P(Anggota, PindahGagal, ::testing::ValuesIn(kKasusGagalAnggota),
                         [](const auto& info) { return std::string(info.param.nama); });

// ---- the large school ------------------------------------------------------

// The large school's generator (with its report rows) on this test's copy;
// one class is filled up to 40 students, report rows included, and moved
// back and forth.
class UjiSekolahBesar : public UjiAnggota {
protected:
    void SetUp() override {
        UjiAnggota::SetUp();
        loadLargeSchool();
    }
    static std::string kelasBesar(int k) { return "md5('kelas-20251-" + std::to_string(k) + "')::uuid"; }
};

TEST_F(UjiSekolahBesar, PindahSatuKelasEmpatPuluhMurid) {
    // Class 1 has 34 students; six of class 2 join it with their report rows.
    const std::string pindahan =
        "(SELECT anggota_rombel_id FROM tabel_anggotakelas WHERE rombongan_belajar_id = " + kelasBesar(2) +
        " ORDER BY anggota_rombel_id LIMIT 6)";
    const std::string siswaPindahan =
        "(SELECT peserta_didik_id FROM tabel_anggotakelas WHERE anggota_rombel_id IN " + pindahan + ")";
    std::string persiapan;
    for (const auto& [tabel, kolom] : kTabelDanIdRapor) {
        const bool perSiswa = std::string(tabel) == "tabel_cat_wali" || std::string(tabel) == "tabel_nilai_formatif" ||
                              std::string(tabel) == "tabel_sumatif_pas";
        persiapan += std::string("UPDATE ") + tabel + " SET rombongan_belajar_id = " + kelasBesar(1) + " WHERE " +
                     (perSiswa ? "semester_id = '20251' AND peserta_didik_id IN " + siswaPindahan
                               : "anggota_rombel_id IN " + pindahan) +
                     ";";
    }
    persiapan += "UPDATE tabel_anggotakelas SET rombongan_belajar_id = " + kelasBesar(1) +
                 " WHERE anggota_rombel_id IN " + pindahan + "; ANALYZE;";
    sql("BEGIN;" + persiapan + "COMMIT;");

    std::vector<std::string> ids;
    for (const auto& r :
         sql("SELECT anggota_rombel_id FROM tabel_anggotakelas WHERE rombongan_belajar_id = " + kelasBesar(1)))
        ids.push_back(r[0].c_str());
    ASSERT_EQ(ids.size(), 40u);
    auto jumlahRapor = [&](int k) {
        long long n = 0;
        for (const auto& [tabel, kolom] : kTabelDanIdRapor)
            n += std::stoll(
                nilai(std::string("SELECT COUNT(*) FROM ") + tabel + " WHERE rombongan_belajar_id = " + kelasBesar(k)));
        return n;
    };
    const long long raporKelas1 = jumlahRapor(1);
    const long long raporKelas3 = jumlahRapor(3);
    EXPECT_GE(raporKelas1, 400);  // report rows in all six tables, a few hundred

    // Each of the six report updates finds its rows through an index.
    const std::string siswa =
        nilai("SELECT peserta_didik_id FROM tabel_anggotakelas WHERE anggota_rombel_id = '" + ids[0] + "'");
    for (const auto& [tabel, kolom] : kTabelDanIdRapor) {
        const bool perSiswa = std::string(tabel) == "tabel_cat_wali" || std::string(tabel) == "tabel_nilai_formatif" ||
                              std::string(tabel) == "tabel_sumatif_pas";
        std::string rencana;
        for (const auto& r :
             sql(std::string("EXPLAIN UPDATE ") + tabel + " SET rombongan_belajar_id = " + kelasBesar(3) + " WHERE " +
                 (perSiswa ? "peserta_didik_id = '" + siswa + "' AND semester_id = '20251'"
                           : "anggota_rombel_id = '" + ids[0] + "'")))
            rencana += std::string(r[0].c_str()) + "\n";
        EXPECT_EQ(rencana.find("Seq Scan"), std::string::npos) << tabel << ":\n" << rencana;
    }

    // Back and forth: its time is for bench/run, not for a shared machine's clock.
    for (int putaran = 0; putaran < 6; ++putaran) {
        const int tujuan = putaran % 2 == 0 ? 3 : 1;
        const std::string tujuanId = nilai("SELECT " + kelasBesar(tujuan));
        auto r = app().PindahAnggotaKelas("20251", tujuanId, ids);
        ASSERT_EQ(r.status, "success") << r.message;
        EXPECT_EQ(r.message,
                  std::string("Berhasil memindahkan 40 murid ke ") + (tujuan == 3 ? "VII-03" : "VII-01") + ".");
        EXPECT_EQ(jumlahRapor(tujuan), tujuan == 3 ? raporKelas1 + raporKelas3 : raporKelas1);
        EXPECT_EQ(jumlahRapor(tujuan == 3 ? 1 : 3), tujuan == 3 ? 0 : raporKelas3);
    }
}

}  // namespace
