// Backups with the cluster's own pg_dump and pg_restore: a backup restores
// beside the school's database and over it to exactly the rows it was taken
// of; a stopped or failed dump leaves no file that looks complete; a damaged
// file is refused; the password is never among a program's arguments.
#include <chrono>
#include <fstream>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "core/operations.h"
#include "core/ops/cadangan_rules.h"
#include "core/platform/local_time.h"
#include "db_fixture.h"

using namespace sorvanta;
namespace fs = std::filesystem;

namespace uji {
namespace {

class UjiCadangan : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        app().setShellContext(&shell_);
        app().setAdminSession(true);
    }
    void TearDown() override {
        for (const auto& db : dibuat_) {
            auto cx = koneksiAdmin();
            pqxx::nontransaction tx(*cx);
            tx.exec("DROP DATABASE IF EXISTS " + tx.quote_name(db) + " WITH (FORCE)");
        }
        DbTest::TearDown();
    }

    fs::path folder() const { return dataDir_ / kFolderCadangan; }

    // Every table of the public schema with the md5 of its rows in order.
    std::map<std::string, std::string> sidikJari(const std::string& dbname) {
        auto cx = koneksiAdmin(dbname);
        pqxx::nontransaction tx(*cx);
        std::map<std::string, std::string> out;
        for (const auto& r : tx.exec("SELECT tablename FROM pg_tables WHERE schemaname = 'public'")) {
            const std::string t = r[0].as<std::string>();
            out[t] = tx.exec1("SELECT coalesce(md5(string_agg(x::text, ',' ORDER BY x::text)), '') FROM " +
                              tx.quote_name(t) + " x")[0]
                         .as<std::string>();
        }
        return out;
    }

    std::vector<std::string> berkas() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder(), ec)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    ActionResponse cadangkan() { return app().CadangkanSekarang(false); }

    // A call as the page makes it, journaled: its JSON answer.
    nlohmann::json jawaban(const std::string& operasi, const nlohmann::json& argumen) {
        testing::internal::CaptureStdout();
        const auto r = callOperation(app(), operasi, argumen.dump());
        testing::internal::GetCapturedStdout();
        return nlohmann::json::parse(r.json);
    }

    RecordingShell shell_;
    std::vector<std::string> dibuat_;
};

TEST_F(UjiCadangan, CadanganDipulihkanDiSampingDanDiAtasPersisSeperti) {
    const auto sebelum = sidikJari(dbname_);
    auto r = cadangkan();
    ASSERT_EQ(r.status, "success") << r.message;

    const auto daftar = app().GetDaftarCadangan();
    ASSERT_EQ(daftar.cadangan.size(), 1u);
    const CadanganItem item = daftar.cadangan[0];
    EXPECT_TRUE(namaCadanganSah(item.nama)) << item.nama;
    EXPECT_EQ(item.basis, dbname_);
    EXPECT_EQ(item.semester, "20251");
    EXPECT_FALSE(item.otomatis);
    EXPECT_GT(item.ukuran, 0);
    EXPECT_FALSE(daftar.perlu_cadangan);
    EXPECT_TRUE(daftar.alat.pesan.empty()) << daftar.alat.pesan;
#ifndef _WIN32
    for (const auto& nama : berkas()) {
        struct stat st {};
        ASSERT_EQ(::stat((folder() / nama).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << nama;
    }
#endif
    // Progress: started, tables one by one, finished.
    std::vector<std::string> tahap;
    for (const auto& e : shell_.events())
        if (e.name == kKejadianCadangan) tahap.push_back(e.payload["tahap"]);
    ASSERT_GE(tahap.size(), 3u);
    EXPECT_EQ(tahap.front(), "mulai");
    EXPECT_EQ(tahap[1], "tabel");
    EXPECT_EQ(tahap.back(), "selesai");
    EXPECT_EQ(app().PeriksaCadangan(item.nama).status, "success");

    // Changes after the backup, through the program's own writes.
    sql("UPDATE tabel_siswa_pelengkap SET alamat_ortu = 'Jl. Sesudah Cadangan'");
    ASSERT_EQ(jawaban("PerbaikiPelengkap", {"20251"})["status"], "success");
    ASSERT_NE(sidikJari(dbname_), sebelum);

    r = app().PulihkanCadangan(item.nama, "baru", "");
    ASSERT_EQ(r.status, "success") << r.message;
    const std::string baru = nilai("SELECT datname FROM pg_database WHERE datname LIKE '" + dbname_ +
                                   "\\_pulih\\_%' ORDER BY datname DESC LIMIT 1");
    ASSERT_FALSE(baru.empty());
    dibuat_.push_back(baru);
    EXPECT_NE(r.message.find(baru), std::string::npos) << r.message;
    EXPECT_EQ(sidikJari(baru), sebelum);

    EXPECT_EQ(app().PulihkanCadangan(item.nama, "timpa", "bukan-namanya").status, "error");
    const auto timpa = jawaban("PulihkanCadangan", {item.nama, "timpa", dbname_});
    ASSERT_EQ(timpa["status"], "success") << timpa;
    EXPECT_EQ(sidikJari(dbname_), sebelum);
    // The history names the backups and the restore; the completion made
    // after the backup is gone with the restore, and its undo says so.
    std::map<std::string, std::int64_t> entri;
    for (const auto& e : app().GetRiwayat({}).entri) entri[e.operasi] = e.id;
    ASSERT_TRUE(entri.count("PulihkanCadangan") && entri.count("PerbaikiPelengkap"));
    const auto undo = jawaban("BatalkanRiwayat", {entri["PerbaikiPelengkap"]});
    EXPECT_EQ(undo["status"], "error");
    EXPECT_NE(undo["message"].get<std::string>().find("tidak berlaku lagi"), std::string::npos) << undo;
    EXPECT_EQ(sidikJari(dbname_), sebelum);
    // The program's connections outlived the restore: a write works on the
    // restored tables.
    EXPECT_EQ(jawaban("PerbaikiPelengkap", {"20251"})["status"], "success");
    EXPECT_EQ(nilai("SELECT count(*) FROM tabel_siswa_pelengkap WHERE alamat_ortu = 'Jl. Sesudah Cadangan'"), "0");
    // The state before the restore was kept as an automatic backup.
    const auto sesudah = app().GetDaftarCadangan().cadangan;
    ASSERT_EQ(sesudah.size(), 2u);
    EXPECT_TRUE(sesudah[0].otomatis || sesudah[1].otomatis);
    EXPECT_EQ(isiLog().find(settingsUji(dbname_, {}).rapor.password), std::string::npos);
}

TEST_F(UjiCadangan, PemulihanDiAtasDitolakSelamaProgramLainTerhubung) {
    ASSERT_EQ(cadangkan().status, "success");
    const std::string nama = app().GetDaftarCadangan().cadangan.at(0).nama;
    auto db = settingsUji(dbname_, {}).rapor;
    pqxx::connection lain("host=" + db.host + " port=" + std::to_string(db.port) + " user=" + db.user +
                          " password=" + db.password + " dbname=" + dbname_ + " application_name=AplikasiRapor");
    auto r = app().PulihkanCadangan(nama, "timpa", dbname_);
    EXPECT_EQ(r.status, "error");
    EXPECT_NE(r.message.find("AplikasiRapor"), std::string::npos) << r.message;
}

// pg_dump waits for a table another session holds: meanwhile its arguments
// are read, then the dump is stopped (asked to) or loses its server
// session; either way nothing that looks like a backup stays.
TEST_F(UjiCadangan, DumpTerhentiTidakMeninggalkanBerkasDanSandiTakPernahDiArgumen) {
    const std::string sandi = settingsUji(dbname_, {}).rapor.password;
    for (const std::string cara : {"batal", "putus"}) {
        auto kunci = koneksiAdmin(dbname_);
        pqxx::work tx(*kunci);
        tx.exec("LOCK TABLE tabel_siswa IN ACCESS EXCLUSIVE MODE");
        ActionResponse hasil;
        std::thread t([&] { hasil = cadangkan(); });
        // Until pg_dump waits for the lock.
        std::string pid;
        for (int i = 0; i < 200 && pid.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            pid = nilai("SELECT pid FROM pg_stat_activity WHERE datname = '" + dbname_ +
                        "' AND application_name = 'Sorvanta Wirantu Helper' AND wait_event_type = 'Lock' LIMIT 1");
        }
        ASSERT_FALSE(pid.empty()) << cara;
#ifndef _WIN32
        int dilihat = 0;
        for (const auto& e : fs::directory_iterator("/proc")) {
            std::ifstream in(e.path() / "cmdline", std::ios::binary);
            std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (cmdline.find("pg_dump") == std::string::npos) continue;
            ++dilihat;
            EXPECT_EQ(cmdline.find(sandi), std::string::npos) << cmdline;
        }
        EXPECT_GT(dilihat, 0) << "pg_dump seen among the processes";
#endif
        if (cara == "batal")
            EXPECT_EQ(app().BatalkanCadangan().status, "success");
        else
            nilai("SELECT pg_terminate_backend(" + pid + ")");
        t.join();
        tx.abort();
        EXPECT_EQ(hasil.status, "error") << cara;
        EXPECT_TRUE(berkas().empty()) << cara << ": " << (berkas().empty() ? "" : berkas()[0]);
    }
    EXPECT_EQ(isiLog().find(sandi), std::string::npos);
}

TEST_F(UjiCadangan, BerkasRusakDitolakPemeriksaan) {
    ASSERT_EQ(cadangkan().status, "success");
    const std::string asli = app().GetDaftarCadangan().cadangan.at(0).nama;
    const auto ukuran = fs::file_size(folder() / asli);
    const struct {
        const char* nama;
        std::function<void(const fs::path&)> buat;
    } kasus[] = {
        {"bukan cadangan", [](const fs::path& f) { std::ofstream(f) << "bukan arsip pg_dump"; }},
        {"terpotong",
         [&](const fs::path& f) {
             fs::copy_file(folder() / asli, f);
             fs::resize_file(f, ukuran / 2);
         }},
    };
    int n = 0;
    for (const auto& k : kasus) {
        const std::string nama = "rusak" + std::to_string(++n) + "-20250101-000000.dump";
        k.buat(folder() / nama);
        const auto r = app().PeriksaCadangan(nama);
        EXPECT_EQ(r.status, "error") << k.nama;
        const auto p = app().PulihkanCadangan(nama, "baru", "");
        EXPECT_EQ(p.status, "error") << k.nama;
    }
    EXPECT_EQ(nilai("SELECT count(*) FROM pg_database WHERE datname LIKE '" + dbname_ + "\\_pulih\\_%'"), "0")
        << "a failed restore leaves no database";
    // A name that is no backup's never reaches the disk.
    EXPECT_EQ(app().PeriksaCadangan("../sorvanta.conf").status, "error");
    EXPECT_EQ(app().HapusCadangan("../" + asli).status, "error");
    EXPECT_TRUE(fs::exists(folder() / asli));
}

// A backup made within the same second as another (the one a restore makes
// first, on a fast machine) never replaces it: it takes the next free name.
TEST_F(UjiCadangan, CadanganSedetikTidakMenimpaYangLain) {
    fs::create_directories(folder());
    std::vector<std::string> ada;
    std::tm t = localCalendarNow();
    for (int i = 0; i < 3; ++i, ++t.tm_sec, std::mktime(&t)) {
        ada.push_back(namaBerkasCadangan(dbname_, t));
        std::ofstream(folder() / ada.back()) << "cadangan lain " << i;
    }
    ASSERT_EQ(cadangkan().status, "success");
    for (std::size_t i = 0; i < ada.size(); ++i) {
        std::ifstream in(folder() / ada[i]);
        std::string isi;
        std::getline(in, isi);
        EXPECT_EQ(isi, "cadangan lain " + std::to_string(i)) << ada[i];
    }
    std::size_t dumps = 0;
    for (const auto& nama : berkas()) dumps += nama.size() > 5 && nama.ends_with(".dump");
    EXPECT_EQ(dumps, ada.size() + 1);
}

// Only the newest automatic backups are kept; one made by hand stays.
TEST_F(UjiCadangan, CadanganOtomatisLamaDipangkas) {
    auto s = settingsUji(dbname_, dataDir_);
    s.cadanganSimpan = 1;
    App app1(s);
    app1.setAdminSession(true);
    testing::internal::CaptureStdout();
    app1.openPool();
    ASSERT_EQ(app1.CadangkanSekarang(false).status, "success");
    for (int i = 0; i < 2; ++i) {
        // One second apart: names carry the second.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        ASSERT_EQ(app1.CadangkanSekarang(true).status, "success");
    }
    testing::internal::GetCapturedStdout();
    const auto daftar = app1.GetDaftarCadangan().cadangan;
    ASSERT_EQ(daftar.size(), 2u);
    EXPECT_TRUE(daftar[0].otomatis) << "the newest automatic one";
    EXPECT_FALSE(daftar[1].otomatis) << "the one made by hand";
    EXPECT_EQ(berkas().size(), 4u) << "two backups with their descriptions";
}

#ifndef _WIN32
// A pg_dump older than the server is refused, naming both versions.
TEST_F(UjiCadangan, PgDumpLamaDitolak) {
    const fs::path bin = dataDir_ / "pg-lama";
    fs::create_directories(bin);
    for (const char* program : {"pg_dump", "pg_restore"}) {
        std::ofstream(bin / program) << "#!/bin/sh\necho '" << program << " (PostgreSQL) 9.6.24'\n";
        fs::permissions(bin / program, fs::perms::owner_all);
    }
    auto s = settingsUji(dbname_, dataDir_);
    s.pgBin = bin;
    App lama(s);
    lama.setAdminSession(true);
    testing::internal::CaptureStdout();
    lama.openPool();
    auto r = lama.CadangkanSekarang(false);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.status, "error");
    EXPECT_NE(r.message.find("versi 9 lebih lama dari server PostgreSQL 15"), std::string::npos) << r.message;
    EXPECT_FALSE(fs::exists(dataDir_ / kFolderCadangan));
}
#endif

}  // namespace
}  // namespace uji
