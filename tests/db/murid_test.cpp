#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/operations.h"
#include "tests/db/db_fixture.h"

using namespace sorvanta;

namespace {

using uji::idSiswa;

class UjiMurid : public uji::DbTest {
protected:
    // Complement rows of one student as "status|anak_ke|sekolah|diterima|alamat ortu|telp ortu|alamat wali|telp
    // wali", NULL written as "<null>".
    std::vector<std::string> pelengkap(const std::string& id) {
        std::vector<std::string> hasil;
        for (const auto& r : sql("SELECT concat_ws('|', COALESCE(status_dalam_kel, '<null>'), "
                                 "COALESCE(anak_ke::text, '<null>'), COALESCE(sekolah_asal, '<null>'), "
                                 "COALESCE(diterima_kelas, '<null>'), COALESCE(alamat_ortu, '<null>'), "
                                 "COALESCE(telepon_ortu, '<null>'), COALESCE(alamat_wali, '<null>'), "
                                 "COALESCE(telepon_wali, '<null>')) FROM tabel_siswa_pelengkap "
                                 "WHERE peserta_didik_id = '" +
                                 id + "' ORDER BY pelengkap_siswa_id"))
            hasil.push_back(r[0].c_str());
        return hasil;
    }
    std::string alamat(const std::string& id) {
        return nilai("SELECT COALESCE(alamat_siswa, '<null>') FROM tabel_siswa WHERE peserta_didik_id = '" + id + "'");
    }
    std::string jumlahPelengkap() { return nilai("SELECT COUNT(*) FROM tabel_siswa_pelengkap"); }
    // A fingerprint of both written tables, to prove a failed save changed nothing.
    std::string sidikData() {
        return nilai(
            "SELECT md5(string_agg(t, ',' ORDER BY t)) FROM (SELECT p::text AS t FROM "
            "tabel_siswa_pelengkap p UNION ALL SELECT s::text FROM tabel_siswa s) x");
    }
};

MuridUpdateRequest permintaan(const std::string& id) {
    MuridUpdateRequest r;
    r.peserta_didik_id = id;
    r.alamat_siswa = "Jl. Baru No. 1";
    r.status_dalam_kel = "Anak Kandung";
    r.anak_ke = "2";
    r.sekolah_asal = "SD Negeri 1 Karangsari";
    r.diterima_kelas = "VII";
    r.alamat_ortu = "Jl. Ortu No. 2";
    r.telepon_ortu = "081200000001";
    r.alamat_wali = "Jl. Wali No. 3";
    r.telepon_wali = "081200000002";
    return r;
}

// ---- GetMuridList ----------------------------------------------------------

// The fixture order in byte order: "Rafi" between "Dimas" and "Zahra",
// "ahmad" and "indah" after the upper-case names of their class.
TEST_F(UjiMurid, DaftarFixtureDalamUrutanByte) {
    const std::vector<std::string> harapan = {"03", "04", "05", "28", "01", "02",   // 7A
                                              "06", "07", "08", "09", "10",         // 7B
                                              "11", "12", "13", "14", "15",         // 8A
                                              "16", "17", "18", "19", "20",         // 8B
                                              "26", "21", "22", "23", "24", "25"};  // 9A
    auto daftar = app().GetMuridList("20251");
    std::vector<std::string> ids;
    for (const auto& m : daftar) ids.push_back(m.peserta_didik_id.substr(idSiswa("").size()));
    EXPECT_EQ(ids, harapan);
}

TEST_F(UjiMurid, IsiBarisDaftar) {
    auto daftar = app().GetMuridList("20251");
    auto cari = [&](const std::string& nn) -> const MuridItem* {
        for (const auto& m : daftar)
            if (m.peserta_didik_id == idSiswa(nn)) return &m;
        return nullptr;
    };
    // 09 sits in 7B and 8A: listed once, with the lower grade's class.
    const MuridItem* m09 = cari("09");
    ASSERT_TRUE(m09);
    EXPECT_EQ(m09->nm_kelas, "7B");
    EXPECT_EQ(m09->rombongan_belajar_id, "ce000000-0000-4000-8000-20251000007b");
    EXPECT_EQ(m09->tingkat, 7);
    EXPECT_EQ(m09->diterima_kelas, "VIII");
    // 27 is only in Pramuka (kind 51): not listed. 26 (9A and Pramuka) once.
    EXPECT_FALSE(cari("27"));
    EXPECT_EQ(std::count_if(daftar.begin(), daftar.end(), [](const MuridItem& m) { return m.nm_kelas == "9A"; }), 6);
    // NULL nis, nisn and sex; no complement row.
    const MuridItem* m28 = cari("28");
    ASSERT_TRUE(m28);
    EXPECT_EQ(m28->nis, "-");
    EXPECT_EQ(m28->nisn, "-");
    EXPECT_EQ(m28->jenis_kelamin, "");
    EXPECT_EQ(m28->alamat_siswa, "");
    const MuridItem* m05 = cari("05");
    ASSERT_TRUE(m05);
    EXPECT_EQ(m05->status_dalam_kel + m05->anak_ke + m05->sekolah_asal + m05->diterima_kelas + m05->alamat_ortu +
                  m05->telepon_ortu + m05->alamat_wali + m05->telepon_wali,
              "");
    // A full row.
    const MuridItem* m04 = cari("04");
    ASSERT_TRUE(m04);
    EXPECT_EQ(m04->nm_siswa, "Citra Dewi Anggraini");
    EXPECT_EQ(m04->nis, "25004");
    EXPECT_EQ(m04->nisn, "0128450104");
    EXPECT_EQ(m04->jenis_kelamin, "P");
    EXPECT_EQ(m04->alamat_siswa, "   ");
    EXPECT_EQ(m04->status_dalam_kel, "Anak Angkat");
    EXPECT_EQ(m04->anak_ke, "1");
    EXPECT_EQ(m04->sekolah_asal, "SD Negeri 1 Karangsari");
    EXPECT_EQ(m04->alamat_ortu, "Jl. Mawar No. 9, Karangsari");
    EXPECT_EQ(m04->telepon_ortu, "081234500004");
    EXPECT_EQ(m04->alamat_wali, "Jl. Mawar No. 9, Karangsari");
    EXPECT_EQ(m04->telepon_wali, "081234500044");
}

// A row whose grade level cannot be read as an integer is left out, silently.
TEST_F(UjiMurid, BarisTakTerbacaDilewati) {
    sql("ALTER TABLE tabel_kelas ALTER COLUMN tingkat_pendidikan_id TYPE numeric");
    sql("UPDATE tabel_kelas SET tingkat_pendidikan_id = 7.5 "
        "WHERE rombongan_belajar_id = 'ce000000-0000-4000-8000-20251000007b'");
    auto daftar = app().GetMuridList("20251");
    // 7B's five students are gone, 09 included (7B still wins its DISTINCT ON).
    EXPECT_EQ(daftar.size(), 22u);
    for (const auto& m : daftar) EXPECT_NE(m.nm_kelas, "7B");
    EXPECT_EQ(isiLog().find("[ERROR]"), std::string::npos);
}

TEST_F(UjiMurid, SemesterKosongMemakaiSemesterAktif) {
    EXPECT_EQ(app().GetMuridList("").size(), 27u);
    sql("UPDATE semester SET periode_aktif = '0'");
    EXPECT_TRUE(app().GetMuridList("").empty());
}

// ---- GetMurid -----------------------------------------------------------------

// Every student's own row is exactly its row of the list: the same class for
// a student of two classes (09), the same empty fields without a complement
// row (05, 28).
TEST_F(UjiMurid, SatuMuridSamaDenganBarisDaftar) {
    const auto daftar = app().GetMuridList("20251");
    ASSERT_EQ(daftar.size(), 27u);
    for (const auto& m : daftar) {
        const auto satu = app().GetMurid("20251", m.peserta_didik_id);
        ASSERT_EQ(satu.size(), 1u) << m.nm_siswa;
        EXPECT_EQ(nlohmann::json(satu[0]), nlohmann::json(m)) << m.nm_siswa;
    }
    EXPECT_EQ(app().GetMurid("", idSiswa("09")).at(0).nm_kelas, "7B") << "empty semester: the active one";
}

TEST_F(UjiMurid, SatuMuridTakTerdaftarKosong) {
    struct Kasus {
        const char* nama;
        std::string semester;
        std::string id;
        bool adaLog;
    };
    const Kasus kasus[] = {
        {"only in a class of another kind", "20251", idSiswa("27"), false},
        {"no student of that id", "20251", idSiswa("99"), false},
        {"another semester", "20241", idSiswa("01"), false},
        {"not a uuid", "20251", "bukan-uuid", true},
    };
    for (const auto& k : kasus) {
        const std::string sebelum = isiLog();
        EXPECT_TRUE(app().GetMurid(k.semester, k.id).empty()) << k.nama;
        const std::string baru = isiLog().substr(sebelum.size());
        EXPECT_EQ(baru.find("[ERROR] GetMurid error: ") != std::string::npos, k.adaLog) << k.nama << ": " << baru;
    }
}

// ---- UpdateDataMurid -------------------------------------------------------

TEST_F(UjiMurid, SimpanPertamaMembuatKeduaMengubah) {
    const std::string id = idSiswa("05");
    ASSERT_TRUE(pelengkap(id).empty());

    MuridUpdateRequest r = permintaan("  " + id + "\t");
    r.alamat_siswa = "  Kp. Babakan Baru  ";
    r.status_dalam_kel = " Anak Kandung ";
    r.anak_ke = " 12 ";
    r.sekolah_asal = "  SD Negeri 2  ";
    r.alamat_wali = "";
    r.telepon_wali = "   ";
    auto hasil = app().UpdateDataMurid(r);
    EXPECT_EQ(hasil.status, "success");
    EXPECT_EQ(hasil.message, "Data murid berhasil diperbarui.");
    EXPECT_EQ(alamat(id), "Kp. Babakan Baru");
    EXPECT_EQ(pelengkap(id),
              std::vector<std::string>{"Anak Kandung|12|SD Negeri 2|VII|Jl. Ortu No. 2|081200000001|<null>|<null>"});
    const std::string kunci =
        nilai("SELECT pelengkap_siswa_id FROM tabel_siswa_pelengkap WHERE peserta_didik_id = '" + id + "'");
    EXPECT_NE(isiLog().find("[INFO] Data murid " + id + " berhasil diperbarui"), std::string::npos);

    // Every field is written again: empty ones are cleared, the row is kept.
    MuridUpdateRequest kedua;
    kedua.peserta_didik_id = id;
    kedua.alamat_siswa = "    ";
    kedua.diterima_kelas = "VIII";
    hasil = app().UpdateDataMurid(kedua);
    EXPECT_EQ(hasil.status, "success");
    EXPECT_EQ(alamat(id), "<null>");
    EXPECT_EQ(pelengkap(id), std::vector<std::string>{"<null>|<null>|<null>|VIII|<null>|<null>|<null>|<null>"});
    EXPECT_EQ(nilai("SELECT pelengkap_siswa_id FROM tabel_siswa_pelengkap WHERE peserta_didik_id = '" + id + "'"),
              kunci);
}

// A save answers with the student's row as the list of the request's
// semester shows it after the save; nothing when the student is not listed
// there, or when the save failed.
TEST_F(UjiMurid, SimpanMenjawabBarisnya) {
    const std::string id = idSiswa("09");
    MuridUpdateRequest r = permintaan(id);
    r.alamat_siswa = "Jl. Jawaban 1";
    r.semester_id = "20251";
    const JawabanSimpanMurid hasil = app().UpdateDataMurid(r);
    ASSERT_EQ(hasil.status, "success");
    ASSERT_EQ(hasil.murid.size(), 1u);
    EXPECT_EQ(hasil.murid[0].alamat_siswa, "Jl. Jawaban 1");
    EXPECT_EQ(nlohmann::json(hasil.murid[0]), nlohmann::json(app().GetMurid("20251", id).at(0)));
    EXPECT_EQ(nlohmann::json(hasil).at("murid").size(), 1u);

    r.semester_id = "20241";
    EXPECT_EQ(app().UpdateDataMurid(r).status, "success");
    EXPECT_TRUE(app().UpdateDataMurid(r).murid.empty()) << "not listed in that semester";

    r.semester_id = "20251";
    r.anak_ke = "bukan angka";
    const JawabanSimpanMurid gagal = app().UpdateDataMurid(r);
    EXPECT_EQ(gagal.status, "error");
    EXPECT_TRUE(gagal.murid.empty());
}

// How the typed child order lands in anak_ke (an existing row is updated).
struct KasusAnakKeDb {
    const char* nama;
    const char* teks;
    const char* tersimpan;
};
// Test names in ctest show the case, not the bytes of the record.
void PrintTo(const KasusAnakKeDb& k, std::ostream* os) { *os << k.nama; }

const KasusAnakKeDb kKasusAnakKeDb[] = {
    {"spasi_di_sekeliling", " 12 ", "12"},
    {"kosong_jadi_null", "", "<null>"},
    {"spasi_saja_jadi_null", "   ", "<null>"},
    {"nol_di_depan", "007", "7"},
    {"minus_nol", "-0", "0"},
    {"plus_batas_atas", "+999", "999"},
};

class AnakKeTersimpan : public UjiMurid, public ::testing::WithParamInterface<KasusAnakKeDb> {};

TEST_P(AnakKeTersimpan, Tersimpan) {
    MuridUpdateRequest r = permintaan(idSiswa("01"));
    r.anak_ke = GetParam().teks;
    EXPECT_EQ(app().UpdateDataMurid(r).status, "success");
    EXPECT_EQ(nilai("SELECT COALESCE(anak_ke::text, '<null>') FROM tabel_siswa_pelengkap "
                    "WHERE peserta_didik_id = '" +
                    idSiswa("01") + "'"),
              GetParam().tersimpan);
}

INSTANTIATE_TEST_SUITE_P(Murid, AnakKeTersimpan, ::testing::ValuesIn(kKasusAnakKeDb),
                         [](const auto& info) { return std::string(info.param.nama); });

// Refusals before any database work: the id "abc" would fail in the
// database, so the child-order message proves the check came first.
struct KasusTolak {
    const char* nama;
    const char* id;
    const char* anakKe;
    const char* pesan;
};
void PrintTo(const KasusTolak& k, std::ostream* os) { *os << k.nama; }

const KasusTolak kKasusTolak[] = {
    {"id_kosong", "", "1", "ID murid tidak valid."},
    {"id_spasi_saja", " \t ", "1", "ID murid tidak valid."},
    {"id_kosong_sebelum_anak_ke", "", "abc", "ID murid tidak valid."},
    {"seribu", "abc", "1000", "Kolom 'Anak ke' harus berupa angka 0-999."},
    {"negatif", "abc", "-1", "Kolom 'Anak ke' harus berupa angka 0-999."},
    {"pecahan", "abc", "1.5", "Kolom 'Anak ke' harus berupa angka 0-999."},
    {"huruf", "abc", "abc", "Kolom 'Anak ke' harus berupa angka 0-999."},
    {"lewat_64_bit", "abc", "99999999999999999999", "Kolom 'Anak ke' harus berupa angka 0-999."},
};

class MuridTolak : public UjiMurid, public ::testing::WithParamInterface<KasusTolak> {};

TEST_P(MuridTolak, DitolakTanpaMenyentuhData) {
    const std::string sebelum = sidikData();
    MuridUpdateRequest r = permintaan(GetParam().id);
    r.anak_ke = GetParam().anakKe;
    auto hasil = app().UpdateDataMurid(r);
    EXPECT_EQ(hasil.status, "error");
    EXPECT_EQ(hasil.message, GetParam().pesan);
    EXPECT_EQ(sidikData(), sebelum);
}

INSTANTIATE_TEST_SUITE_P(Murid, MuridTolak, ::testing::ValuesIn(kKasusTolak),
                         [](const auto& info) { return std::string(info.param.nama); });

// One set of limits for a field, whether the dialog saves it or a fill-in
// sheet imports it: each case goes through both, which must agree on the
// value stored or on the refusal. A choice outside its list is refused
// unless the student already has it (another program wrote it): that one is
// kept, never newly written.
std::string ulang(const std::string& teks, int kali) {
    std::string out;
    for (int i = 0; i < kali; ++i) out += teks;
    return out;
}

struct KasusBatas {
    const char* nama;
    const char* kolom;
    std::string teks;
    const char* tersimpanLain;  // a value outside the list the student has before, or ""
    std::string harapan;        // the value stored, or the refusal
    bool ditolak = false;
};
void PrintTo(const KasusBatas& k, std::ostream* os) { *os << k.nama; }

const KasusBatas kKasusBatas[] = {
    {"alamat_seribu_karakter", "alamat_siswa", std::string(1000, 'a'), "", std::string(1000, 'a')},
    {"alamat_ortu_lewat_seribu", "alamat_ortu", std::string(1001, 'a'), "",
     "Kolom 'Alamat Orang Tua' terlalu panjang (1001 karakter, paling banyak 1000).", true},
    {"alamat_seribu_huruf_berbait_dua", "alamat_wali", ulang("\xC3\xA9", 1000), "", ulang("\xC3\xA9", 1000)},
    {"status_huruf_kecil_dieja_daftar", "status_dalam_kel", "anak angkat", "", "Anak Angkat"},
    {"diterima_berspasi_dieja_daftar", "diterima_kelas", " viii ", "", "VIII"},
    {"status_di_luar_daftar", "status_dalam_kel", "Anak Tetangga", "",
     "Kolom 'Status dalam Keluarga' harus salah satu dari: Anak Kandung, Anak Angkat, Anak Tiri (tertulis \"Anak "
     "Tetangga\").",
     true},
    {"diterima_di_luar_daftar", "diterima_kelas", "XII", "",
     "Kolom 'Diterima di Kelas' harus salah satu dari: VII, VIII, IX (tertulis \"XII\").", true},
    {"nilai_lain_yang_sudah_ada_tetap", "status_dalam_kel", "Anak Asuh", "Anak Asuh", "Anak Asuh"},
    {"nilai_lain_baru_tetap_ditolak", "diterima_kelas", "XII", "X",
     "Kolom 'Diterima di Kelas' harus salah satu dari: VII, VIII, IX (tertulis \"XII\").", true},
};

class BatasKolom : public UjiMurid, public ::testing::WithParamInterface<KasusBatas> {
protected:
    void SetUp() override {
        UjiMurid::SetUp();
        app().setAdminSession(true);
    }
};

TEST_P(BatasKolom, SamaSaatDisimpanDanDiimpor) {
    const KasusBatas& k = GetParam();
    const std::string id = idSiswa("01");
    if (*k.tersimpanLain)
        sql(std::string("UPDATE tabel_siswa_pelengkap SET ") + k.kolom + " = '" + k.tersimpanLain +
            "' WHERE peserta_didik_id = '" + id + "'");
    const std::string tabel = std::string(k.kolom) == "alamat_siswa" ? "tabel_siswa" : "tabel_siswa_pelengkap";
    const std::string baca = std::string("SELECT COALESCE(") + k.kolom + ", '<null>') FROM " + tabel +
                             " WHERE peserta_didik_id = '" + id + "'";
    const std::string sebelum = sidikData();

    // The import's preview of one row of 7A holding the value.
    const nlohmann::json lembar = {
        {"sekolah_id", "5e000000-0000-4000-8000-000000000001"},
        {"semester_id", "20251"},
        {"baris",
         nlohmann::json::array({{{"peserta_didik_id", id},
                                 {"rombongan_belajar_id", "ce000000-0000-4000-8000-2025100000" + std::string("7a")},
                                 {"lembar", "7A"},
                                 {"baris", 3},
                                 {"nilai", {{k.kolom, {{"teks", k.teks}}}}}}})}};
    auto r = callOperation(app(), "PratinjauLembarIsian",
                           nlohmann::json::array({"20251", lembar["sekolah_id"], lembar}).dump());
    ASSERT_TRUE(r.ok) << r.json;
    const auto pratinjau = nlohmann::json::parse(r.json).get<IsianPratinjau>();
    ASSERT_EQ(pratinjau.baris.size(), 1u) << pratinjau.message;
    const IsianPratinjauBaris& b = pratinjau.baris[0];

    nlohmann::json simpan = permintaan(id);
    simpan[k.kolom] = k.teks;
    const ActionResponse hasil = app().UpdateDataMurid(simpan.get<MuridUpdateRequest>());
    if (k.ditolak) {
        EXPECT_EQ(b.status, "tolak");
        EXPECT_EQ(b.alasan, k.harapan);
        EXPECT_EQ(hasil.status, "error");
        EXPECT_EQ(hasil.message, k.harapan);
        EXPECT_EQ(sidikData(), sebelum);
        return;
    }
    if (k.harapan == (*k.tersimpanLain ? k.tersimpanLain : "")) {
        EXPECT_EQ(b.status, "tetap");
    } else {
        ASSERT_EQ(b.status, "ubah") << b.alasan;
        ASSERT_EQ(b.perubahan.size(), 1u);
        EXPECT_EQ(b.perubahan[0].baru, k.harapan);
    }
    EXPECT_EQ(hasil.status, "success") << hasil.message;
    EXPECT_EQ(nilai(baca), k.harapan);
}

INSTANTIATE_TEST_SUITE_P(Murid, BatasKolom, ::testing::ValuesIn(kKasusBatas),
                         [](const auto& info) { return std::string(info.param.nama); });

// Failures inside the transaction: each leaves both tables as they were and
// writes no log line.
struct KasusGagalMurid {
    const char* nama;
    const char* siapkan;  // SQL that breaks one step
    const char* id;
    const char* teleponOrtu;
    const char* pesan;
};
void PrintTo(const KasusGagalMurid& k, std::ostream* os) { *os << k.nama; }

const KasusGagalMurid kKasusGagalMurid[] = {
    {"id_bukan_uuid", "", "abc", "0812", "Gagal membaca data murid: invalid input syntax for type uuid: \"abc\""},
    {"periksa_pelengkap", "ALTER TABLE tabel_siswa_pelengkap RENAME TO tabel_siswa_pelengkap_hilang",
     "a1000000-0000-4000-8000-000000000001", "0812",
     "Gagal membaca data murid: relation \"tabel_siswa_pelengkap\" does not exist"},
    {"sisip_pelengkap", "", "a1000000-0000-4000-8000-000000000005", "081234567890123456789",
     "Gagal menyimpan data pelengkap murid: value too long for type character varying(20)"},
    {"ubah_pelengkap", "", "a1000000-0000-4000-8000-000000000001", "081234567890123456789",
     "Gagal menyimpan data pelengkap murid: value too long for type character varying(20)"},
    // An id of no student would leave an orphan complement row behind.
    {"murid_tidak_ada", "", "a1000000-0000-4000-8000-000000000077", "0812", "Data murid tidak ditemukan."},
    // A deferred check fires only at COMMIT.
    {"commit",
     "CREATE FUNCTION uji_tolak() RETURNS trigger LANGUAGE plpgsql AS "
     "$$ BEGIN RAISE EXCEPTION 'uji: commit ditolak'; END $$; "
     "CREATE CONSTRAINT TRIGGER uji_tolak AFTER UPDATE ON tabel_siswa DEFERRABLE INITIALLY DEFERRED "
     "FOR EACH ROW EXECUTE FUNCTION uji_tolak()",
     "a1000000-0000-4000-8000-000000000005", "0812", "Gagal menyimpan perubahan: uji: commit ditolak"},
};

class MuridGagal : public UjiMurid, public ::testing::WithParamInterface<KasusGagalMurid> {};

TEST_P(MuridGagal, TidakAdaYangBerubah) {
    const auto& k = GetParam();
    if (*k.siapkan) sql(k.siapkan);
    const bool tabelAda = std::string(k.nama) != "periksa_pelengkap";
    const std::string sebelum = tabelAda ? sidikData() : alamat(k.id);
    MuridUpdateRequest r = permintaan(k.id);
    r.telepon_ortu = k.teleponOrtu;
    auto hasil = app().UpdateDataMurid(r);
    EXPECT_EQ(hasil.status, "error");
    EXPECT_EQ(hasil.message, k.pesan);
    EXPECT_EQ(tabelAda ? sidikData() : alamat(k.id), sebelum);
    EXPECT_EQ(isiLog().find("berhasil diperbarui"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Murid, MuridGagal, ::testing::ValuesIn(kKasusGagalMurid),
                         [](const auto& info) { return std::string(info.param.nama); });

// ---- two saves of one student at the same moment ---------------------------

// The first save's INSERT sleeps inside its transaction; the second save is
// started while it sleeps. Without serialisation the second one would also
// count no complement row and insert a second one.
class MuridSimpanBersamaan : public UjiMurid, public ::testing::WithParamInterface<const char*> {};

TEST_P(MuridSimpanBersamaan, TepatSatuBarisPelengkap) {
    const std::string id = GetParam();
    tidurSaatMenambah("tabel_siswa_pelengkap");

    MuridUpdateRequest pertama = permintaan(id);
    pertama.telepon_ortu = "111";
    MuridUpdateRequest kedua = permintaan(id);
    kedua.telepon_ortu = "222";
    ActionResponse hasil1, hasil2;

    std::thread t1([&] { hasil1 = app().UpdateDataMurid(pertama); });
    ASSERT_TRUE(tungguSesi(1)) << "the first save never reached its INSERT";
    std::thread t2([&] { hasil2 = app().UpdateDataMurid(kedua); });
    // Both are in flight together: the first sleeping, the second waiting.
    bool bertumpuk = tungguSesi(2);
    t1.join();
    t2.join();

    EXPECT_TRUE(bertumpuk) << "the two saves did not overlap";
    EXPECT_EQ(hasil1.status, "success") << hasil1.message;
    EXPECT_EQ(hasil2.status, "success") << hasil2.message;
    auto baris = pelengkap(id);
    ASSERT_EQ(baris.size(), 1u);
    // The second save waited and then updated the first one's row.
    EXPECT_NE(baris[0].find("|222|"), std::string::npos) << baris[0];
}

INSTANTIATE_TEST_SUITE_P(Murid, MuridSimpanBersamaan,
                         ::testing::Values("a1000000-0000-4000-8000-000000000005"),  // a student without one
                         [](const auto&) { return std::string("siswa_tanpa_pelengkap"); });

// A connection killed while the save waits on a lock: the answer names the
// server's reason, never the client library's own wording.
TEST_F(UjiMurid, KoneksiDiputusSaatMenungguKunci) {
    const std::string id = idSiswa("01");
    auto penahan = uji::koneksiAdmin(dbname_);
    pqxx::work kunci(*penahan);
    kunci.exec("SELECT 1 FROM tabel_siswa WHERE peserta_didik_id = '" + id + "' FOR UPDATE");

    const std::string sebelum = sidikData();
    ActionResponse hasil;
    std::thread simpan([&] { hasil = app().UpdateDataMurid(permintaan(id)); });
    const std::string menunggu =
        "SELECT pid FROM pg_stat_activity WHERE datname = '" + dbname_ + "' AND wait_event_type = 'Lock' LIMIT 1";
    std::string pid;
    for (int i = 0; i < 500 && pid.empty(); ++i) {
        pid = nilai(menunggu);
        if (pid.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(pid.empty()) << "the save never waited on the lock";
    sql("SELECT pg_terminate_backend(" + pid + ")");
    simpan.join();
    kunci.abort();

    EXPECT_EQ(hasil.status, "error");
    EXPECT_EQ(hasil.message.rfind("Gagal memperbarui alamat siswa: ", 0), 0u) << hasil.message;
    // libpqxx loses the server's "terminating connection" here and throws
    // its own "Could not obtain client encoding: not connected.".
    const std::string alasan = hasil.message.substr(std::string("Gagal memperbarui alamat siswa: ").size());
    EXPECT_TRUE(alasan == "koneksi ke database terputus" || alasan.find("terminating connection") == 0 ||
                alasan.find("server closed the connection") == 0)
        << hasil.message;
    EXPECT_EQ(sidikData(), sebelum);
    // The pool recovers: the next save goes through on a fresh connection.
    EXPECT_EQ(app().UpdateDataMurid(permintaan(id)).status, "success");
}

}  // namespace
