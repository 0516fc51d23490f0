// Database tests run against the throwaway cluster of scripts/test-db: each
// test gets a fresh copy of the fixture database and its own App on it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <pqxx/pqxx>

#include "core/app.h"
#include "core/config/settings.h"

namespace uji {

// A pick list as (id, nama) pairs, easy to compare and print.
using Daftar = std::vector<std::pair<std::string, std::string>>;
Daftar pasangan(const std::vector<sorvanta::SelectOption>& opsi);

// GetSemester() of the fixture, newest first.
inline const Daftar kSemesterFixture = {
    {"20251", "2025/2026 Ganjil"}, {"20242", "2024/2025 Genap"}, {"20241", "2024/2025 Ganjil"}};

// Fixture ids (the legend of tests/sql/rapor_seed.sql): a student, teacher,
// class or class member by its number, the school with its name, and Zahra,
// student 01.
inline std::string idSiswa(const std::string& nn) { return "a1000000-0000-4000-8000-0000000000" + nn; }
inline std::string idGuru(const std::string& tt) { return "b1000000-0000-4000-8000-0000000000" + tt; }
inline std::string idKelas(const std::string& kode, const std::string& semester = "20251") {
    return "ce000000-0000-4000-8000-" + semester + "00000" + kode;
}
inline std::string idAnggota(const std::string& nn, const std::string& semester = "20251",
                             const std::string& slot = "001") {
    return "a2000000-0000-4000-8000-" + semester + slot + "00" + nn;
}
inline const std::string kSekolah = "5e000000-0000-4000-8000-000000000001";
inline const std::string kNamaSekolah = "SMP Negeri 2 Karangsari";
inline const std::string kZahra = "a1000000-0000-4000-8000-000000000001";

// SORVANTA_* and PG* values of the cluster's env file.
const std::map<std::string, std::string>& envCluster();

// Settings for an App on database `dbname` of the cluster, logging into `dataDir`.
sorvanta::Settings settingsUji(const std::string& dbname, const std::filesystem::path& dataDir);

// A loopback port nobody listens on: bound by the system, then let go.
int portTertutup();

// A superuser connection to database `dbname` of the cluster.
std::unique_ptr<pqxx::connection> koneksiAdmin(const std::string& dbname = "postgres");

// A fresh copy of dapodik_template (readable by dapodik_user) for one test,
// dropped when the object goes.
class DapodikCopy {
public:
    // A copy of `templat` (the fixture in another encoding, say).
    explicit DapodikCopy(const std::string& templat = "dapodik_template");
    ~DapodikCopy();
    DapodikCopy(const DapodikCopy&) = delete;
    DapodikCopy& operator=(const DapodikCopy&) = delete;

    const std::string& name() const { return dbname_; }
    // Runs SQL on the copy as superuser (for setup and assertions).
    pqxx::result sql(const std::string& statement);

private:
    std::string dbname_;
};

// A cluster of one test alone, made with scripts/pg-cluster, so that the
// test may stop and start its server. It lives under /tmp because the server
// runs as the postgres user, which cannot enter root's folders.
class KlasterPribadi {
public:
    KlasterPribadi();
    ~KlasterPribadi();
    KlasterPribadi(const KlasterPribadi&) = delete;
    KlasterPribadi& operator=(const KlasterPribadi&) = delete;

    // Starts the server (made on the first start), on the port it had before
    // when that is still free.
    void start();
    // Stops it at once ("fast": sessions are ended).
    void stop();
    int port() const;
    // Superuser work goes through the cluster's Unix socket, which needs no
    // password; `dbname` names the database.
    std::unique_ptr<pqxx::connection> soket(const std::string& dbname = "postgres") const;

private:
    void skrip(const std::string& argumen) const;

    std::filesystem::path dir_;
};

// A shell context that records every event it is given, in order.
class RecordingShell : public sorvanta::ShellContext {
public:
    struct Event {
        std::string name;
        nlohmann::json payload;
    };
    void emitEvent(const std::string& name, const nlohmann::json& payload) override {
        std::lock_guard lock(mu_);
        events_.push_back({name, payload});
    }
    void requestMaximise() override {}
    std::vector<Event> events() {
        std::lock_guard lock(mu_);
        return events_;
    }

private:
    std::mutex mu_;
    std::vector<Event> events_;
};

// The text of a file of tests/sql.
std::string sqlFile(const std::string& name);

class DbTest : public ::testing::Test {
protected:
    // The template the test's database is copied from.
    virtual std::string templat() const { return "rapor_template"; }
    void SetUp() override;
    void TearDown() override;

    // The App under test, its pool opened as at start-up.
    sorvanta::App& app() { return *app_; }
    // A fresh App on the same database with the pool not opened.
    std::unique_ptr<sorvanta::App> appTanpaPool();

    // Runs SQL on the test database as superuser (for setup and assertions).
    pqxx::result sql(const std::string& statement);
    // The single value of a one-row, one-column query, as text ("" for NULL).
    std::string nilai(const std::string& statement);
    // Everything the App wrote to app.log so far.
    std::string isiLog();
    // Loads the large school's generator into the test database.
    void loadLargeSchool();
    // Makes every INSERT into `tabel` sleep a second inside its transaction
    // (a test-only trigger), so that a second call can be started meanwhile.
    void tidurSaatMenambah(const std::string& tabel);
    // Waits (up to 5 s) until `jumlah` sessions on the test database sleep
    // in pg_sleep or wait for a lock; false when they never do.
    bool tungguSesi(int jumlah);

    std::string dbname_;
    std::filesystem::path dataDir_;
    std::unique_ptr<sorvanta::App> app_;
};

}  // namespace uji
