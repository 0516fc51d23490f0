// Backups with the cluster's own pg_dump and pg_restore: a backup restores
// beside the school's database and over it to exactly the rows it was taken
// of; a stopped or failed dump leaves no file that looks complete; a damaged
// file is refused; the password is never among a program's arguments.
#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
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

    // An administrator's App on other settings than the test's own (another
    // database, other limits), its pool opened as at start-up; the caller
    // captures the log's echo.
    static std::unique_ptr<App> appAdmin(const Settings& s) {
        auto a = std::make_unique<App>(s);
        a->setAdminSession(true);
        a->openPool();
        return a;
    }

    // A call as the page makes it, journaled: its JSON answer.
    nlohmann::json jawaban(const std::string& operasi, const nlohmann::json& argumen) {
        testing::internal::CaptureStdout();
        const auto r = callOperation(app(), operasi, argumen.dump());
        testing::internal::GetCapturedStdout();
        return nlohmann::json::parse(r.json);
    }

    // The newest backup's name.
    std::string terbaru() { return app().GetDaftarCadangan().cadangan.at(0).nama; }

    // The backup's description as the list gives it.
    CadanganItem keterangan(const std::string& nama) {
        for (const auto& item : app().GetDaftarCadangan().cadangan)
            if (item.nama == nama) return item;
        return {};
    }

    // The status of the newest journal entry of `operasi`.
    std::string statusEntri(App& a, const std::string& operasi) {
        SaringanRiwayat filter;
        filter.operasi = operasi;
        const auto daftar = a.GetRiwayat(filter).entri;
        return daftar.empty() ? "" : daftar.front().status;
    }

    // A session of another program that comes after a restore's check of
    // the connected programs (once the backup made first is being written)
    // and holds a table that pg_restore must drop, until the object goes.
    struct PemegangKunci {
        std::unique_ptr<pqxx::connection> cx;
        std::unique_ptr<pqxx::work> tx;
        std::thread t;
        PemegangKunci(UjiCadangan& uji, const std::string& nama) {
            t = std::thread([&uji, this, nama] {
                for (int i = 0; i < 400; ++i) {
                    bool menulis = false;
                    std::error_code ec;
                    for (const auto& e : fs::directory_iterator(uji.folder(), ec))
                        menulis = menulis || e.path().extension() == kSufiksSebagian;
                    if (menulis) break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(25));
                }
                auto db = settingsUji(uji.dbname_, {}).rapor;
                cx = std::make_unique<pqxx::connection>("host=" + db.host + " port=" + std::to_string(db.port) +
                                                        " user=" + db.user + " password=" + db.password +
                                                        " dbname=" + uji.dbname_ + " application_name=" + nama);
                tx = std::make_unique<pqxx::work>(*cx);
                tx->exec("LOCK TABLE tabel_siswa IN ACCESS SHARE MODE");
            });
        }
        void siap() {
            if (t.joinable()) t.join();
        }
        ~PemegangKunci() { siap(); }
    };

    // Until pg_restore waits for a lock on the test database.
    bool pulihMenunggu() {
        for (int i = 0; i < 400; ++i) {
            if (!nilai("SELECT pid FROM pg_stat_activity WHERE datname = '" + dbname_ +
                       "' AND wait_event_type = 'Lock' AND query ILIKE '%DROP%' LIMIT 1")
                     .empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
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
            // Its environment: the connection, the locale and the path alone.
            std::ifstream envIn(e.path() / "environ", std::ios::binary);
            std::string variabel;
            while (std::getline(envIn, variabel, '\0')) {
                const std::string nama = variabel.substr(0, variabel.find('='));
                EXPECT_TRUE(nama.starts_with("PG") || nama.starts_with("LC_") || nama == "LANG" || nama == "PATH")
                    << nama;
            }
            // Its descriptors: none of this process's (a file, a socket or a
            // pipe shared with it would name the same object here) beyond
            // the three standard streams.
            std::set<std::string> unsur;
            for (const auto& d : fs::directory_iterator("/proc/self/fd")) {
                std::error_code ec;
                unsur.insert(fs::read_symlink(d.path(), ec).string());
            }
            for (const auto& d : fs::directory_iterator(e.path() / "fd")) {
                const std::string n = d.path().filename().string();
                std::error_code ec;
                const std::string target = fs::read_symlink(d.path(), ec).string();
                if (n == "0" || n == "1" || n == "2") continue;
                EXPECT_EQ(unsur.count(target), 0u) << n << " " << target;
            }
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

// A check reads every byte a restore would: a file cut anywhere, or with
// bytes changed, is named damaged (and recorded so in the list), and a
// restore of it is refused before anything changes.
TEST_F(UjiCadangan, BerkasRusakDitolakPemeriksaan) {
    ASSERT_EQ(cadangkan().status, "success");
    const std::string asli = terbaru();
    const auto ukuran = fs::file_size(folder() / asli);
    const auto salin = [&](const fs::path& f) {
        fs::copy_file(folder() / asli, f);
        fs::copy_file(fs::path(folder() / asli).concat(kSufiksKeterangan), fs::path(f).concat(kSufiksKeterangan));
    };
    const auto potong = [&](double bagian) {
        return [&, bagian](const fs::path& f) {
            salin(f);
            fs::resize_file(f, static_cast<std::uintmax_t>(static_cast<double>(ukuran) * bagian));
        };
    };
    const auto balik = [&](double letak) {
        return [&, letak](const fs::path& f) {
            salin(f);
            std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
            io.seekg(static_cast<std::streamoff>(static_cast<double>(ukuran) * letak));
            char b[64];
            io.read(b, sizeof b);
            for (char& c : b) c = static_cast<char>(~c);
            io.seekp(static_cast<std::streamoff>(static_cast<double>(ukuran) * letak));
            io.write(b, sizeof b);
        };
    };
    const struct {
        const char* nama;
        std::function<void(const fs::path&)> buat;
    } kasus[] = {
        {"bukan cadangan", [](const fs::path& f) { std::ofstream(f) << "bukan arsip pg_dump"; }},
        {"terpotong 50 %", potong(0.5)},
        {"terpotong 99 %", potong(0.99)},
        {"64 byte dibalik di tengah", balik(0.5)},
        {"64 byte dibalik di depan", balik(0.1)},
    };
    const auto sebelum = sidikJari(dbname_);
    int n = 0;
    for (const auto& k : kasus) {
        const std::string nama = "rusak" + std::to_string(++n) + "-20250101-000000.dump";
        k.buat(folder() / nama);
        const auto r = app().PeriksaCadangan(nama);
        EXPECT_EQ(r.status, "error") << k.nama << ": " << r.message;
        EXPECT_NE(r.message.find("rusak"), std::string::npos) << k.nama << ": " << r.message;
        const CadanganItem item = keterangan(nama);
        EXPECT_FALSE(item.diperiksa.empty()) << k.nama;
        EXPECT_FALSE(item.hasil_periksa.empty()) << k.nama;
        EXPECT_NE(item.hasil_periksa, kHasilUtuh) << k.nama;
        EXPECT_EQ(app().PulihkanCadangan(nama, "baru", "").status, "error") << k.nama;
        EXPECT_EQ(jawaban("PulihkanCadangan", {nama, "timpa", dbname_})["status"], "error") << k.nama;
    }
    EXPECT_EQ(sidikJari(dbname_), sebelum);
    EXPECT_EQ(nilai("SELECT count(*) FROM pg_database WHERE datname LIKE '" + dbname_ + "\\_pulih\\_%'"), "0")
        << "a failed restore leaves no database";
    // The good one reads through, and the list says when.
    EXPECT_EQ(app().PeriksaCadangan(asli).status, "success");
    EXPECT_EQ(keterangan(asli).hasil_periksa, kHasilUtuh);
    EXPECT_FALSE(keterangan(asli).diperiksa.empty());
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
    testing::internal::CaptureStdout();
    const auto app1 = appAdmin(s);
    ASSERT_EQ(app1->CadangkanSekarang(false).status, "success");
    for (int i = 0; i < 2; ++i) {
        // One second apart: names carry the second.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        ASSERT_EQ(app1->CadangkanSekarang(true).status, "success");
    }
    testing::internal::GetCapturedStdout();
    const auto daftar = app1->GetDaftarCadangan().cadangan;
    ASSERT_EQ(daftar.size(), 2u);
    EXPECT_TRUE(daftar[0].otomatis) << "the newest automatic one";
    EXPECT_FALSE(daftar[1].otomatis) << "the one made by hand";
    EXPECT_EQ(berkas().size(), 4u) << "two backups with their descriptions";
}

// Restoring the oldest automatic backup over the database, whatever is
// kept: the backup the restore makes first never prunes the one being
// restored, and the restore brings back exactly its rows.
TEST_F(UjiCadangan, CadanganTertuaDipulihkanTanpaTerpangkas) {
    for (const std::int64_t simpan : {1, 2, 10}) {
        SCOPED_TRACE(simpan);
        auto s = settingsUji(dbname_, dataDir_);
        s.cadanganSimpan = simpan;
        testing::internal::CaptureStdout();
        const auto a = appAdmin(s);
        fs::remove_all(folder());
        const auto sebelum = sidikJari(dbname_);
        ASSERT_EQ(a->CadangkanSekarang(true).status, "success");
        const std::string tertua = a->GetDaftarCadangan().cadangan.at(0).nama;
        for (std::int64_t i = 1; i < simpan; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1050));
            ASSERT_EQ(a->CadangkanSekarang(true).status, "success");
        }
        sql("UPDATE tabel_siswa SET nm_siswa = nm_siswa || ' X'");
        const auto r = callOperation(*a, "PulihkanCadangan", nlohmann::json{tertua, "timpa", dbname_}.dump());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(nlohmann::json::parse(r.json)["status"], "success") << r.json;
        EXPECT_EQ(sidikJari(dbname_), sebelum);
        // The state before the restore is a backup of its own, and the newest.
        const auto daftar = a->GetDaftarCadangan().cadangan;
        ASSERT_FALSE(daftar.empty());
        EXPECT_NE(daftar.front().nama, tertua);
        EXPECT_TRUE(daftar.front().otomatis);
    }
}

// A restore taken back by restoring the backup it made first: entries
// made between the two are undone again, since their change is back.
TEST_F(UjiCadangan, PemulihanDibatalkanEntriDapatDibatalkanLagi) {
    ASSERT_EQ(cadangkan().status, "success");
    const std::string awal = terbaru();
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    sql("UPDATE tabel_siswa_pelengkap SET alamat_ortu = NULL");
    ASSERT_EQ(jawaban("PerbaikiPelengkap", {"20251"})["status"], "success");
    const auto sesudahTulis = sidikJari(dbname_);
    std::int64_t entri = 0;
    for (const auto& e : app().GetRiwayat({}).entri)
        if (e.operasi == "PerbaikiPelengkap") entri = e.id;
    ASSERT_GT(entri, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_EQ(jawaban("PulihkanCadangan", {awal, "timpa", dbname_})["status"], "success");
    const std::string dulu = terbaru();  // the state before that restore
    ASSERT_NE(dulu, awal);
    EXPECT_EQ(jawaban("BatalkanRiwayat", {entri})["status"], "error") << "its change is gone";
    ASSERT_EQ(jawaban("PulihkanCadangan", {dulu, "timpa", dbname_})["status"], "success");
    EXPECT_EQ(sidikJari(dbname_), sesudahTulis);
    const auto undo = jawaban("BatalkanRiwayat", {entri});
    EXPECT_EQ(undo["status"], "success") << undo;
}

// A restore beside the database makes a twin: the source's encoding,
// locale provider, collation and ctype (and ICU locale).
TEST_F(UjiCadangan, PemulihanDiSampingKembaranSumbernya) {
    const std::string cirinya =
        "SELECT pg_encoding_to_char(encoding) || ' ' || datlocprovider::text || ' ' || datcollate || ' ' || datctype "
        "|| "
        "' ' || COALESCE(daticulocale, '-') FROM pg_database WHERE datname = ";
    const char* kasus[] = {
        "ENCODING 'SQL_ASCII' LOCALE_PROVIDER libc LC_COLLATE 'C' LC_CTYPE 'C'",
        "ENCODING 'WIN1252' LOCALE_PROVIDER libc LC_COLLATE 'C' LC_CTYPE 'C'",
        "ENCODING 'LATIN1' LOCALE_PROVIDER libc LC_COLLATE 'C' LC_CTYPE 'C'",
        "ENCODING 'UTF8' LOCALE_PROVIDER icu ICU_LOCALE 'id-ID' LC_COLLATE 'C' LC_CTYPE 'C'",
    };
    int n = 0;
    for (const char* buat : kasus) {
        SCOPED_TRACE(buat);
        const std::string sumber = dbname_ + "_sumber" + std::to_string(++n);
        {
            auto cx = koneksiAdmin();
            pqxx::nontransaction tx(*cx);
            tx.exec("CREATE DATABASE " + tx.quote_name(sumber) + " TEMPLATE template0 " + buat);
        }
        dibuat_.push_back(sumber);
        {
            auto cx = koneksiAdmin(sumber);
            pqxx::nontransaction tx(*cx);
            tx.exec("CREATE TABLE catatan (teks text); INSERT INTO catatan VALUES ('b'), ('B'), ('a')");
        }
        auto s = settingsUji(sumber, dataDir_);
        testing::internal::CaptureStdout();
        const auto a = appAdmin(s);
        ASSERT_EQ(a->CadangkanSekarang(false).status, "success");
        const auto r = a->PulihkanCadangan(a->GetDaftarCadangan().cadangan.at(0).nama, "baru", "");
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(r.status, "success") << r.message;
        const std::string baru = nilai("SELECT datname FROM pg_database WHERE datname LIKE '" + sumber +
                                       "\\_pulih\\_%' ORDER BY datname DESC LIMIT 1");
        ASSERT_FALSE(baru.empty());
        dibuat_.push_back(baru);
        EXPECT_EQ(nilai(cirinya + "'" + baru + "'"), nilai(cirinya + "'" + sumber + "'"));
        fs::remove_all(folder());
    }
}

// A restore over the database is held up by nobody for long: a second copy
// of this program is another program, and a session that comes after the
// check and holds a table makes pg_restore wait SORVANTA_PULIH_TUNGGU
// seconds at most; then nothing has changed and the holder is named.
TEST_F(UjiCadangan, PemulihanDiAtasTidakMenggantungPadaKunciLain) {
    ASSERT_EQ(cadangkan().status, "success");
    const std::string nama = terbaru();
    const auto sebelum = sidikJari(dbname_);
    {
        auto db = settingsUji(dbname_, {}).rapor;
        pqxx::connection salinan("host=" + db.host + " port=" + std::to_string(db.port) + " user=" + db.user +
                                 " password=" + db.password + " dbname=" + dbname_ +
                                 " application_name='Sorvanta Wirantu Helper'");
        const auto r = app().PulihkanCadangan(nama, "timpa", dbname_);
        EXPECT_EQ(r.status, "error");
        EXPECT_NE(r.message.find("Sorvanta Wirantu Helper"), std::string::npos) << r.message;
    }
    auto s = settingsUji(dbname_, dataDir_);
    s.pulihTunggu = 2;
    testing::internal::CaptureStdout();
    const auto a = appAdmin(s);
    PemegangKunci kunci(*this, "ProgramPenahan");
    const auto r = callOperation(*a, "PulihkanCadangan", nlohmann::json{nama, "timpa", dbname_}.dump());
    testing::internal::GetCapturedStdout();
    kunci.siap();
    const auto j = nlohmann::json::parse(r.json);
    EXPECT_EQ(j["status"], "error");
    const std::string pesan = j["message"];
    EXPECT_NE(pesan.find("ProgramPenahan"), std::string::npos) << pesan;
    EXPECT_NE(pesan.find("tidak berubah"), std::string::npos) << pesan;
    kunci.tx->abort();
    EXPECT_EQ(sidikJari(dbname_), sebelum);
    EXPECT_EQ(statusEntri(*a, "PulihkanCadangan"), "gagal");
}

// "Hentikan" during a restore over the database stops it: its transaction
// rolls back, and the stop is answered only once it happened.
TEST_F(UjiCadangan, PemulihanDihentikanDatabaseTidakBerubah) {
    ASSERT_EQ(cadangkan().status, "success");
    const std::string nama = terbaru();
    sql("UPDATE tabel_siswa SET nm_siswa = nm_siswa || ' sesudah'");
    const auto sebelum = sidikJari(dbname_);
    PemegangKunci kunci(*this, "ProgramPenahan");
    nlohmann::json hasil;
    std::thread t([&] { hasil = jawaban("PulihkanCadangan", {nama, "timpa", dbname_}); });
    kunci.siap();
    ASSERT_TRUE(pulihMenunggu());
    const auto stop = app().BatalkanCadangan();
    EXPECT_EQ(stop.status, "success") << stop.message;
    EXPECT_NE(stop.message.find("Pemulihan dihentikan"), std::string::npos) << stop.message;
    t.join();
    EXPECT_EQ(hasil["status"], "error") << hasil;
    kunci.tx->abort();
    EXPECT_EQ(sidikJari(dbname_), sebelum);
    EXPECT_EQ(statusEntri(app(), "PulihkanCadangan"), "gagal");
    EXPECT_EQ(app().BatalkanCadangan().status, "error") << "nothing runs";
}

#ifndef _WIN32
// The processes of `program` that `induk` started.
std::vector<std::string> anakProgram(pid_t induk, const std::string& program) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator("/proc")) {
        std::ifstream in(e.path() / "stat");
        std::string pid, comm, state;
        long ppid = 0;
        if (in >> pid >> comm >> state >> ppid && ppid == induk && comm == "(" + program + ")") out.push_back(pid);
    }
    return out;
}

// Whether each process has ended (gone, or a zombie nobody reaped yet).
bool tungguBerhenti(const std::vector<std::string>& pids) {
    for (int i = 0; i < 200; ++i) {
        bool hidup = false;
        for (const auto& pid : pids) {
            std::ifstream in("/proc/" + pid + "/stat");
            std::string p, comm, state;
            hidup = hidup || (in >> p >> comm >> state && state != "Z");
        }
        if (!hidup) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// The program killed in the middle: pg_dump and pg_restore die with it; a
// restore leaves the database as it was and an entry that the next start
// settles by looking at the database; a backup leaves a partial file that
// the next start removes.
TEST_F(UjiCadangan, ProgramMatiAnaknyaIkutBerhenti) {
    ASSERT_EQ(cadangkan().status, "success");
    const std::string nama = terbaru();
    sql("UPDATE tabel_siswa SET nm_siswa = nm_siswa || ' sesudah'");
    const auto sebelum = sidikJari(dbname_);
    for (const std::string kerja : {"pulihkan", "cadangkan"}) {
        SCOPED_TRACE(kerja);
        auto kunci = std::make_unique<PemegangKunci>(*this, "ProgramPenahan");
        std::unique_ptr<pqxx::connection> penahanDump;
        std::unique_ptr<pqxx::work> tahanDump;
        if (kerja == "cadangkan") {
            // pg_dump waits for this one's table, with its file begun.
            kunci.reset();
            penahanDump = koneksiAdmin(dbname_);
            tahanDump = std::make_unique<pqxx::work>(*penahanDump);
            tahanDump->exec("LOCK TABLE tabel_siswa IN ACCESS EXCLUSIVE MODE");
        }
        const pid_t anak = fork();
        if (anak == 0) {
            const auto a = appAdmin(settingsUji(dbname_, dataDir_));
            if (kerja == "pulihkan")
                callOperation(*a, "PulihkanCadangan", nlohmann::json{nama, "timpa", dbname_}.dump());
            else
                callOperation(*a, "CadangkanSekarang", "[false]");
            _exit(0);
        }
        ASSERT_GT(anak, 0);
        if (kerja == "pulihkan") {
            kunci->siap();
            ASSERT_TRUE(pulihMenunggu());
        } else {
            bool menunggu = false;
            for (int i = 0; i < 400 && !menunggu; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
                menunggu = !nilai("SELECT pid FROM pg_stat_activity WHERE datname = '" + dbname_ +
                                  "' AND wait_event_type = 'Lock' LIMIT 1")
                                .empty();
            }
            ASSERT_TRUE(menunggu);
        }
        const auto cucu = anakProgram(anak, kerja == "pulihkan" ? "pg_restore" : "pg_dump");
        ASSERT_EQ(cucu.size(), 1u);
        kill(anak, SIGKILL);
        waitpid(anak, nullptr, 0);
        EXPECT_TRUE(tungguBerhenti(cucu));
        if (kunci) kunci->tx->abort();
        if (tahanDump) tahanDump->abort();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(sidikJari(dbname_), sebelum);

        // The next start.
        App lagi(settingsUji(dbname_, dataDir_));
        lagi.setAdminSession(true);
        testing::internal::CaptureStdout();
        lagi.startup(nullptr);
        testing::internal::GetCapturedStdout();
        if (kerja == "pulihkan") {
            SaringanRiwayat filter;
            filter.operasi = "PulihkanCadangan";
            const auto entri = lagi.GetRiwayat(filter).entri;
            ASSERT_FALSE(entri.empty());
            EXPECT_EQ(entri.front().status, "tidak_diterapkan");
        }
        for (const auto& f : berkas()) EXPECT_FALSE(f.ends_with(kSufiksSebagian)) << f;
    }
}
#endif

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
    testing::internal::CaptureStdout();
    const auto lama = appAdmin(s);
    auto r = lama->CadangkanSekarang(false);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.status, "error");
    EXPECT_NE(r.message.find("versi 9 lebih lama dari server PostgreSQL 15"), std::string::npos) << r.message;
    EXPECT_FALSE(fs::exists(dataDir_ / kFolderCadangan));
}
#endif

}  // namespace
}  // namespace uji
