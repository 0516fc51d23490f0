// The report-card pool under real conditions: awkward credentials, a server
// that is down at start, a server restarted under the program, and many
// calls at once.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/db/pool.h"
#include "tests/db/db_fixture.h"

using namespace sorvanta;
using uji::Daftar;
using uji::kSemesterFixture;
using uji::pasangan;
namespace fs = std::filesystem;

namespace {

const fs::path kAkarProyek = fs::path(__FILE__).parent_path().parent_path().parent_path();

// A cluster of this test alone, made with scripts/pg-cluster. It lives under
// /tmp because the server runs as the postgres user, which cannot enter
// root's folders.
class KlasterPribadi {
public:
    KlasterPribadi() {
        static std::atomic<int> nomor{0};
        dir_ = fs::path("/tmp") / ("sorvanta-pool-" + std::to_string(::getpid()) + "-" + std::to_string(nomor++));
        fs::remove_all(dir_);
    }
    ~KlasterPribadi() {
        try {
            stop();
        } catch (...) {
        }
        fs::remove_all(dir_);
    }

    void start() { skrip("start " + dir_.string() + " auto"); }
    void stop() { skrip("stop " + dir_.string()); }

    int port() const {
        std::ifstream in(dir_ / "port");
        int p = 0;
        in >> p;
        return p;
    }

    // Superuser work goes through the cluster's Unix socket, which needs no password.
    std::unique_ptr<pqxx::connection> soket() const {
        return std::make_unique<pqxx::connection>("host=" + (dir_ / "run").string() +
                                                  " port=" + std::to_string(port()) + " user=postgres dbname=postgres");
    }

private:
    void skrip(const std::string& argumen) const {
        std::string perintah = (kAkarProyek / "scripts/pg-cluster").string() + " " + argumen + " >/dev/null";
        if (std::system(perintah.c_str()) != 0) throw std::runtime_error("gagal: " + perintah);
    }

    fs::path dir_;
};

// Gives the cluster a TCP password and a small semester table.
void isiKlaster(KlasterPribadi& k, const std::string& password) {
    auto cx = k.soket();
    pqxx::nontransaction tx(*cx);
    tx.exec("ALTER ROLE postgres PASSWORD " + tx.quote(password));
    tx.exec(
        "CREATE TABLE semester (semester_id varchar(5) PRIMARY KEY, nama_semester varchar(50), "
        "periode_aktif text)");
    tx.exec(
        "INSERT INTO semester VALUES ('20251', '2025/2026 Ganjil', '1'), ('20242', '2024/2025 Genap', '0'), "
        "('20241', '2024/2025 Ganjil', '0')");
}

Settings settingsKlaster(const KlasterPribadi& k, const std::string& password, const fs::path& dataDir) {
    Settings s;
    s.rapor = {"127.0.0.1", k.port(), "postgres", password, "postgres"};
    s.dataDir = dataDir;
    return s;
}

class KumpulanKoneksi : public uji::DbTest {
protected:
    // Runs `f` with the log's echo kept off the test output.
    template <class F>
    auto diam(F&& f) {
        ::testing::internal::CaptureStdout();
        auto hasil = f();
        ::testing::internal::GetCapturedStdout();
        return hasil;
    }
};

}  // namespace

// Every connection value is quoted: blanks, quotes and backslashes reach the
// server as they are, and text in the password cannot add keywords.
TEST_F(KumpulanKoneksi, StringKoneksiDikutip) {
    const std::string peran = "uji kutip'" + std::to_string(::getpid());
    const std::string rahasia = "kata sandi 'berkutip' \\miring\\";
    const std::string peranSql = uji::koneksiAdmin()->quote_name(peran);
    {
        auto cx = uji::koneksiAdmin();
        pqxx::nontransaction tx(*cx);
        tx.exec("CREATE ROLE " + peranSql + " LOGIN PASSWORD " + tx.quote(rahasia));
    }
    // The role belongs to the whole cluster: it goes again, whatever happens below.
    std::shared_ptr<void> hapusPeran(nullptr, [&](void*) {
        try {
            sql("DROP OWNED BY " + peranSql);
            auto cx = uji::koneksiAdmin();
            pqxx::nontransaction tx(*cx);
            tx.exec("DROP ROLE IF EXISTS " + peranSql);
        } catch (...) {
        }
    });
    sql("GRANT SELECT ON semester TO " + peranSql);

    const std::string passwordCluster = uji::envCluster().at("SORVANTA_RAPOR_PASSWORD");
    const std::string port = uji::envCluster().at("SORVANTA_RAPOR_PORT");
    struct Kasus {
        const char* nama;
        std::string user;
        std::string password;
        bool masuk;
        std::string logHarapan;
    } kasus[] = {
        {"user dan password dengan spasi, kutip dan garis miring", peran, rahasia, true,
         "[INFO] Koneksi ke PostgreSQL 127.0.0.1:" + port + " sukses!"},
        // Unquoted, the second password= would win and log in.
        {"kata kunci di dalam password", "postgres", "salah password=" + passwordCluster, false,
         "[WARN] DB Ping Warning: connection to server at \"127.0.0.1\", port " + port +
             " failed: FATAL:  password authentication failed for user \"postgres\""},
    };
    for (const auto& k : kasus) {
        SCOPED_TRACE(k.nama);
        const fs::path folder = dataDir_ / "kasus";
        fs::remove_all(folder);
        fs::create_directories(folder);
        Settings s = uji::settingsUji(dbname_, folder);
        s.rapor.user = k.user;
        s.rapor.password = k.password;
        App a(s);
        auto semester = diam([&] {
            a.openPool();
            return a.GetSemester();
        });
        std::ifstream in(folder / "app.log");
        std::string log((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(log.find(k.logHarapan), std::string::npos) << log;
        EXPECT_EQ(pasangan(semester), k.masuk ? kSemesterFixture : Daftar{});
        EXPECT_EQ(log.find(k.password), std::string::npos) << "the password is never logged";
    }
}

TEST_F(KumpulanKoneksi, ServerMatiSaatMulaiLaluHidup) {
    KlasterPribadi k;
    k.start();
    const std::string rahasia = "klaster pribadi";
    isiKlaster(k, rahasia);
    const int port = k.port();
    k.stop();

    App a(settingsKlaster(k, rahasia, dataDir_));
    auto selagiMati = diam([&] {
        a.openPool();
        return a.GetSemester();
    });
    EXPECT_NE(isiLog().find("[WARN] DB Ping Warning: connection to server at \"127.0.0.1\", port " +
                            std::to_string(port) + " failed: Connection refused"),
              std::string::npos)
        << isiLog();
    ASSERT_NE(a.db(), nullptr) << "a failed ping keeps the pool";
    EXPECT_TRUE(selagiMati.empty());

    k.start();
    ASSERT_EQ(k.port(), port);
    EXPECT_EQ(pasangan(diam([&] { return a.GetSemester(); })), kSemesterFixture);
    EXPECT_EQ(a.GetSemesterAktif(), "20251");
}

// Idle connections die with their server process; the first call after that
// must not be handed one of them, however soon it comes.
TEST_F(KumpulanKoneksi, KoneksiMenganggurMatiDiSisiServer) {
    KlasterPribadi k;
    k.start();
    const std::string rahasia = "klaster pribadi";
    isiKlaster(k, rahasia);

    auto putuskanSemua = [&] {
        auto cx = k.soket();
        pqxx::nontransaction tx(*cx);
        tx.exec(
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
            "WHERE backend_type = 'client backend' AND pid <> pg_backend_pid()");
        // Wait until they are gone, so that each has closed its socket.
        while (tx.exec("SELECT 1 FROM pg_stat_activity WHERE backend_type = 'client backend' "
                       "AND pid <> pg_backend_pid()")
                   .size() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    struct Gangguan {
        const char* nama;
        std::function<void()> jalankan;
    } gangguan[] = {
        {"server dimulai ulang",
         [&] {
             k.stop();
             k.start();
         }},
        {"proses server diputus", putuskanSemua},
    };

    App a(settingsKlaster(k, rahasia, dataDir_));
    diam([&] {
        a.openPool();
        return 0;
    });
    EXPECT_NE(isiLog().find("[INFO] Koneksi ke PostgreSQL 127.0.0.1:" + std::to_string(k.port()) + " sukses!"),
              std::string::npos);

    for (const auto& g : gangguan) {
        for (int putaran = 0; putaran < 2; ++putaran) {
            SCOPED_TRACE(std::string(g.nama) + ", putaran " + std::to_string(putaran));
            // Several idle connections at once, all of them killed together.
            std::vector<std::thread> benang;
            for (int i = 0; i < 4; ++i) benang.emplace_back([&] { a.GetSemesterAktif(); });
            for (auto& b : benang) b.join();
            ASSERT_GE(a.db()->idleCount(), 1u);

            g.jalankan();
            ::testing::internal::CaptureStdout();
            auto semester = a.GetSemester();
            auto aktif = a.GetSemesterAktif();
            std::string keluaran = ::testing::internal::GetCapturedStdout();
            EXPECT_EQ(pasangan(semester), kSemesterFixture) << keluaran;
            EXPECT_EQ(aktif, "20251");
        }
    }
}

TEST_F(KumpulanKoneksi, BanyakPanggilanSerentak) {
    constexpr int kBenang = 16;
    constexpr int kPanggilan = 50;
    std::atomic<int> benar{0}, salah{0};
    std::vector<std::thread> benang;
    ::testing::internal::CaptureStdout();
    for (int i = 0; i < kBenang; ++i) {
        benang.emplace_back([&, i] {
            for (int j = 0; j < kPanggilan; ++j) {
                bool ok = (i + j) % 5 == 0 ? app().GetSemesterAktif() == "20251"
                                           : pasangan(app().GetSemester()) == kSemesterFixture;
                (ok ? benar : salah)++;
            }
        });
    }
    for (auto& b : benang) b.join();
    const std::string keluaran = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(salah.load(), 0) << keluaran;
    EXPECT_EQ(benar.load(), kBenang * kPanggilan);
    EXPECT_LE(app().db()->idleCount(), std::size_t(kBenang));
}

// A burst far beyond the limit: every caller is answered in full, the server
// never sees more than the limit of connections, and once the burst is over
// only the few kept idle connections stay open.
TEST_F(KumpulanKoneksi, BatasKoneksiDanKoneksiMenganggurDitutup) {
    app().shutdown();  // the fixture's own App keeps no connection open meanwhile
    auto s = uji::settingsUji(dbname_, dataDir_);
    s.poolMax = 3;
    App terbatas(s);
    ::testing::internal::CaptureStdout();
    terbatas.openPool();
    ::testing::internal::GetCapturedStdout();

    const std::string hitung = "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = '" + dbname_ +
                               "' AND pid <> pg_backend_pid() AND backend_type = 'client backend'";
    auto pengamat = uji::koneksiAdmin(dbname_);
    std::atomic<bool> selesai{false};
    int terbanyak = 0;
    std::thread amati([&] {
        pqxx::nontransaction tx(*pengamat);
        while (!selesai) {
            terbanyak = std::max(terbanyak, tx.exec(hitung)[0][0].as<int>());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    constexpr int kBenang = 40;
    std::atomic<int> lengkap{0};
    std::vector<std::thread> benang;
    for (int i = 0; i < kBenang; ++i) {
        benang.emplace_back([&] {
            if (terbatas.GetMuridList("20251").size() == 27) ++lengkap;
        });
    }
    for (auto& b : benang) b.join();
    selesai = true;
    amati.join();
    pengamat.reset();

    EXPECT_EQ(lengkap.load(), kBenang);
    EXPECT_LE(terbanyak, 3);
    EXPECT_GE(terbanyak, 2) << "the calls never overlapped";
    EXPECT_LE(terbatas.db()->openCount(), 3u);
    // After the idle time only the kept ones remain, in the pool and on the server.
    for (int i = 0; i < 100 && terbatas.db()->openCount() > 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LE(terbatas.db()->openCount(), 2u);
    EXPECT_LE(std::stoi(nilai(hitung)), 2);
}

// Connections made ahead of need: as many as asked for and the limit allow,
// and nothing at all (no exception either) while the server is away.
TEST_F(KumpulanKoneksi, KoneksiDisiapkanLebihDulu) {
    struct Kasus {
        const char* nama;
        std::size_t batas;
        std::size_t diminta;
        std::size_t siap;
    };
    const Kasus kasus[] = {
        {"three asked, room for eight", 8, 3, 3}, {"three asked, room for two", 2, 3, 2}, {"none asked", 8, 0, 0}};
    for (const auto& k : kasus) {
        PoolLimits batas;
        batas.maxOpen = k.batas;
        Pool pool(connectionString(uji::settingsUji(dbname_, dataDir_).rapor), batas);
        pool.warm(k.diminta);
        EXPECT_EQ(pool.idleCount(), k.siap) << k.nama;
        EXPECT_EQ(pool.openCount(), k.siap) << k.nama;
        pool.warm(k.diminta);
        EXPECT_EQ(pool.openCount(), k.siap) << k.nama << ": asking again opens no more";
    }
    auto s = uji::settingsUji(dbname_, dataDir_).rapor;
    s.port = 1;  // nothing listens there
    Pool tanpaServer(connectionString(s));
    EXPECT_NO_THROW(tanpaServer.warm(3));
    EXPECT_EQ(tanpaServer.openCount(), 0u);
}

// A call made while the same thread already holds a connection never waits
// for itself, even at a limit of one.
TEST_F(KumpulanKoneksi, PanggilanBersarangTidakMenungguDirinyaSendiri) {
    PoolLimits satu;
    satu.maxOpen = 1;
    Pool pool(connectionString(uji::settingsUji(dbname_, dataDir_).rapor), satu);
    int dalam = pool.run([&](pqxx::connection&) {
        return pool.run([](pqxx::connection& cx) {
            pqxx::nontransaction tx(cx);
            return tx.exec("SELECT 7")[0][0].as<int>();
        });
    });
    EXPECT_EQ(dalam, 7);
    EXPECT_LE(pool.openCount(), 2u);
}
