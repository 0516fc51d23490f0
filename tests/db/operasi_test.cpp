// What every list and every write answers when the database is not there,
// will not start a transaction or refuses a statement: one table over the
// operations, called through the operation table as the page calls them.
// Every operation of that table is in one of the tables here or named, with
// the reason, among those the shared behaviour does not fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "core/journal/tables.h"
#include "core/operations.h"
#include "tests/db/db_fixture.h"

using namespace sorvanta;
using nlohmann::json;

namespace {

const std::string kSiswa = "a1000000-0000-4000-8000-000000000001";
const std::string kGuruLokal = "b1000000-0000-4000-8000-000000000012";
const std::string kGuru = "b1000000-0000-4000-8000-000000000001";
const std::string kKelas7a = "ce000000-0000-4000-8000-20251000007a";
const std::string kKelas8b = "ce000000-0000-4000-8000-20251000008b";
const std::string kAnggota = "a2000000-0000-4000-8000-202510010001";
const std::string kPembelajaran = "b4000000-0000-4000-8000-202517a00010";

struct Panggilan {
    const char* operasi;
    json argumen;
};

struct Tulis {
    Panggilan panggilan;
    // How the "error" begins when the server does not answer: the phrase of
    // the step that could not start, followed by the client's text (a write
    // whose first read finds nothing says what it did not find).
    const char* tanpaServer;
    // The "error" without a pool.
    const char* tanpaPool = "Database tidak terhubung.";
};

// Every write the page can call on the database.
const Tulis kTulis[] = {
    {{"UpdateDataMurid", json::array({{{"peserta_didik_id", kSiswa}, {"alamat_siswa", "Jl. Baru"}}})},
     "Gagal memulai transaksi: connection to server"},
    {{"PerbaikiPelengkap", json::array({"20251"})}, "Gagal memulai transaksi: connection to server"},
    {{"IsiAlamatOrtu", json::array({"20251", true})}, "Gagal memulai transaksi: connection to server"},
    {{"SimpanGuruLokal", json::array({"Budi", "", "L", "Garut", "1990-01-01", "20251"})},
     "Gagal memulai transaksi: connection to server"},
    {{"ToggleStatusGuru", json::array({kGuruLokal, 0})}, "Gagal mengubah status: connection to server"},
    {{"KelolaSemuaLokal", json::array()}, "connection to server"},
    {{"HapusGuruLokal", json::array({kGuruLokal})}, "Data tidak ditemukan atau guru belum berstatus Pending."},
    {{"UpdateWaliKelas", json::array({kKelas8b, kGuru})}, "Gagal memeriksa data: connection to server"},
    {{"PindahAnggotaKelas", json::array({"20251", kKelas8b, json::array({kAnggota})})},
     "Gagal memulai transaksi: connection to server"},
    {{"SelaraskanRapor", json::array({"20251", json::array({kSiswa})})},
     "Tidak ada keanggotaan kelas reguler untuk murid yang dipilih."},
    {{"UpdateGuruMapel", json::array({kPembelajaran, kGuru, "20251"})},
     "Gagal mendaftarkan guru: connection to server"},
    {{"TerapkanLembarIsian",
      json::array({"20251",
                   "x",
                   {{"sekolah_id", "x"}, {"semester_id", "20251"}, {"baris", json::array()}},
                   json::array({{{"peserta_didik_id", kSiswa}, {"kolom", "alamat_siswa"}, {"pakai_lembar", true}}})})},
     "Gagal memulai transaksi: connection to server"},
    {{"JalankanTarikAlamat", json::array()},
     "Gagal menyiapkan statement update Wirantu: connection to server",
     "Koneksi database Wirantu belum siap."},
};

// Operations the tables above do not fit, and why.
const std::map<std::string, std::string> kLainnya = {
    {"GetAppInfo", "the program's own answer, no database"},
    {"Log", "writes the activity log only"},
    {"LogFrontend", "writes the activity log only"},
    {"GetKolomMurid", "the program's own list, no database"},
    {"GetSemesterAktif", "one text, not a list: lookup_test"},
    {"DoLogin", "its refusals are the login's own messages: login_test"},
    {"Logout", "ends the session, no database"},
    {"GetDashboardStats", "one figure per statement, each failing alone: dashboard_test"},
    {"PratinjauLembarIsian", "a preview answers its refusal as a preview: lembar_isian_test"},
    {"GetKesiapanRapor", "a check per statement, each failing alone: kesiapan_test"},
    {"CekKoneksiDapodik", "the Dapodik database's own connection: dapodik_test"},
    {"GetRiwayat", "reads the journal file: riwayat_test"},
    {"GetRiwayatDetail", "reads the journal file: riwayat_test"},
    {"GetKatalogRiwayat", "the program's own lists, no database"},
    {"BatalkanRiwayat", "needs a journal entry to undo: riwayat_test"},
    {"GetPengaturanKoneksi", "the settings, no database"},
    {"UjiKoneksi", "connects with the values it is given: koneksi_test"},
    {"SimpanPengaturanKoneksi", "the settings file: koneksi_test"},
    {"GetDaftarCadangan", "the backup folder: cadangan_test"},
    {"CadangkanSekarang", "runs pg_dump: cadangan_test"},
    {"BatalkanCadangan", "stops a running backup: cadangan_test"},
    {"PeriksaCadangan", "runs pg_restore --list: cadangan_test"},
    {"HapusCadangan", "the backup folder: cadangan_test"},
    {"BukaFolderCadangan", "the window's file manager: cadangan_test"},
    {"PulihkanCadangan", "runs pg_restore: cadangan_test"},
    {"GetPengaturanCetak", "the settings, no database"},
    {"SimpanPengaturanCetak", "the settings file: koneksi_test"},
    {"UjiTunda", "test-only"},
    {"UjiKejadian", "test-only"},
    {"UjiGema", "test-only"},
};

struct DaftarOperasi {
    Panggilan panggilan;
    const char* rusak;  // the table renamed away so that the statement fails
    const char* baris;  // the line reporting it on standard output
    bool keLog;         // whether the line is an entry of app.log too
};

// Every list the page can call: [] and one line reporting the failure.
const DaftarOperasi kDaftar[] = {
    {{"GetSekolah", json::array()},
     "tabel_sekolah",
     "Error Kueri Sekolah: relation \"tabel_sekolah\" does not exist",
     false},
    {{"GetSemester", json::array()}, "semester", "Error Kueri Semester: relation \"semester\" does not exist", false},
    {{"GetMuridList", json::array({"20251"})},
     "tabel_kelas",
     "[ERROR] GetMuridList error: relation \"tabel_kelas\" does not exist",
     true},
    {{"GetMurid", json::array({"20251", kSiswa})},
     "tabel_kelas",
     "[ERROR] GetMurid error: relation \"tabel_kelas\" does not exist",
     true},
    {{"GetGuruList", json::array({"20251", false})},
     "tabel_ptk_pelengkap",
     "Error GetGuruList: relation \"tabel_ptk_pelengkap\" does not exist",
     false},
    {{"GetKelasList", json::array({"20251"})},
     "tabel_kurikulum",
     "Error GetKelasList: relation \"tabel_kurikulum\" does not exist",
     false},
    {{"GetAnggotaKelas", json::array({"20251", kKelas7a})},
     "tabel_siswa",
     "[ERROR] GetAnggotaKelas error: relation \"tabel_siswa\" does not exist",
     true},
    {{"CariAnggotaSiswa", json::array({"20251", "sari"})},
     "tabel_siswa",
     "[ERROR] CariAnggotaSiswa error: relation \"tabel_siswa\" does not exist",
     true},
    {{"GetPembelajaranList", json::array({"20251"})},
     "tabel_ptk_pelengkap",
     "Error GetPembelajaranList: relation \"tabel_ptk_pelengkap\" does not exist",
     false},
};

// The answer of one call as the page receives it, logged in.
json panggil(App& app, const Panggilan& p) {
    app.setAdminSession(true);
    const CallResult r = callOperation(app, p.operasi, p.argumen.dump());
    EXPECT_TRUE(r.ok) << p.operasi << ": " << r.json;
    return r.ok ? json::parse(r.json) : json();
}

class UjiOperasi : public uji::DbTest {
protected:
    // An App whose report-card server does not listen (port 1): a
    // connection, and so a transaction, cannot start.
    std::unique_ptr<App> appTanpaServer() {
        auto s = uji::settingsUji(dbname_, dataDir_ / "lain");
        std::filesystem::create_directories(s.dataDir);
        s.rapor.port = 1;
        auto app = std::make_unique<App>(s);
        ::testing::internal::CaptureStdout();
        app->openPool();
        ::testing::internal::GetCapturedStdout();
        return app;
    }

    // Every row of every table the program writes, to show that nothing was.
    std::string sidik() {
        std::string out;
        for (const auto& tabel : journaledTableNames())
            out +=
                tabel + ":" + nilai("SELECT md5(string_agg(x::text, ',' ORDER BY x::text)) FROM " + tabel + " x") + ";";
        return out;
    }
};

// A new operation is added to a table here, or to kLainnya with its reason.
TEST(TabelOperasi, SetiapOperasiTercakup) {
    std::set<std::string> tercakup;
    for (const auto& t : kTulis) tercakup.insert(t.panggilan.operasi);
    for (const auto& d : kDaftar) tercakup.insert(d.panggilan.operasi);
    for (const auto& [nama, _] : kLainnya) tercakup.insert(nama);
    std::string hilang;
    for (const auto& nama : operationNames()) {
        if (!tercakup.count(nama)) hilang += " " + nama;
    }
    EXPECT_EQ(hilang, "") << "operations missing from the shared tables of tests/db/operasi_test.cpp";
    for (const auto& t : kTulis) {
        const auto& tulisan = journaledOperations();
        EXPECT_TRUE(
            std::any_of(tulisan.begin(), tulisan.end(), [&](const auto& o) { return o.name == t.panggilan.operasi; }))
            << t.panggilan.operasi << " is no journaled write";
    }
}

TEST_F(UjiOperasi, TanpaPoolTulisanDitolakDaftarKosong) {
    auto tanpa = appTanpaPool();
    const std::string sebelum = sidik();
    const std::string logAwal = isiLog();
    for (const auto& t : kTulis) {
        const json jawaban = panggil(*tanpa, t.panggilan);
        EXPECT_EQ(jawaban.value("status", ""), "error") << t.panggilan.operasi;
        EXPECT_EQ(jawaban.value("message", ""), t.tanpaPool) << t.panggilan.operasi;
    }
    ::testing::internal::CaptureStdout();
    for (const auto& d : kDaftar) EXPECT_EQ(panggil(*tanpa, d.panggilan), json::array()) << d.panggilan.operasi;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "nothing to report without a pool";
    EXPECT_EQ(isiLog(), logAwal);
    EXPECT_EQ(sidik(), sebelum);
}

TEST_F(UjiOperasi, ServerTidakMenjawabTulisanGagal) {
    auto lain = appTanpaServer();
    const std::string sebelum = sidik();
    for (const auto& t : kTulis) {
        ::testing::internal::CaptureStdout();
        const json jawaban = panggil(*lain, t.panggilan);
        ::testing::internal::GetCapturedStdout();
        const std::string pesan = jawaban.value("message", "");
        EXPECT_EQ(jawaban.value("status", ""), "error") << t.panggilan.operasi;
        EXPECT_EQ(pesan.rfind(t.tanpaServer, 0), 0u) << t.panggilan.operasi << ": " << pesan;
    }
    EXPECT_EQ(sidik(), sebelum);
}

TEST_F(UjiOperasi, KueriGagalDaftarKosongDanSatuBaris) {
    for (const auto& d : kDaftar) {
        sql(std::string("ALTER TABLE ") + d.rusak + " RENAME TO " + d.rusak + "_hilang");
        const std::string logAwal = isiLog();
        ::testing::internal::CaptureStdout();
        const json jawaban = panggil(app(), d.panggilan);
        const std::string keluaran = ::testing::internal::GetCapturedStdout();
        sql(std::string("ALTER TABLE ") + d.rusak + "_hilang RENAME TO " + d.rusak);

        EXPECT_EQ(jawaban, json::array()) << d.panggilan.operasi;
        EXPECT_EQ(keluaran, std::string(d.baris) + "\n") << d.panggilan.operasi;
        const std::string baru = isiLog().substr(logAwal.size());
        EXPECT_EQ(baru.find(d.baris) != std::string::npos, d.keLog) << d.panggilan.operasi << ": " << baru;
    }
}

}  // namespace
