/*
 * Gives each database test a PostgreSQL database, a data folder and an App of its own, and removes
 * them afterwards. The cluster's address and logins come from an env file that is parsed once and
 * shared by the whole process. Settings for the App and admin connections are both built from it.
 * Databases are cloned from templates under names unique to the process and the copy, so tests can
 * run side by side. Setup SQL and assertions each open a short-lived admin connection, apart from
 * the App's own pool.
 */
#include "tests/db/db_fixture.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#ifdef _WIN32
#include <process.h>
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace uji {

namespace fs = std::filesystem;

// Parsed on the first call and kept. If the parsing throws, the static stays uninitialised and the
// next call tries again.
const std::map<std::string, std::string>& envCluster() {
    static const std::map<std::string, std::string> env = [] {
        std::map<std::string, std::string> m;
        const char* file = std::getenv("SORVANTA_TEST_DB_ENV");
        if (!file) throw std::runtime_error("SORVANTA_TEST_DB_ENV is not set (run the tests through ctest)");
        std::ifstream in(file);
        if (!in) throw std::runtime_error(std::string("cannot read ") + file);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("export ", 0) == 0) line.erase(0, 7);
            auto eq = line.find('=');
            // Splits at the first '=' only: "export A=b=c" gives key "A" and value "b=c". Quotes
            // around a value would be kept as part of it.
            if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
            m[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return m;
    }();
    return env;
}

sorvanta::Settings settingsUji(const std::string& dbname, const fs::path& dataDir) {
    const auto& e = envCluster();
    sorvanta::Settings s;
    // A missing key throws from at(), so an incomplete env file fails here and not later as a
    // failed login. Only this database name comes from the caller; the dapodik one is taken from
    // the env file.
    s.rapor = {e.at("SORVANTA_RAPOR_HOST"), std::stoi(e.at("SORVANTA_RAPOR_PORT")), e.at("SORVANTA_RAPOR_USER"),
               e.at("SORVANTA_RAPOR_PASSWORD"), dbname};
    s.dapodik = {e.at("SORVANTA_DAPODIK_HOST"), std::stoi(e.at("SORVANTA_DAPODIK_PORT")), e.at("SORVANTA_DAPODIK_USER"),
                 e.at("SORVANTA_DAPODIK_PASSWORD"), e.at("SORVANTA_DAPODIK_DBNAME")};
    s.dataDir = dataDir;
    return s;
}

std::unique_ptr<pqxx::connection> koneksiAdmin(const std::string& dbname) {
    sorvanta::DbSettings db = settingsUji(dbname, {}).rapor;
    return std::make_unique<pqxx::connection>(sorvanta::connectionString(db));
}

// sin_port stays 0, which makes bind choose a free port; getsockname then writes the chosen one
// back into the address. listen is never called.
int portTertutup() {
#ifdef _WIN32
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
    const auto fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
#ifdef _WIN32
    ::closesocket(fd);
#else
    ::close(fd);
#endif
    return ntohs(a.sin_port);
}

Daftar pasangan(const std::vector<sorvanta::SelectOption>& opsi) {
    Daftar out;
    for (const auto& o : opsi) out.emplace_back(o.id, o.nama);
    return out;
}

namespace {
// A copy of the files: half the server's work of the default copy through
// the write-ahead log, for a small database on a cluster without fsync.
constexpr const char* kSalinCepat = " STRATEGY FILE_COPY";

// A database name of its own for each copy this process makes.
std::string freshName(const char* prefix) {
    // One counter serves all prefixes and threads, and the pid keeps parallel test processes
    // apart: in process 4711 the names could run "uji_4711_0", "dapodik_uji_4711_1".
    static std::atomic<int> counter{0};
    return prefix + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}
}  // namespace

DapodikCopy::DapodikCopy(const std::string& templat) : dbname_(freshName("dapodik_uji_")) {
    auto cx = koneksiAdmin();
    // CREATE DATABASE cannot run inside a transaction block, hence nontransaction. The session is
    // on "postgres" because PostgreSQL refuses to copy a template that other sessions are
    // connected to.
    pqxx::nontransaction tx(*cx);
    tx.exec("CREATE DATABASE " + tx.quote_name(dbname_) + " TEMPLATE " + tx.quote_name(templat) + kSalinCepat);
}

DapodikCopy::~DapodikCopy() {
    try {
        auto cx = koneksiAdmin();
        pqxx::nontransaction tx(*cx);
        // FORCE ends sessions still open on the copy, which would otherwise make the drop fail. No
        // exception may leave a destructor, so a failed drop is swallowed.
        tx.exec("DROP DATABASE IF EXISTS " + tx.quote_name(dbname_) + " WITH (FORCE)");
    } catch (...) {
    }
}

pqxx::result DapodikCopy::sql(const std::string& statement) {
    auto cx = koneksiAdmin(dbname_);
    pqxx::nontransaction tx(*cx);
    return tx.exec(statement);
}

// Only picks the path and clears leftovers of an earlier process with the same pid; no server
// exists until start().
KlasterPribadi::KlasterPribadi() {
    static std::atomic<int> nomor{0};
    dir_ = fs::path("/tmp") / ("sorvanta-pool-" + std::to_string(::getpid()) + "-" + std::to_string(nomor++));
    fs::remove_all(dir_);
}

KlasterPribadi::~KlasterPribadi() {
    try {
        stop();
    } catch (...) {
    }
    // Comes after stop(), so that a running server does not lose its files underneath it.
    fs::remove_all(dir_);
}

void KlasterPribadi::start() { skrip("start " + dir_.string() + " auto"); }
void KlasterPribadi::stop() { skrip("stop " + dir_.string()); }

// Gives 0 when the port file is absent or holds no number.
int KlasterPribadi::port() const {
    std::ifstream in(dir_ / "port");
    int p = 0;
    in >> p;
    return p;
}

std::unique_ptr<pqxx::connection> KlasterPribadi::soket(const std::string& dbname) const {
    // A host that starts with a slash is a socket directory to libpq. The port is still needed, as
    // it is part of the socket file's name.
    return std::make_unique<pqxx::connection>("host=" + (dir_ / "run").string() + " port=" + std::to_string(port()) +
                                              " user=postgres dbname=" + dbname);
}

void KlasterPribadi::skrip(const std::string& argumen) const {
    // The argument reaches the shell unquoted, so it must hold no blanks or shell characters; dir_
    // is built to meet that. Only stdout is discarded, so the script's errors stay visible.
    const std::string perintah =
        (fs::path(SORVANTA_SOURCE_DIR) / "scripts/pg-cluster").string() + " " + argumen + " >/dev/null";
    if (std::system(perintah.c_str()) != 0) throw std::runtime_error("gagal: " + perintah);
}

// The order matters: the database and the folder must exist before the App is built on them and
// its pool opened.
void DbTest::SetUp() {
    dbname_ = freshName("uji_");
    {
        auto cx = koneksiAdmin();
        pqxx::nontransaction tx(*cx);
        tx.exec("CREATE DATABASE " + tx.quote_name(dbname_) + " TEMPLATE " + tx.quote_name(templat()) + kSalinCepat);
    }
#ifdef _WIN32
    // A Windows user's own folder, as a school's machine has it: a name with
    // a blank, an apostrophe and letters outside the ANSI code page.
    dataDir_ = fs::path(L"C:\\Users\\Siti Nur'aini \u015Eahab\\AppData\\Local\\Sorvanta") / dbname_;
#else
    dataDir_ = fs::temp_directory_path() / dbname_;
#endif
    fs::create_directories(dataDir_);
    app_ = std::make_unique<sorvanta::App>(settingsUji(dbname_, dataDir_));
    ::testing::internal::CaptureStdout();  // keep the echo of the log out of the test output
    app_->openPool();
    ::testing::internal::GetCapturedStdout();
}

void DbTest::TearDown() {
    // The App goes first, before its database and log folder are removed. GoogleTest calls
    // TearDown even when SetUp failed, which is why the drop says IF EXISTS.
    app_.reset();
    try {
        auto cx = koneksiAdmin();
        pqxx::nontransaction tx(*cx);
        tx.exec("DROP DATABASE IF EXISTS " + tx.quote_name(dbname_) + " WITH (FORCE)");
    } catch (...) {
    }
    fs::remove_all(dataDir_);
}

std::unique_ptr<sorvanta::App> DbTest::appTanpaPool() {
    return std::make_unique<sorvanta::App>(settingsUji(dbname_, dataDir_));
}

pqxx::result DbTest::sql(const std::string& statement) {
    auto cx = koneksiAdmin(dbname_);
    pqxx::nontransaction tx(*cx);
    return tx.exec(statement);
}

std::string DbTest::nilai(const std::string& statement) {
    auto r = sql(statement);
    // No row and NULL both give "", so a test that must tell them apart needs COUNT or COALESCE in
    // its query.
    if (r.empty() || r[0][0].is_null()) return "";
    return r[0][0].c_str();
}

std::string DbTest::isiLog() {
    std::ifstream in(dataDir_ / "app.log");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The trigger must return NEW, since a BEFORE trigger returning NULL would skip the row. It sleeps
// per row, so a two-row INSERT takes two seconds. The function's name is fixed: call this once per
// test.
void DbTest::tidurSaatMenambah(const std::string& tabel) {
    sql("CREATE FUNCTION uji_tidur() RETURNS trigger LANGUAGE plpgsql AS "
        "$$ BEGIN PERFORM pg_sleep(1); RETURN NEW; END $$; "
        "CREATE TRIGGER uji_tidur BEFORE INSERT ON " +
        tabel + " FOR EACH ROW EXECUTE FUNCTION uji_tidur()");
}

// Polls up to 500 times, 10 ms apart. With two adds of one teacher, the first asleep in the
// trigger counts 1 and the second, blocked on a lock, makes 2. The polling session neither sleeps
// in pg_sleep nor waits for a lock, so it does not count itself.
bool DbTest::tungguSesi(int jumlah) {
    const std::string q = "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = '" + dbname_ +
                          "' AND (wait_event = 'PgSleep' OR wait_event_type = 'Lock')";
    for (int i = 0; i < 500; ++i) {
        if (std::stoi(nilai(q)) >= jumlah) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string sqlFile(const std::string& name) {
    std::ifstream in(fs::path(SORVANTA_SOURCE_DIR) / "tests/sql" / name);
    // Throws here, as an unreadable file would otherwise yield an empty string and load nothing
    // unnoticed.
    if (!in) throw std::runtime_error("cannot read tests/sql/" + name);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void DbTest::loadLargeSchool() { sql(sqlFile("generate_large.sql")); }

}  // namespace uji
