// The report-card database in the encodings PostgreSQL on Windows leaves
// (WIN1252, and SQL_ASCII holding Windows-1252 bytes) and Dapodik in LATIN1,
// with names and addresses in é, ü, ’ and – (tests/sql/aksara_*.sql): every
// list reads them right, a write stores the same characters and its undo
// puts them back, and text the database cannot hold is refused, naming the
// field and the character, before anything is written.
#include <string>

#include <nlohmann/json.hpp>

#include "core/operations.h"
#include "tests/db/db_fixture.h"

using namespace sorvanta;
using nlohmann::json;

namespace {

using uji::kSekolah;
using uji::kZahra;
const std::string kKelas7A = "ce000000-0000-4000-8000-20251000007a";
const std::string kKelas8A = "ce000000-0000-4000-8000-20251000008a";
const std::string kAnggotaZahra = "a2000000-0000-4000-8000-202510010001";

struct Encoding {
    const char* nama;
    const char* templat;
    bool menampungSemua;  // holds every character (SQL_ASCII keeps any bytes)
};
void PrintTo(const Encoding& e, std::ostream* os) { *os << e.nama; }

class UjiAksara : public uji::DbTest, public ::testing::WithParamInterface<Encoding> {
protected:
    std::string templat() const override { return GetParam().templat; }
    void SetUp() override {
        DbTest::SetUp();
        app().setAdminSession(true);
    }

    json panggil(const std::string& operasi, const json& args) {
        auto r = callOperation(app(), operasi, args.dump());
        EXPECT_TRUE(r.ok) << operasi << ": " << r.json;
        return r.ok ? json::parse(r.json) : json();
    }
    ActionResponse tulis(const std::string& operasi, const json& args) {
        return panggil(operasi, args).get<ActionResponse>();
    }
    json zahra() {
        const json daftar = panggil("GetMurid", json::array({"20251", kZahra}));
        return daftar.empty() ? json() : daftar[0];
    }
    json simpanan(const std::string& alamat) {
        json r = zahra();
        json req = json::object();
        for (const char* k : {"peserta_didik_id", "status_dalam_kel", "anak_ke", "sekolah_asal", "diterima_kelas",
                              "alamat_ortu", "telepon_ortu", "alamat_wali", "telepon_wali"})
            req[k] = r[k];
        req["alamat_siswa"] = alamat;
        return json::array({req});
    }
    std::int64_t entriTerakhir() {
        return panggil("GetRiwayat", json::array({json::object()}))["entri"][0]["id"].get<std::int64_t>();
    }
};

INSTANTIATE_TEST_SUITE_P(Encoding, UjiAksara,
                         ::testing::Values(Encoding{"WIN1252", "rapor_win1252_template", false},
                                           Encoding{"SQL_ASCII", "rapor_sqlascii_template", true}),
                         [](const auto& info) {
                             return std::string(info.param.nama) == "SQL_ASCII" ? std::string("SqlAscii")
                                                                                : std::string(info.param.nama);
                         });

}  // namespace

TEST_P(UjiAksara, DaftarMembacaAksara) {
    const json murid = zahra();
    EXPECT_EQ(murid["nm_siswa"], "José Müller’s");
    EXPECT_EQ(murid["alamat_siswa"], "Jl. Cikini – Blok É");
    EXPECT_EQ(murid["sekolah_asal"], "SD Santa Ursula’s");
    bool guru = false;
    for (const auto& g : panggil("GetGuruList", json::array({"20251", false})))
        guru = guru || g["nama_lengkap"] == "Drs. Renée Süßmann, M.Pd.";
    EXPECT_TRUE(guru);
    bool anggota = false;
    for (const auto& a : panggil("GetAnggotaKelas", json::array({"20251", kKelas7A})))
        anggota = anggota || a["nm_siswa"] == "José Müller’s";
    EXPECT_TRUE(anggota);
    // Bytes that are not UTF-8 are read as Windows-1252 and said once a call.
    const bool dibaca =
        isiLog().find("teks dari database bukan UTF-8; dibaca sebagai Windows-1252") != std::string::npos;
    EXPECT_EQ(dibaca, std::string(GetParam().nama) == "SQL_ASCII");
}

// A save stores the characters typed, the class move carries the name along,
// and each undo puts back what was there, characters and all.
TEST_P(UjiAksara, TulisanDanPembatalannyaMenjagaAksara) {
    ASSERT_EQ(tulis("UpdateDataMurid", simpanan("Jl. Kebon Jeruk – Gang Ü’s")).status, "success");
    EXPECT_EQ(zahra()["alamat_siswa"], "Jl. Kebon Jeruk – Gang Ü’s");
    ASSERT_EQ(tulis("BatalkanRiwayat", json::array({entriTerakhir()})).status, "success");
    EXPECT_EQ(zahra()["alamat_siswa"], "Jl. Cikini – Blok É");

    ASSERT_EQ(tulis("PindahAnggotaKelas", json::array({"20251", kKelas8A, json::array({kAnggotaZahra})})).status,
              "success");
    bool pindah = false;
    for (const auto& a : panggil("GetAnggotaKelas", json::array({"20251", kKelas8A})))
        pindah = pindah || a["nm_siswa"] == "José Müller’s";
    EXPECT_TRUE(pindah);
    ASSERT_EQ(tulis("BatalkanRiwayat", json::array({entriTerakhir()})).status, "success");
    EXPECT_EQ(zahra()["nm_kelas"], "7A");
}

// A save changes only the fields whose value changed: the others keep their
// bytes, which a SQL_ASCII database holds as a Windows program wrote them
// (0x81 and 0x9D are no Windows-1252 character at all). The undo of a
// changed field, and of the address pull, gives every byte back.
TEST_P(UjiAksara, SimpanDanBatalMenjagaSetiapByte) {
    const bool sqlAscii = std::string(GetParam().nama) == "SQL_ASCII";
    if (sqlAscii) {
        // "Jl. Caf\xE9 \x81 Blok \x9D" and "SD \x93Bakti\x94 \x81"
        sql("UPDATE tabel_siswa_pelengkap SET alamat_wali = "
            "convert_from('\\x4a6c2e20436166e9208120426c6f6b209d'::bytea, "
            "'SQL_ASCII'), sekolah_asal = convert_from('\\x534420934261637469942081'::bytea, 'SQL_ASCII') "
            "WHERE peserta_didik_id = '" +
            kZahra + "'");
    }
    // Every byte of the student's two rows, as the database holds them.
    const auto bytes = [&](const char* tanpa = "") {
        std::string out;
        for (const char* tabel : {"tabel_siswa", "tabel_siswa_pelengkap"})
            // Read in the database's encoding: a SQL_ASCII database's bytes
            // are no UTF-8.
            out += nilai(
                       "SELECT set_config('client_encoding', current_setting('server_encoding'), true); "
                       "SELECT encode(textsend((row_to_json(t)::jsonb - '" +
                       std::string(tanpa) + "')::text), 'hex') FROM " + tabel + " t WHERE peserta_didik_id = '" +
                       kZahra + "'") +
                   "\n";
        return out;
    };
    const std::string awal = bytes();
    const std::string awalTanpaTelepon = bytes("telepon_ortu");

    // Only the phone typed anew: every other field keeps its bytes.
    json req = simpanan(zahra()["alamat_siswa"]);
    req[0]["telepon_ortu"] = "0812 3456 7890";
    ASSERT_EQ(tulis("UpdateDataMurid", req).status, "success");
    EXPECT_EQ(bytes("telepon_ortu"), awalTanpaTelepon);
    ASSERT_EQ(tulis("BatalkanRiwayat", json::array({entriTerakhir()})).status, "success");
    EXPECT_EQ(bytes(), awal);

    // Fields holding such bytes changed, and the change undone.
    req = simpanan("Jl. Baru 1");
    req[0]["alamat_wali"] = "Jl. Wali Baru";
    req[0]["sekolah_asal"] = "SD Baru";
    ASSERT_EQ(tulis("UpdateDataMurid", req).status, "success");
    ASSERT_EQ(tulis("BatalkanRiwayat", json::array({entriTerakhir()})).status, "success");
    EXPECT_EQ(bytes(), awal);

    // The address pull over it (a program of its own, closed before the
    // undo), undone.
    uji::DapodikCopy dapodik;
    {
        Settings s = uji::settingsUji(dbname_, dataDir_);
        s.dapodik.dbname = dapodik.name();
        App tarik(s);
        tarik.openPool();
        tarik.setAdminSession(true);
        ASSERT_EQ(json::parse(callOperation(tarik, "JalankanTarikAlamat", "[]").json).get<ActionResponse>().status,
                  "success");
    }
    ASSERT_NE(bytes(), awal);
    const ActionResponse batal = tulis("BatalkanRiwayat", json::array({entriTerakhir()}));
    ASSERT_EQ(batal.status, "success") << batal.message;
    EXPECT_EQ(bytes(), awal);
}

// Text the database's encoding cannot hold (an emoji, Arabic script) is
// refused, the field and the character named, and nothing is written; a
// SQL_ASCII database takes it as UTF-8.
TEST_P(UjiAksara, KarakterDiLuarEncodingDitolak) {
    const bool tampung = GetParam().menampungSemua;
    const ActionResponse simpan = tulis("UpdateDataMurid", simpanan("Jl. Ceria \xF0\x9F\x98\x80"));
    if (tampung) {
        EXPECT_EQ(simpan.status, "success") << simpan.message;
    } else {
        EXPECT_EQ(simpan.status, "error");
        EXPECT_EQ(simpan.message,
                  "Alamat Siswa berisi karakter yang tidak dapat disimpan oleh database ini: \"\xF0\x9F\x98\x80\" "
                  "(U+1F600; database WIN1252).");
        EXPECT_EQ(zahra()["alamat_siswa"], "Jl. Cikini – Blok É");
    }

    const ActionResponse guru =
        tulis("SimpanGuruLokal",
              json::array({"\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF Rahman", "", "L", "Garut", "1990-01-01", "20251"}));
    EXPECT_EQ(guru.status == "success", tampung) << guru.message;
    if (!tampung) {
        EXPECT_EQ(guru.message.rfind("Nama berisi karakter yang tidak dapat disimpan", 0), 0u) << guru.message;
    }

    const json lembar = {
        {"sekolah_id", kSekolah},
        {"semester_id", "20251"},
        {"baris", json::array({{{"peserta_didik_id", kZahra},
                                {"rombongan_belajar_id", kKelas7A},
                                {"lembar", "7A"},
                                {"baris", 3},
                                {"nilai", {{"alamat_wali", {{"teks", "Jl. Wali \xF0\x9F\x98\x80"}}}}}}})}};
    const auto pratinjau =
        panggil("PratinjauLembarIsian", json::array({"20251", kSekolah, lembar})).get<IsianPratinjau>();
    ASSERT_EQ(pratinjau.baris.size(), 1u) << pratinjau.message;
    EXPECT_EQ(pratinjau.baris[0].status, tampung ? "ubah" : "tolak");
    if (!tampung) {
        EXPECT_EQ(pratinjau.baris[0].alasan,
                  "Alamat Wali berisi karakter yang tidak dapat disimpan oleh database ini: \"\xF0\x9F\x98\x80\" "
                  "(U+1F600; database WIN1252).");
    }
}

// The address pull from a LATIN1 Dapodik writes é and ü as they are; a
// street the report-card database cannot hold (from a UTF-8 Dapodik) is
// refused before it is sent, counted with its reason.
TEST_P(UjiAksara, TarikAlamatLintasEncoding) {
    uji::DapodikCopy latin1("dapodik_latin1_template");
    Settings s = uji::settingsUji(dbname_, dataDir_);
    s.dapodik.dbname = latin1.name();
    App tarik(s);
    tarik.openPool();
    tarik.setAdminSession(true);
    auto hasil = json::parse(callOperation(tarik, "JalankanTarikAlamat", "[]").json).get<ActionResponse>();
    EXPECT_EQ(hasil.status, "success") << hasil.message;
    EXPECT_EQ(zahra()["alamat_siswa"],
              "Jl. Mélati Süd No. 4, RT/RW 007/003, Desa/Kel. Karangsari, Kec. Karangsarié, Kab. Karangsari");

    uji::DapodikCopy utf8;
    utf8.sql("UPDATE peserta_didik SET alamat_jalan = 'Jl. Ceria 😀' WHERE peserta_didik_id = '" + kZahra + "'");
    s.dapodik.dbname = utf8.name();
    App lagi(s);
    lagi.openPool();
    lagi.setAdminSession(true);
    hasil = json::parse(callOperation(lagi, "JalankanTarikAlamat", "[]").json).get<ActionResponse>();
    if (GetParam().menampungSemua) {
        EXPECT_EQ(hasil.status, "success") << hasil.message;
    } else {
        EXPECT_EQ(hasil.status, "warning");
        EXPECT_NE(hasil.message.find("1 alamat gagal ditulis: ditolak database (Alamat Siswa berisi karakter yang "
                                     "tidak dapat disimpan oleh database ini: \"\xF0\x9F\x98\x80\""),
                  std::string::npos)
            << hasil.message;
        EXPECT_EQ(zahra()["alamat_siswa"],
                  "Jl. Mélati Süd No. 4, RT/RW 007/003, Desa/Kel. Karangsari, Kec. Karangsarié, Kab. Karangsari");
    }
}
