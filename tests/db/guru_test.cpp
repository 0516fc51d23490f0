#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/db/db_fixture.h"

using namespace sorvanta;

namespace {

// Fixture teachers T01-T13; see the top of tests/sql/rapor_seed.sql.
using uji::idGuru;

const char* kBukanPending = "Data tidak ditemukan atau guru belum berstatus Pending.";

std::vector<std::string> namaDaftar(const std::vector<GuruItem>& daftar) {
    std::vector<std::string> nama;
    for (const auto& g : daftar) nama.push_back(g.nama);
    return nama;
}

const GuruItem* cari(const std::vector<GuruItem>& daftar, const std::string& id) {
    for (const auto& g : daftar)
        if (g.ptk_id == id) return &g;
    return nullptr;
}

class UjiGuru : public uji::DbTest {
protected:
    // A fingerprint of the three teacher tables, to prove a refused or
    // failed write changed nothing.
    std::string sidik() {
        return nilai(
            "SELECT md5(string_agg(t, ',' ORDER BY t)) FROM (SELECT p::text AS t FROM tabel_ptk p UNION ALL "
            "SELECT l::text FROM tabel_ptk_pelengkap l UNION ALL SELECT r::text FROM tabel_ptk_terdaftar r) x");
    }
    std::string jumlah(const std::string& tabel, const std::string& id) {
        return nilai("SELECT COUNT(*) FROM " + tabel + " WHERE ptk_id = '" + id + "'");
    }
    std::string softDelete(const std::string& id) {
        return nilai("SELECT soft_delete FROM tabel_ptk WHERE ptk_id = '" + id + "'");
    }
    // soft_delete of every local teacher, in id order.
    std::string softDeleteLokal() {
        return nilai(
            "SELECT string_agg(soft_delete::text, '' ORDER BY ptk_id) FROM tabel_ptk WHERE status_keaktifan_id = 3");
    }
    // A test-only trigger function that refuses whatever fires it.
    void fungsiTolak() {
        sql("CREATE FUNCTION uji_tolak() RETURNS trigger LANGUAGE plpgsql AS "
            "$$ BEGIN RAISE EXCEPTION 'uji: ditolak'; END $$");
    }
};

// ---- GetGuruList -----------------------------------------------------------

struct KasusDaftarGuru {
    const char* nama;
    const char* semester;
    bool denganPending;
    std::vector<std::string> hasil;
};
// Test names in ctest show the case, not the bytes of the record.
void PrintTo(const KasusDaftarGuru& k, std::ostream* os) { *os << k.nama; }

const std::vector<std::string> kDaftar2025 = {"Agus Firmansyah", "Bambang Hermawan",  "Dewi Sartika",
                                              "Fitri Handayani", "Lestari Handayani", "Nur Aini",
                                              "Rina Marlina",    "Siti Nurjanah",     "Suryanto"};

const KasusDaftarGuru kKasusDaftarGuru[] = {
    // T07 (2024 only), T08 (kind 11), T09 (soft-deleted) and T12 (pending)
    // are left out; T02 (two registrations) is listed once.
    {"tahun_2025_tanpa_pending", "20251", false, kDaftar2025},
    {"tahun_2025_dengan_pending",
     "20251",
     true,
     {"Agus Firmansyah", "Bambang Hermawan", "Dewi Sartika", "Fitri Handayani", "Lestari Handayani", "Nur Aini",
      "Rina Marlina", "Rudi Hartono", "Siti Nurjanah", "Suryanto"}},
    // T06 (no registration), T07 (2024), T10 (NULL year); local teachers of
    // any year.
    {"tahun_2024",
     "20242",
     false,
     {"Fitri Handayani", "Heru Santoso", "Lestari Handayani", "Nur Aini", "Siti Nurjanah"}},
    {"semester_kosong_memakai_semester_aktif", "", false, kDaftar2025},
    // "202" is used whole as the school year: no registration matches it.
    {"semester_pendek_dipakai_utuh",
     "202",
     false,
     {"Fitri Handayani", "Lestari Handayani", "Nur Aini", "Siti Nurjanah"}},
};

class DaftarGuru : public UjiGuru, public ::testing::WithParamInterface<KasusDaftarGuru> {};

TEST_P(DaftarGuru, UrutNama) {
    const auto& k = GetParam();
    EXPECT_EQ(namaDaftar(app().GetGuruList(k.semester, k.denganPending)), k.hasil);
}

INSTANTIATE_TEST_SUITE_P(Guru, DaftarGuru, ::testing::ValuesIn(kKasusDaftarGuru),
                         [](const auto& info) { return std::string(info.param.nama); });

TEST_F(UjiGuru, IsiBarisDaftar) {
    auto daftar = app().GetGuruList("20251", true);
    const GuruItem* t01 = cari(daftar, idGuru("01"));
    ASSERT_TRUE(t01);
    EXPECT_EQ(t01->nama, "Suryanto");
    EXPECT_EQ(t01->nip, "197203151998031004");
    EXPECT_EQ(t01->nuptk, "4647750652200013");
    EXPECT_EQ(t01->jenis_kelamin, "L");
    EXPECT_EQ(t01->jenis_ptk_id, 92);
    EXPECT_EQ(t01->status_keaktifan_id, 1);
    EXPECT_EQ(t01->soft_delete, 0);
    EXPECT_EQ(t01->gelar_depan, "Drs.");
    EXPECT_EQ(t01->gelar_belakang, "M.Pd.");
    EXPECT_EQ(t01->nama_lengkap, "Drs. Suryanto, M.Pd.");
    EXPECT_FALSE(t01->is_lokal);
    EXPECT_EQ(t01->status_teks, "Dapodik");

    struct Harapan {
        const char* tt;
        const char* nip;
        const char* nuptk;
        int jenisPtk;
        const char* namaLengkap;
        bool lokal;
        const char* status;
    };
    const Harapan harapan[] = {
        {"02", "-", "2053763664300033", 92, "Rina Marlina, S.Pd.", false, "Dapodik"},   // NIP NULL
        {"03", "-", "-", 92, "Bambang Hermawan, S.Si.", false, "Dapodik"},              // front title NULL
        {"04", "198706202010012015", "", 91, "Dewi Sartika, S.Pd.", false, "Dapodik"},  // NUPTK ''
        {"06", "196809301993032005", "-", 92, "Dra. Lestari Handayani", false, "Dapodik"},
        {"11", "-", "-", 92, "Fitri Handayani, S.Pd.", true, "Aktif (Lokal)"},
        {"12", "199105052022211002", "-", 92, "Rudi Hartono", true, "Pending (Lokal)"},  // NULL titles
        {"13", "-", "-", 92, "Siti Nurjanah", true, "Aktif (Lokal)"},                    // no complement row
    };
    for (const auto& h : harapan) {
        const GuruItem* g = cari(daftar, idGuru(h.tt));
        ASSERT_TRUE(g) << h.tt;
        EXPECT_EQ(g->nip, h.nip) << h.tt;
        EXPECT_EQ(g->nuptk, h.nuptk) << h.tt;
        EXPECT_EQ(g->jenis_ptk_id, h.jenisPtk) << h.tt;
        EXPECT_EQ(g->nama_lengkap, h.namaLengkap) << h.tt;
        EXPECT_EQ(g->is_lokal, h.lokal) << h.tt;
        EXPECT_EQ(g->status_teks, h.status) << h.tt;
    }
}

// A row that cannot be read is skipped; the others still come back.
TEST_F(UjiGuru, BarisTakTerbacaDilewati) {
    sql("UPDATE tabel_ptk SET nama = NULL WHERE ptk_id = '" + idGuru("05") + "'");
    sql("UPDATE tabel_ptk SET soft_delete = NULL WHERE ptk_id = '" + idGuru("12") + "'");
    sql("UPDATE tabel_ptk SET jenis_kelamin = NULL WHERE ptk_id = '" + idGuru("06") + "'");
    ::testing::internal::CaptureStdout();
    auto daftar = app().GetGuruList("20251", true);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    auto harapan = kDaftar2025;
    harapan.erase(harapan.begin());  // Agus Firmansyah
    EXPECT_EQ(namaDaftar(daftar), harapan);
    const GuruItem* t06 = cari(daftar, idGuru("06"));
    ASSERT_TRUE(t06);
    EXPECT_EQ(t06->jenis_kelamin, "");
}

// One row per pair of titles: a second complement row with other titles
// lists the teacher twice, one with the same titles does not.
TEST_F(UjiGuru, BeberapaPasanganGelar) {
    sql("INSERT INTO tabel_ptk_pelengkap (ptk_pelengkap_id, ptk_id, gelar_depan, gelar_belakang) VALUES "
        "(uuid_generate_v4(), '" +
        idGuru("01") + "', 'Dr.', 'M.Si.'), (uuid_generate_v4(), '" + idGuru("02") + "', '', 'S.Pd.')");
    std::vector<std::string> suryanto, rina;
    for (const auto& g : app().GetGuruList("20251", false)) {
        if (g.ptk_id == idGuru("01")) suryanto.push_back(g.nama_lengkap);
        if (g.ptk_id == idGuru("02")) rina.push_back(g.nama_lengkap);
    }
    std::sort(suryanto.begin(), suryanto.end());
    EXPECT_EQ(suryanto, (std::vector<std::string>{"Dr. Suryanto, M.Si.", "Drs. Suryanto, M.Pd."}));
    EXPECT_EQ(rina, std::vector<std::string>{"Rina Marlina, S.Pd."});
}

// ---- SimpanGuruLokal -------------------------------------------------------

struct KasusTambah {
    const char* nama;
    const char* namaGuru;
    const char* nip;
    const char* tanggal;
    const char* semester;
    const char* namaTersimpan;
    const char* nipTersimpan;  // "<null>" for NULL
    const char* tahun;
};
void PrintTo(const KasusTambah& k, std::ostream* os) { *os << k.nama; }

const KasusTambah kKasusTambah[] = {
    {"nama_dipangkas_nip_kosong_jadi_null", "  Budi Santoso \t", "", "1990-02-03", "20251", "Budi Santoso", "<null>",
     "2025"},
    {"nip_disimpan_apa_adanya", "Budi Santoso", " 1990 ", "1990-02-03", "20242", "Budi Santoso", " 1990 ", "2024"},
    {"semester_kosong_tahun_aktif", "Budi Santoso", "", "1990-02-03", "", "Budi Santoso", "<null>", "2025"},
    // A semester id of no semester is refused (tests/db/rujukan_test.cpp).
    // Same name as T01, another birth date: not a duplicate.
    {"nama_sama_tanggal_lain", "Suryanto", "", "1980-01-01", "20251", "Suryanto", "<null>", "2025"},
};

class TambahGuru : public UjiGuru, public ::testing::WithParamInterface<KasusTambah> {};

TEST_P(TambahGuru, TigaBarisPending) {
    const auto& k = GetParam();
    auto hasil = app().SimpanGuruLokal(k.namaGuru, k.nip, "P", "Garut", k.tanggal, k.semester);
    EXPECT_EQ(hasil.status, "success") << hasil.message;
    EXPECT_EQ(hasil.message,
              std::string("Guru ") + k.namaTersimpan + " berhasil ditambahkan secara lokal (status Pending).");

    const std::string id = nilai(std::string("SELECT ptk_id FROM tabel_ptk WHERE tanggal_lahir = '") + k.tanggal +
                                 "' AND status_keaktifan_id = 3");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(nilai("SELECT concat_ws('|', nama, COALESCE(nip, '<null>'), jenis_ptk_id, jenis_kelamin, tempat_lahir, "
                    "tanggal_lahir, status_keaktifan_id, soft_delete, COALESCE(nuptk, '<null>')) FROM tabel_ptk "
                    "WHERE ptk_id = '" +
                    id + "'"),
              std::string(k.namaTersimpan) + "|" + k.nipTersimpan + "|92|P|Garut|" + k.tanggal + "|3|1|<null>");
    EXPECT_EQ(nilai("SELECT concat_ws('|', sekolah_id, tahun_ajaran_id, soft_delete, COALESCE(jenis_keluar_id::text, "
                    "'<null>')) FROM tabel_ptk_terdaftar WHERE ptk_id = '" +
                    id + "'"),
              std::string("5e000000-0000-4000-8000-000000000001|") + k.tahun + "|0|<null>");
    EXPECT_EQ(nilai("SELECT concat_ws('|', COUNT(*), bool_and(gelar_depan IS NULL AND gelar_belakang IS NULL)) "
                    "FROM tabel_ptk_pelengkap WHERE ptk_id = '" +
                    id + "'"),
              "1|t");

    // Pending: only the list with pending teachers shows it.
    EXPECT_FALSE(cari(app().GetGuruList("20251", false), id));
    const GuruItem* baru = cari(app().GetGuruList("20251", true), id);
    ASSERT_TRUE(baru);
    EXPECT_EQ(baru->status_teks, "Pending (Lokal)");
    EXPECT_EQ(baru->nama_lengkap, k.namaTersimpan);
}

INSTANTIATE_TEST_SUITE_P(Guru, TambahGuru, ::testing::ValuesIn(kKasusTambah),
                         [](const auto& info) { return std::string(info.param.nama); });

struct KasusTolak {
    const char* nama;
    const char* namaGuru;
    const char* tanggal;
    const char* pesan;
};
void PrintTo(const KasusTolak& k, std::ostream* os) { *os << k.nama; }

const KasusTolak kKasusTolak[] = {
    {"nama_kosong", "", "1990-01-01", "Nama dan Tanggal Lahir wajib diisi!"},
    {"nama_spasi_saja", " \t\xc2\xa0 ", "1990-01-01", "Nama dan Tanggal Lahir wajib diisi!"},
    {"tanggal_kosong", "Budi", "", "Nama dan Tanggal Lahir wajib diisi!"},
    // The birth date is compared as a date, not as text.
    {"sama_dengan_guru_dapodik", "Suryanto", "1972-03-15",
     "Guru Suryanto dengan tanggal lahir tersebut sudah ada di database."},
    {"sama_setelah_dipangkas", "  Suryanto  ", "1972-03-15",
     "Guru Suryanto dengan tanggal lahir tersebut sudah ada di database."},
    {"tanggal_ditulis_lain", "Suryanto", "1972-3-15",
     "Guru Suryanto dengan tanggal lahir tersebut sudah ada di database."},
    {"sama_dengan_guru_dapodik_terhapus", "Wawan Kurniadi", "1980-01-01",
     "Guru Wawan Kurniadi dengan tanggal lahir tersebut sudah ada di database."},
    {"sama_dengan_guru_lokal_pending", "Rudi Hartono", "1991-05-05",
     "Guru Rudi Hartono dengan tanggal lahir tersebut sudah ada di database."},
    {"sama_dengan_guru_lokal_aktif", "Siti Nurjanah", "1998-02-11",
     "Guru Siti Nurjanah dengan tanggal lahir tersebut sudah ada di database."},
};

class TambahGuruDitolak : public UjiGuru, public ::testing::WithParamInterface<KasusTolak> {};

TEST_P(TambahGuruDitolak, TidakAdaYangBerubah) {
    const auto& k = GetParam();
    const std::string sebelum = sidik();
    auto hasil = app().SimpanGuruLokal(k.namaGuru, "", "L", "Garut", k.tanggal, "20251");
    EXPECT_EQ(hasil.status, "error");
    EXPECT_EQ(hasil.message, k.pesan);
    EXPECT_EQ(sidik(), sebelum);
}

INSTANTIATE_TEST_SUITE_P(Guru, TambahGuruDitolak, ::testing::ValuesIn(kKasusTolak),
                         [](const auto& info) { return std::string(info.param.nama); });

// Failures inside the transaction: each leaves the three tables as they were.
struct KasusGagalGuru {
    const char* nama;
    const char* siapkan;  // SQL that breaks one step (uji_tolak() exists)
    const char* tanggal;
    const char* pesan;
};
void PrintTo(const KasusGagalGuru& k, std::ostream* os) { *os << k.nama; }

const KasusGagalGuru kKasusGagalGuruTambah[] = {
    // The duplicate check cannot read such a date and counts 0.
    {"tanggal_tidak_sah", "", "2024-02-30", "Gagal insert PTK: date/time field value out of range: \"2024-02-30\""},
    // The birth date is not trimmed: blanks are not empty, and the insert
    // refuses them.
    {"tanggal_spasi_saja", "", "   ", "Gagal insert PTK: invalid input syntax for type date: \"   \""},
    {"sisip_ptk", "CREATE TRIGGER uji BEFORE INSERT ON tabel_ptk FOR EACH ROW EXECUTE FUNCTION uji_tolak()",
     "1990-01-01", "Gagal insert PTK: uji: ditolak"},
    {"sisip_terdaftar",
     "CREATE TRIGGER uji BEFORE INSERT ON tabel_ptk_terdaftar FOR EACH ROW EXECUTE FUNCTION uji_tolak()", "1990-01-01",
     "Gagal insert PTK Terdaftar: uji: ditolak"},
    // Without a school row the school id stays empty.
    {"tanpa_sekolah", "DELETE FROM tabel_sekolah", "1990-01-01",
     "Gagal insert PTK Terdaftar: invalid input syntax for type uuid: \"\""},
    {"sisip_pelengkap",
     "CREATE TRIGGER uji BEFORE INSERT ON tabel_ptk_pelengkap FOR EACH ROW EXECUTE FUNCTION uji_tolak()", "1990-01-01",
     "Gagal insert PTK Pelengkap: uji: ditolak"},
    // A deferred check fires only at COMMIT.
    {"commit",
     "CREATE CONSTRAINT TRIGGER uji AFTER INSERT ON tabel_ptk_pelengkap DEFERRABLE INITIALLY DEFERRED "
     "FOR EACH ROW EXECUTE FUNCTION uji_tolak()",
     "1990-01-01", "Gagal commit: uji: ditolak"},
};

class TambahGuruGagal : public UjiGuru, public ::testing::WithParamInterface<KasusGagalGuru> {};

TEST_P(TambahGuruGagal, TidakAdaYangTertulis) {
    const auto& k = GetParam();
    fungsiTolak();
    if (*k.siapkan) sql(k.siapkan);
    const std::string sebelum = sidik();
    auto hasil = app().SimpanGuruLokal("Budi Santoso", "", "L", "Garut", k.tanggal, "20251");
    EXPECT_EQ(hasil.status, "error");
    EXPECT_EQ(hasil.message, k.pesan);
    EXPECT_EQ(sidik(), sebelum);
}

INSTANTIATE_TEST_SUITE_P(Guru, TambahGuruGagal, ::testing::ValuesIn(kKasusGagalGuruTambah),
                         [](const auto& info) { return std::string(info.param.nama); });

// Two adds of one teacher at the same moment. The first add's INSERT sleeps
// inside its transaction; the second is started while it sleeps. Without
// serialisation the second would also count no such teacher and insert a
// second one.
TEST_F(UjiGuru, TambahBersamaanSatuGuru) {
    tidurSaatMenambah("tabel_ptk");
    ActionResponse hasil1, hasil2;
    std::thread t1([&] { hasil1 = app().SimpanGuruLokal("Budi Santoso", "", "L", "Garut", "1990-02-03", "20251"); });
    ASSERT_TRUE(tungguSesi(1)) << "the first add never reached its INSERT";
    // Another spelling of the same name and date.
    std::thread t2([&] { hasil2 = app().SimpanGuruLokal(" Budi Santoso ", "", "L", "Garut", "1990-2-3", "20251"); });
    // Both are in flight together: the first sleeping, the second waiting.
    const bool bertumpuk = tungguSesi(2);
    t1.join();
    t2.join();

    EXPECT_TRUE(bertumpuk) << "the two adds did not overlap";
    EXPECT_EQ(hasil1.status, "success") << hasil1.message;
    EXPECT_EQ(hasil2.status, "error");
    EXPECT_EQ(hasil2.message, "Guru Budi Santoso dengan tanggal lahir tersebut sudah ada di database.");
    EXPECT_EQ(nilai("SELECT COUNT(*) FROM tabel_ptk WHERE nama = 'Budi Santoso'"), "1");
    EXPECT_EQ(nilai("SELECT COUNT(*) FROM tabel_ptk_terdaftar r JOIN tabel_ptk p USING (ptk_id) "
                    "WHERE p.nama = 'Budi Santoso'"),
              "1");
}

// ---- ToggleStatusGuru and KelolaSemuaLokal ---------------------------------

struct KasusUbah {
    const char* nama;
    const char* id;
    int nilaiBaru;
    const char* softDeleteSetelah;  // of the teacher named by id, "" when none
};
void PrintTo(const KasusUbah& k, std::ostream* os) { *os << k.nama; }

const KasusUbah kKasusUbah[] = {
    {"aktifkan_pending", "b1000000-0000-4000-8000-000000000012", 0, "0"},
    {"pending_kan_aktif", "b1000000-0000-4000-8000-000000000011", 1, "1"},
    {"aktifkan_yang_aktif", "b1000000-0000-4000-8000-000000000013", 0, "0"},
    // Neither a Dapodik teacher nor an unknown id is touched; still success.
    {"guru_dapodik_tetap", "b1000000-0000-4000-8000-000000000001", 1, "0"},
    {"guru_dapodik_terhapus_tetap", "b1000000-0000-4000-8000-000000000009", 0, "1"},
    {"id_tidak_dikenal", "b1000000-0000-4000-8000-000000000099", 1, ""},
};

class UbahStatusGuru : public UjiGuru, public ::testing::WithParamInterface<KasusUbah> {};

TEST_P(UbahStatusGuru, Berhasil) {
    const auto& k = GetParam();
    const std::string lainSebelum =
        nilai(std::string("SELECT string_agg(soft_delete::text, '' ORDER BY ptk_id) FROM tabel_ptk WHERE ptk_id <> '") +
              k.id + "'");
    auto hasil = app().ToggleStatusGuru(k.id, k.nilaiBaru);
    EXPECT_EQ(hasil.status, "success");
    EXPECT_EQ(hasil.message, "Status guru lokal berhasil diperbarui.");
    EXPECT_EQ(softDelete(k.id), k.softDeleteSetelah);
    EXPECT_EQ(nilai(std::string("SELECT string_agg(soft_delete::text, '' ORDER BY ptk_id) FROM tabel_ptk WHERE "
                                "ptk_id <> '") +
                    k.id + "'"),
              lainSebelum);
}

INSTANTIATE_TEST_SUITE_P(Guru, UbahStatusGuru, ::testing::ValuesIn(kKasusUbah),
                         [](const auto& info) { return std::string(info.param.nama); });

TEST_F(UjiGuru, UbahStatusGagal) {
    const std::string sebelum = sidik();
    auto hasil = app().ToggleStatusGuru("bukan-uuid", 0);
    EXPECT_EQ(hasil.status, "error");
    EXPECT_EQ(hasil.message, "Gagal mengubah status: invalid input syntax for type uuid: \"bukan-uuid\"");
    // Neither active (0) nor pending (1): refused before the database sees it.
    hasil = app().ToggleStatusGuru(idGuru("12"), 70000);
    EXPECT_EQ(hasil.message, "Status guru harus 0 (Aktif) atau 1 (Pending).");
    EXPECT_EQ(sidik(), sebelum);
}

// An activated teacher joins the list without pending teachers.
TEST_F(UjiGuru, AktifkanLaluTampil) {
    EXPECT_FALSE(cari(app().GetGuruList("20251", false), idGuru("12")));
    EXPECT_EQ(app().ToggleStatusGuru(idGuru("12"), 0).status, "success");
    const GuruItem* t12 = cari(app().GetGuruList("20251", false), idGuru("12"));
    ASSERT_TRUE(t12);
    EXPECT_EQ(t12->status_teks, "Aktif (Lokal)");
}

TEST_F(UjiGuru, KelolaSemuaBolakBalik) {
    // T11 and T13 active, T12 pending (local teachers in id order).
    ASSERT_EQ(softDeleteLokal(), "010");
    const std::string dapodik =
        "SELECT string_agg(soft_delete::text, '' ORDER BY ptk_id) FROM tabel_ptk WHERE status_keaktifan_id = 1";
    const std::string dapodikSebelum = nilai(dapodik);

    auto hasil = app().KelolaSemuaLokal();
    EXPECT_EQ(hasil.status, "success");
    EXPECT_EQ(hasil.message, "Seluruh guru lokal berhasil diaktifkan.");
    EXPECT_EQ(softDeleteLokal(), "000");

    hasil = app().KelolaSemuaLokal();
    EXPECT_EQ(hasil.status, "success");
    EXPECT_EQ(hasil.message, "Seluruh guru lokal dikembalikan ke status Pending.");
    EXPECT_EQ(softDeleteLokal(), "111");

    hasil = app().KelolaSemuaLokal();
    EXPECT_EQ(hasil.message, "Seluruh guru lokal berhasil diaktifkan.");
    EXPECT_EQ(softDeleteLokal(), "000");
    EXPECT_EQ(nilai(dapodik), dapodikSebelum);
}

TEST_F(UjiGuru, KelolaSemuaTanpaGuruLokal) {
    for (const char* tabel : {"tabel_ptk_terdaftar", "tabel_ptk_pelengkap"})
        sql(std::string("DELETE FROM ") + tabel +
            " WHERE ptk_id IN (SELECT ptk_id FROM tabel_ptk WHERE status_keaktifan_id = 3)");
    sql("DELETE FROM tabel_ptk WHERE status_keaktifan_id = 3");
    const std::string sebelum = sidik();
    auto hasil = app().KelolaSemuaLokal();
    EXPECT_EQ(hasil.status, "success");
    EXPECT_EQ(hasil.message, "Seluruh guru lokal dikembalikan ke status Pending.");
    EXPECT_EQ(sidik(), sebelum);
}

TEST_F(UjiGuru, KelolaSemuaGagalTeksSaja) {
    fungsiTolak();
    sql("CREATE TRIGGER uji BEFORE UPDATE ON tabel_ptk FOR EACH ROW EXECUTE FUNCTION uji_tolak()");
    auto hasil = app().KelolaSemuaLokal();
    EXPECT_EQ(hasil.status, "error");
    EXPECT_EQ(hasil.message, "uji: ditolak");
    EXPECT_EQ(softDeleteLokal(), "010");
}

// ---- HapusGuruLokal --------------------------------------------------------

TEST_F(UjiGuru, HapusGuruPending) {
    const std::string id = idGuru("12");
    ASSERT_EQ(jumlah("tabel_ptk_terdaftar", id), "1");
    ASSERT_EQ(jumlah("tabel_ptk_pelengkap", id), "1");
    // A second registration, of another year, goes too.
    sql("INSERT INTO tabel_ptk_terdaftar (ptk_terdaftar_id, ptk_id, sekolah_id, tahun_ajaran_id, soft_delete) VALUES "
        "(uuid_generate_v4(), '" +
        id + "', '5e000000-0000-4000-8000-000000000001', '2025', 0)");
    const std::string lainSebelum = nilai("SELECT COUNT(*) FROM tabel_ptk_terdaftar WHERE ptk_id <> '" + id + "'");

    auto hasil = app().HapusGuruLokal(id);
    EXPECT_EQ(hasil.status, "success");
    EXPECT_EQ(hasil.message, "Guru lokal berhasil dihapus permanen.");
    for (const char* tabel : {"tabel_ptk", "tabel_ptk_terdaftar", "tabel_ptk_pelengkap"})
        EXPECT_EQ(jumlah(tabel, id), "0") << tabel;
    EXPECT_EQ(nilai("SELECT COUNT(*) FROM tabel_ptk_terdaftar WHERE ptk_id <> '" + id + "'"), lainSebelum);

    // Gone: a second delete is refused.
    hasil = app().HapusGuruLokal(id);
    EXPECT_EQ(hasil.message, kBukanPending);
}

// A pending local teacher without a complement row or registration.
TEST_F(UjiGuru, HapusGuruPendingTanpaBaris) {
    const std::string id = idGuru("13");
    sql("UPDATE tabel_ptk SET soft_delete = 1 WHERE ptk_id = '" + id + "'");
    sql("DELETE FROM tabel_ptk_terdaftar WHERE ptk_id = '" + id + "'");
    EXPECT_EQ(app().HapusGuruLokal(id).status, "success");
    EXPECT_EQ(jumlah("tabel_ptk", id), "0");
}

struct KasusHapusTolak {
    const char* nama;
    const char* id;
};
void PrintTo(const KasusHapusTolak& k, std::ostream* os) { *os << k.nama; }

const KasusHapusTolak kKasusHapusTolak[] = {
    {"guru_lokal_aktif", "b1000000-0000-4000-8000-000000000011"},
    {"guru_dapodik", "b1000000-0000-4000-8000-000000000001"},
    // soft_delete 1, but from Dapodik.
    {"guru_dapodik_terhapus", "b1000000-0000-4000-8000-000000000009"},
    {"id_tidak_dikenal", "b1000000-0000-4000-8000-000000000099"},
    {"bukan_uuid", "bukan-uuid"},
    {"id_kosong", ""},
};

class HapusDitolak : public UjiGuru, public ::testing::WithParamInterface<KasusHapusTolak> {};

TEST_P(HapusDitolak, TidakAdaYangTerhapus) {
    const std::string sebelum = sidik();
    auto hasil = app().HapusGuruLokal(GetParam().id);
    EXPECT_EQ(hasil.status, "error");
    EXPECT_EQ(hasil.message, kBukanPending);
    EXPECT_EQ(sidik(), sebelum);
}

INSTANTIATE_TEST_SUITE_P(Guru, HapusDitolak, ::testing::ValuesIn(kKasusHapusTolak),
                         [](const auto& info) { return std::string(info.param.nama); });

// A test-only trigger refuses one of the three deletes or the commit: the
// rows the earlier deletes removed must all be back.
const KasusGagalGuru kKasusGagalGuruHapus[] = {
    {"hapus_terdaftar",
     "CREATE TRIGGER uji BEFORE DELETE ON tabel_ptk_terdaftar FOR EACH ROW EXECUTE FUNCTION uji_tolak()", "",
     "Gagal menghapus: uji: ditolak"},
    {"hapus_pelengkap",
     "CREATE TRIGGER uji BEFORE DELETE ON tabel_ptk_pelengkap FOR EACH ROW EXECUTE FUNCTION uji_tolak()", "",
     "Gagal menghapus: uji: ditolak"},
    {"hapus_ptk", "CREATE TRIGGER uji BEFORE DELETE ON tabel_ptk FOR EACH ROW EXECUTE FUNCTION uji_tolak()", "",
     "Gagal menghapus: uji: ditolak"},
    {"commit",
     "CREATE CONSTRAINT TRIGGER uji AFTER DELETE ON tabel_ptk DEFERRABLE INITIALLY DEFERRED "
     "FOR EACH ROW EXECUTE FUNCTION uji_tolak()",
     "", "Gagal menghapus: uji: ditolak"},
};

class HapusGagal : public UjiGuru, public ::testing::WithParamInterface<KasusGagalGuru> {};

TEST_P(HapusGagal, SemuaAtauTidakSama) {
    fungsiTolak();
    sql(GetParam().siapkan);
    const std::string sebelum = sidik();
    auto hasil = app().HapusGuruLokal(idGuru("12"));
    EXPECT_EQ(hasil.status, "error");
    EXPECT_EQ(hasil.message, GetParam().pesan);
    EXPECT_EQ(sidik(), sebelum);
}

INSTANTIATE_TEST_SUITE_P(Guru, HapusGagal, ::testing::ValuesIn(kKasusGagalGuruHapus),
                         [](const auto& info) { return std::string(info.param.nama); });

// The teacher is activated after the check but before the deletes: another
// session has already changed its row and commits while the delete waits.
// The registrations and the complement row must stay with the teacher.
TEST_F(UjiGuru, HapusGuruYangBaruDiaktifkan) {
    const std::string id = idGuru("12");
    const std::string sebelum = sidik();
    auto cx = uji::koneksiAdmin(dbname_);
    pqxx::work lain(*cx);
    lain.exec("UPDATE tabel_ptk SET soft_delete = 0 WHERE ptk_id = '" + id + "'");

    ActionResponse hasil;
    std::thread t([&] { hasil = app().HapusGuruLokal(id); });
    // The check still sees the pending row; the delete then waits for the row.
    const bool menunggu = tungguSesi(1);
    lain.commit();
    t.join();

    EXPECT_TRUE(menunggu) << "the delete never waited for the teacher's row";
    EXPECT_EQ(hasil.status, "error");
    EXPECT_EQ(hasil.message, kBukanPending);
    EXPECT_EQ(softDelete(id), "0");
    EXPECT_EQ(jumlah("tabel_ptk_terdaftar", id), "1");
    EXPECT_EQ(jumlah("tabel_ptk_pelengkap", id), "1");
    EXPECT_NE(sidik(), sebelum);  // only soft_delete changed
    sql("UPDATE tabel_ptk SET soft_delete = 1 WHERE ptk_id = '" + id + "'");
    EXPECT_EQ(sidik(), sebelum);
}

// The teacher leaves the pending state inside the delete's own transaction
// (a trigger standing in for anything that changes it there): the teacher row
// is not deleted, so neither is anything else.
TEST_F(UjiGuru, HapusGuruYangBerubahDalamTransaksi) {
    const std::string id = idGuru("12");
    sql("CREATE FUNCTION uji_aktifkan() RETURNS trigger LANGUAGE plpgsql AS "
        "$$ BEGIN UPDATE tabel_ptk SET soft_delete = 0 WHERE ptk_id = OLD.ptk_id; RETURN OLD; END $$; "
        "CREATE TRIGGER uji BEFORE DELETE ON tabel_ptk_pelengkap FOR EACH ROW EXECUTE FUNCTION uji_aktifkan()");
    const std::string sebelum = sidik();
    auto hasil = app().HapusGuruLokal(id);
    EXPECT_EQ(hasil.status, "error");
    EXPECT_EQ(hasil.message, kBukanPending);
    EXPECT_EQ(sidik(), sebelum);
}

}  // namespace
