// The Dapodik connection check and the address pull against a fresh copy of
// each fixture database: the report-card copy of DbTest and a Dapodik copy.
// Events are recorded by a stand-in shell context.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/operations.h"
#include "core/db/pool.h"
#include "tests/db/db_fixture.h"

using namespace sorvanta;
using nlohmann::json;

namespace {

constexpr const char* kKejadian = "tarik-alamat-progress";
constexpr const char* kTidakTerhubung =
    "Dapodik tidak terhubung (tidak terpasang di komputer yang sama dengan Wirantu).";

using uji::idSiswa;

json progres(std::int64_t persen, std::int64_t berhasil, std::int64_t total, const std::string& pesan) {
    return json(TarikAlamatProgress{persen, berhasil, total, pesan});
}
const json kMenghubungkan = progres(0, 0, 0, "Menghubungkan ke database Dapodik...");
const json kMengambil = progres(5, 0, 0, "Mengambil data alamat murid dari Dapodik...");

class UjiDapodik : public uji::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        dapodik_ = std::make_unique<uji::DapodikCopy>();
        app_ = appDenganDapodik(dapodikSettings());
    }
    void TearDown() override {
        DbTest::TearDown();
        dapodik_.reset();
    }

    // The Dapodik settings of the test's own copy.
    DbSettings dapodikSettings() {
        return {settingsDasar().dapodik.host, settingsDasar().dapodik.port, settingsDasar().dapodik.user,
                settingsDasar().dapodik.password, dapodik_->name()};
    }
    Settings settingsDasar() { return uji::settingsUji(dbname_, dataDir_); }

    // An App on the test's report-card copy with these Dapodik settings,
    // its pool opened and its events recorded by `shell_`.
    std::unique_ptr<App> appDenganDapodik(const DbSettings& dapodik) {
        Settings s = settingsDasar();
        s.dapodik = dapodik;
        auto app = std::make_unique<App>(s);
        app->setShellContext(&shell_);
        ::testing::internal::CaptureStdout();
        app->openPool();
        ::testing::internal::GetCapturedStdout();
        return app;
    }

    // Runs the pull with standard output captured into `keluaran_`.
    ActionResponse tarik(App& app) {
        ::testing::internal::CaptureStdout();
        ActionResponse r = app.JalankanTarikAlamat();
        keluaran_ += ::testing::internal::GetCapturedStdout();
        return r;
    }
    ActionResponse tarik() { return tarik(app()); }

    DapodikStatus cek(App& app) {
        ::testing::internal::CaptureStdout();
        DapodikStatus s = app.CekKoneksiDapodik();
        keluaran_ += ::testing::internal::GetCapturedStdout();
        return s;
    }

    // The payloads of the recorded events; every event must be the pull's.
    std::vector<json> kejadian() {
        std::vector<json> out;
        for (const auto& e : shell_.events()) {
            EXPECT_EQ(e.name, kKejadian);
            out.push_back(e.payload);
        }
        return out;
    }

    std::string alamat(const std::string& nn) {
        return nilai("SELECT COALESCE(alamat_siswa, '<null>') FROM tabel_siswa WHERE peserta_didik_id = '" +
                     idSiswa(nn) + "'");
    }

    std::unique_ptr<uji::DapodikCopy> dapodik_;
    uji::RecordingShell shell_;
    std::string keluaran_;
};

// ---- Addresses ---------------------------------------------------------------

TEST_F(UjiDapodik, AlamatDisusunDariDapodik) {
    auto hasil = tarik();
    EXPECT_EQ(hasil.status, "success");
    // Student 99 is in Dapodik only: counted in the total, not a success.
    EXPECT_EQ(hasil.message,
              "Proses penarikan alamat selesai! Total 27 dari 28 alamat murid berhasil disinkronkan ke Wirantu.");

    const std::pair<const char*, const char*> kAlamat[] = {
        // Every region code of the fixture's upper levels ends in blanks.
        {"01", "Jl. Melati No. 4, RT/RW 007/003, Desa/Kel. Karangsari, Kec. Karangsari, Kab. Karangsari"},
        // The village is stored as "Desa/Kel. Cibening": the prefix once.
        {"02", "Kp. Cikadu, RT/RW 012/004, Desa/Kel. Cibening, Kec. Karangsari, Kab. Karangsari"},
        {"03", "Jl. Kenanga No. 7, RT/RW 000/000, Desa/Kel. Karangsari, Kec. Karangsari, Kab. Karangsari"},
        {"04", "Jl. Mawar No. 9, RT/RW 000/002, Desa/Kel. Sukamulya, Kec. Sukamulya, Kab. Karangsari"},
        {"05", "Kp. Babakan, RT/RW -03/001, Desa/Kel. Karangsari, Kec. Karangsari, Kab. Karangsari"},
        {"06", "Jl. Anggrek No. 12, RT/RW 000/000, Desa/Kel. Mekarjaya, Kec. Sukamulya, Kab. Karangsari"},
        // No region code, and an unknown one: the names are skipped.
        {"07", "Jl. Sawo No. 1, RT/RW 000/005, Desa/Kel. , , "},
        {"08", "Perum Griya Asri Blok C-3, RT/RW 1234/010, Desa/Kel. , , "},
        // Not pulled: a NULL street in Dapodik (25), no Dapodik row (27, 30).
        {"25", "<null>"},
        {"27", "Jl. Kutilang No. 5"},
        {"30", "Jl. Merak No. 4"},
    };
    for (const auto& [nn, harapan] : kAlamat) EXPECT_EQ(alamat(nn), harapan) << "student " << nn;
}

TEST_F(UjiDapodik, TarikDuaKaliMenulisDanMenghitungLagi) {
    auto pertama = tarik();
    const std::string sidik = nilai("SELECT md5(string_agg(t::text, ',' ORDER BY t::text)) FROM tabel_siswa t");
    auto kedua = tarik();
    EXPECT_EQ(kedua.status, "success");
    EXPECT_EQ(kedua.message, pertama.message);
    EXPECT_EQ(nilai("SELECT md5(string_agg(t::text, ',' ORDER BY t::text)) FROM tabel_siswa t"), sidik);
    auto k = kejadian();
    ASSERT_EQ(k.size(), 12u);
    EXPECT_EQ(k.back(), progres(100, 27, 28, "Selesai! Berhasil menyinkronkan 27 alamat murid."));
    EXPECT_EQ(std::vector<json>(k.begin(), k.begin() + 6), std::vector<json>(k.begin() + 6, k.end()));
}

// ---- Events -------------------------------------------------------------------

struct KasusUrutan {
    const char* nama;
    const char* siapkan;  // SQL on the Dapodik copy
    std::vector<json> setelahBaca;
};
void PrintTo(const KasusUrutan& k, std::ostream* os) { *os << k.nama; }

// Each case keeps only students of the report-card database, so every row
// read is a success and `berhasil` follows the row number.
const KasusUrutan kKasusUrutan[] = {
    {"dua_puluh_lima_baris",
     "DELETE FROM peserta_didik WHERE peserta_didik_id = 'a1000000-0000-4000-8000-000000000099';"
     "UPDATE peserta_didik SET alamat_jalan = NULL WHERE peserta_didik_id IN "
     "('a1000000-0000-4000-8000-000000000001', 'a1000000-0000-4000-8000-000000000002')",
     {progres(40, 10, 25, "Memproses 10 dari 25 murid (40%)..."),
      progres(80, 20, 25, "Memproses 20 dari 25 murid (80%)..."),
      progres(100, 25, 25, "Memproses 25 dari 25 murid (100%)..."),
      progres(100, 25, 25, "Selesai! Berhasil menyinkronkan 25 alamat murid.")}},
    {"tujuh_baris",
     "UPDATE peserta_didik SET alamat_jalan = NULL WHERE peserta_didik_id > 'a1000000-0000-4000-8000-000000000007'",
     {progres(100, 7, 7, "Memproses 7 dari 7 murid (100%)..."),
      progres(100, 7, 7, "Selesai! Berhasil menyinkronkan 7 alamat murid.")}},
    {"tiga_puluh_baris",
     "DELETE FROM peserta_didik WHERE peserta_didik_id = 'a1000000-0000-4000-8000-000000000099';"
     "UPDATE peserta_didik SET alamat_jalan = 'Jl. Baru No. 1' WHERE peserta_didik_id = "
     "'a1000000-0000-4000-8000-000000000025';"
     "INSERT INTO peserta_didik (peserta_didik_id, nama, alamat_jalan, rt, rw, kode_wilayah) VALUES "
     "('a1000000-0000-4000-8000-000000000027', 'BUNGA CITRA LESTARI', 'Jl. Kutilang No. 5', '1', '1', '28050101'),"
     "('a1000000-0000-4000-8000-000000000030', 'DEWI KARTIKA SARI', 'Jl. Merak No. 4', '2', '2', '28050101')",
     // The row that is both the thirtieth and the last reports once.
     {progres(33, 10, 30, "Memproses 10 dari 30 murid (33%)..."),
      progres(66, 20, 30, "Memproses 20 dari 30 murid (66%)..."),
      progres(100, 30, 30, "Memproses 30 dari 30 murid (100%)..."),
      progres(100, 30, 30, "Selesai! Berhasil menyinkronkan 30 alamat murid.")}},
};

class UrutanKejadian : public UjiDapodik, public ::testing::WithParamInterface<KasusUrutan> {};

TEST_P(UrutanKejadian, SetiapSepuluhBarisDanBarisTerakhir) {
    const auto& k = GetParam();
    dapodik_->sql(k.siapkan);
    auto hasil = tarik();
    EXPECT_EQ(hasil.status, "success") << hasil.message;

    std::vector<json> harapan = {kMenghubungkan, kMengambil};
    harapan.insert(harapan.end(), k.setelahBaca.begin(), k.setelahBaca.end());
    EXPECT_EQ(kejadian(), harapan);
}

INSTANTIATE_TEST_SUITE_P(UjiDapodik, UrutanKejadian, ::testing::ValuesIn(kKasusUrutan),
                         [](const auto& info) { return std::string(info.param.nama); });

// ---- Failures of the pull -------------------------------------------------------

TEST_F(UjiDapodik, TanpaPoolWirantuLangsungGagal) {
    auto tanpa = appTanpaPool();
    tanpa->setShellContext(&shell_);
    auto hasil = tarik(*tanpa);
    EXPECT_EQ(hasil.status, "error");
    EXPECT_EQ(hasil.message, "Koneksi database Wirantu belum siap.");
    EXPECT_TRUE(kejadian().empty());
}

TEST_F(UjiDapodik, DapodikTidakBerjalan) {
    DbSettings tertutup = dapodikSettings();
    tertutup.port = uji::portTertutup();
    auto app = appDenganDapodik(tertutup);

    auto hasil = tarik(*app);
    EXPECT_EQ(hasil.status, "error");
    EXPECT_EQ(hasil.message, kTidakTerhubung);
    EXPECT_EQ(kejadian(), std::vector<json>{kMenghubungkan});

    auto status = cek(*app);
    EXPECT_FALSE(status.terhubung);
    EXPECT_EQ(status.pesan, kTidakTerhubung);
    EXPECT_EQ(status.total_alamat, 0);
}

TEST_F(UjiDapodik, ParameterDitolakSebelumTersambung) {
    // A NUL byte (possible in the settings file) cuts the quoted value short,
    // so libpq refuses the whole connection string.
    DbSettings rusak = dapodikSettings();
    rusak.password = std::string("ab\0cd", 5);
    auto app = appDenganDapodik(rusak);

    auto hasil = tarik(*app);
    EXPECT_EQ(hasil.status, "error");
    EXPECT_EQ(hasil.message, "Gagal membuka koneksi database Dapodik.");
    EXPECT_EQ(kejadian(), std::vector<json>{kMenghubungkan});

    auto status = cek(*app);
    EXPECT_FALSE(status.terhubung);
    EXPECT_EQ(status.pesan, "Gagal menghubungkan ke Dapodik lokal.");
    EXPECT_EQ(status.total_alamat, 0);
}

TEST_F(UjiDapodik, TidakAdaAlamat) {
    dapodik_->sql("UPDATE peserta_didik SET alamat_jalan = NULL");
    auto hasil = tarik();
    EXPECT_EQ(hasil.status, "warning");
    EXPECT_EQ(hasil.message, "Tidak ada data alamat yang dapat ditarik dari Dapodik.");
    EXPECT_EQ(kejadian(), (std::vector<json>{kMenghubungkan, kMengambil}));
}

TEST_F(UjiDapodik, QueryDapodikGagal) {
    dapodik_->sql("REVOKE SELECT ON ref.mst_wilayah FROM dapodik_user");
    auto hasil = tarik();
    EXPECT_EQ(hasil.status, "error");
    EXPECT_EQ(hasil.message, "Gagal membaca query Dapodik: permission denied for table mst_wilayah");
    EXPECT_EQ(kejadian(), (std::vector<json>{kMenghubungkan, kMengambil}));
    EXPECT_EQ(alamat("01"), "Jl. Melati No. 4, Karangsari");
}

TEST_F(UjiDapodik, StatementUpdateTidakDapatDisiapkan) {
    sql("ALTER TABLE tabel_siswa RENAME COLUMN alamat_siswa TO alamat_lama");
    auto hasil = tarik();
    EXPECT_EQ(hasil.status, "error");
    EXPECT_EQ(hasil.message,
              "Gagal menyiapkan statement update Wirantu: column \"alamat_siswa\" of relation "
              "\"tabel_siswa\" does not exist");
    EXPECT_EQ(kejadian(), (std::vector<json>{kMenghubungkan, kMengambil}));
}

// One update the database refuses is counted apart: the rows before and
// after it are written, each on its own, and the answer says why one failed.
TEST_F(UjiDapodik, SatuUpdateDitolakDihitungTerpisah) {
    sql(R"(CREATE FUNCTION tolak_siswa_11() RETURNS trigger LANGUAGE plpgsql AS $$
           BEGIN RAISE EXCEPTION 'ditolak untuk uji'; END $$;
           CREATE TRIGGER tolak BEFORE UPDATE ON tabel_siswa FOR EACH ROW
           WHEN (NEW.peserta_didik_id = 'a1000000-0000-4000-8000-000000000011') EXECUTE FUNCTION tolak_siswa_11())");
    auto hasil = tarik();
    EXPECT_EQ(hasil.status, "warning");
    EXPECT_EQ(hasil.message,
              "Proses penarikan alamat selesai! Total 26 dari 28 alamat murid berhasil disinkronkan ke Wirantu. "
              "1 alamat gagal ditulis: ditolak database (ditolak untuk uji).");
    EXPECT_EQ(alamat("11"), "Jl. Pahlawan No. 21");
    EXPECT_EQ(nilai("SELECT count(*) FROM tabel_siswa WHERE alamat_siswa LIKE '%, RT/RW %'"), "26");
    EXPECT_EQ(kejadian().back(), progres(100, 26, 28, "Selesai! Berhasil menyinkronkan 26 alamat murid."));
    EXPECT_NE(
        isiLog().find("[WARN] Sinkronisasi alamat: 1 alamat gagal ditulis: ditolak database (ditolak untuk uji)."),
        std::string::npos)
        << isiLog();
}

// The server ends the connection in the middle of the run: that row is
// tried again on a fresh connection with the statement prepared again; a
// row that ends its connection every time is counted as failed after its
// second try and the run goes on.
TEST_F(UjiDapodik, KoneksiPutusDiTengahJalan) {
    sql(R"(CREATE FUNCTION putus_di_siswa_11() RETURNS trigger LANGUAGE plpgsql AS $$
           BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5); RETURN NEW; END $$;
           CREATE TRIGGER putus BEFORE UPDATE ON tabel_siswa FOR EACH ROW
           WHEN (NEW.peserta_didik_id = 'a1000000-0000-4000-8000-000000000011') EXECUTE FUNCTION putus_di_siswa_11())");
    const std::string putus = "SELECT sessions_killed FROM pg_stat_database WHERE datname = current_database()";
    const std::string sebelum = nilai(putus);
    auto hasil = tarik();
    EXPECT_EQ(hasil.status, "warning");
    EXPECT_EQ(hasil.message,
              "Proses penarikan alamat selesai! Total 26 dari 28 alamat murid berhasil disinkronkan ke Wirantu. "
              "1 alamat gagal ditulis: koneksi ke database terputus.");
    EXPECT_EQ(alamat("11"), "Jl. Pahlawan No. 21");
    EXPECT_EQ(nilai("SELECT count(*) FROM tabel_siswa WHERE alamat_siswa LIKE '%, RT/RW %'"), "26");
    EXPECT_EQ(kejadian().size(), 6u);
    // The connection really was ended by the server, once for each try.
    EXPECT_EQ(std::stoi(nilai(putus)), std::stoi(sebelum) + 2);
}

// The report-card server (a cluster of this test alone) stops while the
// large school is pulled. Back within a second: the pull waits, goes on from
// the row it reached and writes every row. Away for good: after a few
// seconds of re-tries the rows left are counted as failed, the answer says
// how many and why, and the log warns.
TEST_F(UjiDapodik, ServerBerhentiDiTengahTarik) {
    uji::KlasterPribadi k;
    k.start();
    const std::string rahasia = "klaster tarik alamat";
    {
        auto cx = k.soket();
        pqxx::nontransaction tx(*cx);
        tx.exec("ALTER ROLE postgres PASSWORD " + tx.quote(rahasia));
        tx.exec("CREATE DATABASE rapor");
    }
    auto sqlRapor = [&](const std::string& statement) {
        auto cx = k.soket("rapor");
        pqxx::nontransaction tx(*cx);
        return tx.exec(statement);
    };
    sqlRapor(uji::sqlFile("rapor_schema.sql"));
    sqlRapor(uji::sqlFile("rapor_seed.sql"));
    sqlRapor(uji::sqlFile("generate_large.sql"));
    dapodik_->sql(uji::sqlFile("generate_large_dapodik.sql"));

    Settings s = settingsDasar();
    s.dapodik = dapodikSettings();
    s.rapor = {"127.0.0.1", k.port(), "postgres", rahasia, "rapor"};
    App a(s);
    a.setShellContext(&shell_);
    ::testing::internal::CaptureStdout();
    a.openPool();
    ::testing::internal::GetCapturedStdout();

    auto tertulis = [&] {
        return sqlRapor("SELECT count(*) FROM tabel_siswa WHERE alamat_siswa LIKE '%, RT/RW %'")[0][0].as<int>();
    };
    auto mulaiServer = [&] { return sqlRapor("SELECT pg_postmaster_start_time()::text")[0][0].as<std::string>(); };
    // Starts a pull and comes back once it has written a fifth of the rows.
    auto tarikLaluTunggu = [&] {
        const std::size_t dari = shell_.events().size();
        auto tarikan = std::async(std::launch::async, [&] { return a.JalankanTarikAlamat(); });
        for (int i = 0; i < 3000; ++i) {
            const auto e = shell_.events();
            bool lewat = false;
            for (std::size_t j = dari; j < e.size(); ++j) lewat = lewat || e[j].payload["persen"].get<int>() >= 20;
            if (lewat) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return tarikan;
    };

    const std::string mulaiPertama = mulaiServer();
    ::testing::internal::CaptureStdout();
    auto tarikan = tarikLaluTunggu();
    k.stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    k.start();
    auto hasil = tarikan.get();
    ::testing::internal::GetCapturedStdout();
    ASSERT_NE(mulaiServer(), mulaiPertama) << "the server was really stopped";
    EXPECT_EQ(hasil.status, "success") << hasil.message;
    EXPECT_EQ(hasil.message,
              "Proses penarikan alamat selesai! Total 1977 dari 1978 alamat murid berhasil disinkronkan ke Wirantu.");
    EXPECT_EQ(tertulis(), 1977);

    // Away for longer than the re-tries wait.
    sqlRapor("UPDATE tabel_siswa SET alamat_siswa = 'lama'");
    ::testing::internal::CaptureStdout();
    tarikan = tarikLaluTunggu();
    k.stop();
    hasil = tarikan.get();
    ::testing::internal::GetCapturedStdout();
    k.start();
    EXPECT_EQ(hasil.status, "warning");
    std::smatch m;
    // The row being written as the server went may have landed: it is
    // counted apart and named, never as failed.
    ASSERT_TRUE(std::regex_match(hasil.message, m,
                                 std::regex(R"(Proses penarikan alamat selesai! Total (\d+) dari 1978 alamat murid )"
                                            R"(berhasil disinkronkan ke Wirantu\. (\d+) alamat gagal ditulis: )"
                                            R"(koneksi ke database terputus\.)"
                                            R"(( 1 alamat tidak pasti tertulis: koneksi terputus saat menulisnya; )"
                                            R"(periksa alamat murid [0-9a-f-]{36}\.)?)")))
        << hasil.message;
    const int berhasil = std::stoi(m[1]);
    const int gagal = std::stoi(m[2]);
    const int ragu = m[3].matched ? 1 : 0;
    EXPECT_GT(gagal, 0);
    EXPECT_EQ(berhasil + gagal + ragu, 1977) << "every row is written or counted";
    EXPECT_GE(tertulis(), berhasil);
    EXPECT_LE(tertulis(), berhasil + ragu);
    EXPECT_NE(isiLog().find("[WARN] Sinkronisasi alamat: " + std::to_string(gagal) +
                            " alamat gagal ditulis: koneksi ke database terputus."),
              std::string::npos);
}

// ---- What stays behind -------------------------------------------------------------

TEST_F(UjiDapodik, HanyaDuaBarisInfoDicatat) {
    const std::string sebelum = isiLog();
    tarik();
    const std::string baru = isiLog().substr(sebelum.size());
    EXPECT_TRUE(std::regex_match(
        baru, std::regex(R"(\[[-0-9: ]+\] \[INFO\] Memulai sinkronisasi 28 alamat dari Dapodik ke Wirantu\n)"
                         R"(\[[-0-9: ]+\] \[INFO\] Sinkronisasi alamat selesai: 27/28 berhasil\n)")))
        << baru;
    EXPECT_EQ(keluaran_,
              "[INFO] Memulai sinkronisasi 28 alamat dari Dapodik ke Wirantu\n"
              "[INFO] Sinkronisasi alamat selesai: 27/28 berhasil\n");

    // Error paths and the check log nothing at all.
    const std::string setelahTarik = isiLog();
    keluaran_.clear();
    cek(app());
    DbSettings tertutup = dapodikSettings();
    tertutup.port = uji::portTertutup();
    auto mati = appDenganDapodik(tertutup);
    const std::string setelahApp = isiLog();
    tarik(*mati);
    cek(*mati);
    EXPECT_EQ(isiLog(), setelahApp);
    EXPECT_EQ(keluaran_, "");
    EXPECT_EQ(setelahApp.find(dapodikSettings().password), std::string::npos);
}

TEST_F(UjiDapodik, SumberDayaDilepas) {
    tarik();
    // The report-card connection is back in the pool, without the statement.
    EXPECT_EQ(app().db()->idleCount(), 1u);
    auto sisa = app().db()->run([](pqxx::connection& cx) {
        pqxx::nontransaction tx(cx);
        return tx.exec("SELECT count(*) FROM pg_prepared_statements")[0][0].as<int>();
    });
    EXPECT_EQ(sisa, 0);
    // No Dapodik connection outlives the call (the server may take a moment
    // to see a closed connection go).
    const std::string sesiDapodik =
        "SELECT count(*) FROM pg_stat_activity WHERE usename = 'dapodik_user' AND datname = '" + dapodik_->name() + "'";
    int terbuka = -1;
    for (int i = 0; i < 100 && terbuka != 0; ++i) {
        if (i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        terbuka = dapodik_->sql(sesiDapodik)[0][0].as<int>();
    }
    EXPECT_EQ(terbuka, 0);
}

// ---- Scale ----------------------------------------------------------------------

// The large school on both sides, with 22 more streets in Dapodik: 2,000
// rows to pull, with a progress event every ten. Its time against its
// pauses (one per ten rows) is a figure of bench/run, measured there beside
// the bare statements, not here against the clock of a shared machine.
TEST_F(UjiDapodik, SekolahBesar) {
    loadLargeSchool();
    dapodik_->sql(uji::sqlFile("generate_large_dapodik.sql"));
    dapodik_->sql(
        "UPDATE peserta_didik SET alamat_jalan = 'Jl. Tambahan No. 1' WHERE peserta_didik_id IN "
        "(SELECT md5('siswa-' || i)::uuid FROM generate_series(40, 880, 40) AS i)");
    const std::size_t n = 2000;
    auto hasil = tarik();

    // Student 99 of the small seed is in Dapodik only.
    EXPECT_EQ(hasil.message,
              "Proses penarikan alamat selesai! Total 1999 dari 2000 alamat murid berhasil "
              "disinkronkan ke Wirantu.");
    EXPECT_EQ(kejadian().size(), 2 + n / 10 + 1);
}

// ---- The connection check ----------------------------------------------------------

TEST_F(UjiDapodik, CekKoneksiTigaJawaban) {
    auto status = cek(app());
    EXPECT_TRUE(status.terhubung);
    EXPECT_EQ(status.pesan, "Dapodik aktif! Ditemukan 28 data alamat peserta didik siap disinkronkan.");
    EXPECT_EQ(status.total_alamat, 28);

    DbSettings salah = dapodikSettings();
    salah.password = "bukan-kata-sandinya";
    status = cek(*appDenganDapodik(salah));
    EXPECT_FALSE(status.terhubung);
    EXPECT_EQ(status.pesan, kTidakTerhubung);
    EXPECT_EQ(status.total_alamat, 0);

    dapodik_->sql("REVOKE SELECT ON peserta_didik FROM dapodik_user");
    status = cek(app());
    EXPECT_TRUE(status.terhubung);
    EXPECT_EQ(status.pesan, "Terhubung ke Dapodik, namun gagal membaca tabel peserta_didik.");
    EXPECT_EQ(status.total_alamat, 0);

    EXPECT_TRUE(kejadian().empty());
    EXPECT_EQ(keluaran_, "");
}

// Both operations are the administrator's: outside a session neither runs.
TEST_F(UjiDapodik, TanpaSesiAdminDitolak) {
    auto tarikan = callOperation(app(), "JalankanTarikAlamat", "[]");
    ASSERT_TRUE(tarikan.ok);
    EXPECT_EQ(json::parse(tarikan.json), (json{{"status", "error"}, {"message", kPesanSesiBerakhir}}));
    auto status = callOperation(app(), "CekKoneksiDapodik", "[]");
    ASSERT_TRUE(status.ok);
    EXPECT_EQ(json::parse(status.json), (json{{"terhubung", false}, {"pesan", ""}, {"total_alamat", 0}}));
    EXPECT_TRUE(kejadian().empty());
    EXPECT_EQ(alamat("01"), "Jl. Melati No. 4, Karangsari");
}

}  // namespace
