// Connection settings against the throwaway cluster: "Tes Koneksi" for each
// kind of failure, saving into the settings file, the report-card pool
// replaced while calls on the old one finish, and no password anywhere the
// page or the log could see it.
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/db/access.h"
#include "core/ops/koneksi_rules.h"
#include "core/db/pool.h"
#include "tests/db/db_fixture.h"

using namespace sorvanta;
namespace fs = std::filesystem;

namespace {

using uji::kNamaSekolah;

// Fixture for the connection tests. raporRequest() and dapodikRequest() build a form that would
// succeed, and a test then spoils one field of its own copy. Databases made by otherDatabase() are
// noted in extraDatabases_ so that TearDown can drop them before the base class cleans up.
class ConnectionTest : public uji::DbTest {
protected:
    // The cluster's report-card login with the test's own database.
    PermintaanKoneksi raporRequest() {
        // The settings are built anew on each call, so a test may change its request freely. The
        // braces fill PermintaanKoneksi by position: kind, host, port, user, password, dbname.
        // Reordering those fields would mix them up here.
        const auto r = uji::settingsUji(dbname_, dataDir_).rapor;
        return {"rapor", r.host, r.port, r.user, r.password, r.dbname};
    }
    PermintaanKoneksi dapodikRequest() {
        const auto d = uji::settingsUji(dbname_, dataDir_).dapodik;
        return {"dapodik", d.host, d.port, d.user, d.password, d.dbname};
    }

    std::string settingsFileText() {
        // A missing file yields an empty string, not an error. A check that some text is absent
        // therefore also passes when nothing was written, and needs a positive check beside it.
        std::ifstream in(dataDir_ / "sorvanta.conf", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // Runs a call with the log's echo kept out of the test output.
    template <class F>
    auto quietly(F&& f) {
        ::testing::internal::CaptureStdout();
        // The result is kept in a variable so that capturing can end before returning. That rules
        // out callables returning void, which is why some lambdas below end in "return 0".
        auto r = f();
        ::testing::internal::GetCapturedStdout();
        return r;
    }

    void TearDown() override {
        for (const auto& db : extraDatabases_) {
            // Each database gets its own connection and its own catch, so one failed drop stops
            // neither the remaining drops nor the base TearDown.
            try {
                auto cx = uji::koneksiAdmin();
                // PostgreSQL refuses DROP DATABASE inside a transaction block, hence
                // nontransaction. FORCE ends sessions still open on the database, such as those of
                // a pool the App has not closed yet; without it the drop would fail.
                pqxx::nontransaction tx(*cx);
                tx.exec("DROP DATABASE IF EXISTS " + tx.quote_name(db) + " WITH (FORCE)");
            } catch (...) {
            }
        }
        uji::DbTest::TearDown();
    }

    // A second copy of the fixture whose school has another name.
    std::string otherDatabase() {
        // The name is fixed per test database, so a second call within one test would fail at
        // CREATE DATABASE because the name is taken.
        const std::string name = dbname_ + "_lain";
        {
            auto cx = uji::koneksiAdmin();
            // CREATE DATABASE cannot run inside a transaction block either. The inner scope closes
            // this server-level connection before the one to the new database is opened.
            pqxx::nontransaction tx(*cx);
            tx.exec("CREATE DATABASE " + tx.quote_name(name) + " TEMPLATE rapor_template");
        }
        // Noted right after creation and before the rename, so that the database is dropped even
        // if the UPDATE throws.
        extraDatabases_.push_back(name);
        auto cx = uji::koneksiAdmin(name);
        pqxx::nontransaction tx(*cx);
        // There is no WHERE, so each school row in the copy gets the new name. The statement
        // commits by itself under nontransaction, so connections opened later see it.
        tx.exec("UPDATE tabel_sekolah SET nama = 'SMP Negeri 9 Sukamaju'");
        return name;
    }

    std::vector<std::string> extraDatabases_;
};

// A loopback port nobody listens on (tcpmux; nothing here offers it).
constexpr int kClosedPort = 1;

// One way to break a working request. `change` edits the request in place, `reason` must equal the
// whole first line of the answer, and `clientText` must occur from the line break onwards.
struct FailureCase {
    const char* name;
    std::function<void(PermintaanKoneksi&)> change;
    const char* reason;
    const char* clientText;  // a part of the client's own text
};

}  // namespace

TEST_F(ConnectionTest, TestAnswersEachKindOfFailureInPlainWords) {
    // Compared with the log after all ten attempts, five cases for each of the two databases.
    const std::string logBefore = isiLog();
    const FailureCase cases[] = {
        {"refused_port", [](PermintaanKoneksi& r) { r.port = kClosedPort; }, kAlasanServer, "Connection refused"},
        {"unknown_host", [](PermintaanKoneksi& r) { r.host = "tidak-ada.invalid"; }, kAlasanServer,
         "could not translate host name"},
        {"wrong_password", [](PermintaanKoneksi& r) { r.password = "salah"; }, kAlasanLogin,
         "password authentication failed"},
        {"unknown_role", [](PermintaanKoneksi& r) { r.user = "guru_tamu"; }, kAlasanLogin, "guru_tamu"},
        {"missing_database", [](PermintaanKoneksi& r) { r.dbname = "dbrapor_lama"; }, kAlasanDatabase,
         "database \"dbrapor_lama\" does not exist"},
    };
    for (const auto& c : cases) {
        // `req` is a fresh copy each time round, so the change made for one case cannot leak into
        // the next.
        for (auto req : {raporRequest(), dapodikRequest()}) {
            c.change(req);
            auto answer = app().UjiKoneksi(req);
            EXPECT_EQ(answer.status, "error") << c.name;
            const auto lineBreak = answer.message.find('\n');
            // An ASSERT, because the checks below use this position: without a line break, substr
            // would return the whole message and the search for the client's text would start past
            // its end.
            ASSERT_NE(lineBreak, std::string::npos) << c.name << ": " << answer.message;
            EXPECT_EQ(answer.message.substr(0, lineBreak), c.reason) << c.name;
            // The search starts at the line break, so a match within the plain-words line does not
            // count as the client's own text.
            EXPECT_NE(answer.message.find(c.clientText, lineBreak), std::string::npos)
                << c.name << ": " << answer.message;
        }
    }
    EXPECT_EQ(isiLog(), logBefore) << "a test logs nothing";
}

TEST_F(ConnectionTest, TestReportsWhatItFound) {
    auto rapor = app().UjiKoneksi(raporRequest());
    EXPECT_EQ(rapor.status, "success") << rapor.message;
    EXPECT_NE(rapor.message.find("Terhubung ke server PostgreSQL 15."), std::string::npos) << rapor.message;
    EXPECT_NE(rapor.message.find("Ditemukan 1 sekolah dan 3 semester."), std::string::npos) << rapor.message;

    auto dapodik = app().UjiKoneksi(dapodikRequest());
    EXPECT_EQ(dapodik.status, "success") << dapodik.message;
    EXPECT_NE(dapodik.message.find("Ditemukan 28 data alamat peserta didik."), std::string::npos) << dapodik.message;

    // The right server, the wrong kind of database: reached, tables unreadable.
    auto wrongKind = raporRequest();
    // Still the report-card login and server; just the database name is taken from the other
    // connection. The login succeeds and the table query fails, which must give "warning" and not
    // "error".
    wrongKind.dbname = uji::settingsUji(dbname_, dataDir_).dapodik.dbname;
    auto answer = app().UjiKoneksi(wrongKind);
    EXPECT_EQ(answer.status, "warning");
    EXPECT_NE(answer.message.find("Namun tabel Wirantu tidak dapat dibaca.\n"), std::string::npos) << answer.message;
    EXPECT_NE(answer.message.find("tabel_sekolah"), std::string::npos) << answer.message;
}

// The dialog never holds the stored password: an empty one in the form
// means the one the program has.
TEST_F(ConnectionTest, TestWithEmptyPasswordUsesTheStoredOne) {
    auto req = raporRequest();
    req.password = "";
    EXPECT_EQ(app().UjiKoneksi(req).status, "success");
    // The same empty form sent to an App that holds no password either: there is nothing to fall
    // back on, so the answer is the login failure and not a success.
    auto none = uji::settingsUji(dbname_, dataDir_);
    none.rapor.password = "";
    App withoutPassword(none);
    auto answer = withoutPassword.UjiKoneksi(req);
    EXPECT_EQ(answer.status, "error");
    EXPECT_EQ(answer.message.substr(0, answer.message.find('\n')), kAlasanLogin) << answer.message;
}

// The dialog works before any login: the password the program holds must
// never go to a host, port or login somebody typed in. A listener stands
// in for such a server; nobody knocks on it.
TEST_F(ConnectionTest, HeldPasswordNeverGoesToAnotherServer) {
    // Non-blocking, so that accept() at the end returns at once when nobody has connected instead
    // of hanging the test.
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in `address` is still 0, which lets the kernel pick a free one; getsockname() then
    // reads back which it was.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);

    const auto held = uji::settingsUji(dbname_, dataDir_).rapor;
    std::vector<PermintaanKoneksi> others;
    // Each request leaves the password empty and differs from the held settings in one part: the
    // port, the login or the host. Any one of these must be enough to withhold the password.
    for (int i = 0; i < 3; ++i) {
        auto req = raporRequest();
        req.password = "";
        if (i == 0) req.port = port;
        if (i == 1) req.user = "pengguna_lain";
        if (i == 2) req.host = "localhost";
        others.push_back(req);
    }
    for (const auto& req : others) {
        // Testing and saving must refuse alike. If saving accepted the new address, the stored
        // password would go there on the next connection.
        EXPECT_EQ(app().UjiKoneksi(req).message, kIsiKataSandi) << req.host << ":" << req.port << " " << req.user;
        auto saved = app().SimpanPengaturanKoneksi(req);
        EXPECT_EQ(saved.status, "error");
        EXPECT_EQ(saved.message, kIsiKataSandi);
    }
    // A refused save leaves both the settings in memory and the settings file untouched.
    EXPECT_EQ(app().settings().rapor.port, held.port) << "nothing changed";
    EXPECT_FALSE(fs::exists(dataDir_ / "sorvanta.conf"));
    // The kernel completes connections into the listen queue without any accept(), so even an
    // attempt that was dropped at once would be waiting here.
    EXPECT_LT(::accept(listener, nullptr, nullptr), 0) << "no connection was made to the other server";
    // This errno means an empty queue; another one would mean that accept() failed for a different
    // reason and proved nothing.
    EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);
    ::close(listener);

    // A password set by the environment stays with its server too.
    auto s = uji::settingsUji(dbname_, dataDir_);
    // Just the password is marked as coming from the environment, so the port can still be
    // changed. The typed password does not help: the environment's value would stay in force and
    // go to the new port, so the save is refused.
    s.fromEnvironment = {"SORVANTA_RAPOR_PASSWORD"};
    App fromEnvironment(s);
    auto req = raporRequest();
    req.password = "diketik";
    req.port = port;
    auto saved = fromEnvironment.SimpanPengaturanKoneksi(req);
    EXPECT_EQ(saved.status, "error");
    EXPECT_NE(saved.message.find("variabel lingkungan"), std::string::npos) << saved.message;
}

TEST_F(ConnectionTest, StatusSaysWhyTheDatabaseCannotBeReached) {
    auto ok = app().GetPengaturanKoneksi();
    EXPECT_TRUE(ok.terhubung) << ok.pesan_server;
    EXPECT_EQ(ok.alasan, "");

    auto s = uji::settingsUji(dbname_, dataDir_);
    // An unusual text, so that finding it in the answer below could not be a coincidence.
    s.rapor.password = "sandi-keliru-7";
    App wrong(s);
    // The pool is opened with the wrong password first, so the status is asked of an App whose
    // connection has already failed.
    quietly([&] {
        wrong.openPool();
        return 0;
    });
    auto status = wrong.GetPengaturanKoneksi();
    EXPECT_FALSE(status.terhubung);
    EXPECT_EQ(status.alasan, kAlasanLogin);
    EXPECT_NE(status.pesan_server.find("password authentication failed"), std::string::npos) << status.pesan_server;
    // The whole answer is searched as the JSON the page would get, so a password in any field
    // would be found, the server's message included.
    EXPECT_EQ(nlohmann::json(status).dump().find("sandi-keliru-7"), std::string::npos);
}

// The story of the issue, in the core: a wrong password, the lists empty;
// the right one saved; the lists filled from the same App, no restart.
TEST_F(ConnectionTest, SavingTheRightPasswordReconnectsWithoutRestart) {
    auto s = uji::settingsUji(dbname_, dataDir_);
    // Kept before it is overwritten, as it is needed later for the save and for the checks on the
    // file and the log.
    const std::string right = s.rapor.password;
    s.rapor.password = "salah";
    App app2(s);
    quietly([&] {
        app2.openPool();
        return 0;
    });
    // Without a working connection the list is empty and the call does not throw.
    EXPECT_TRUE(quietly([&] { return app2.GetSekolah(); }).empty());

    auto req = raporRequest();
    req.password = "salah lagi";
    auto stillWrong = quietly([&] { return app2.SimpanPengaturanKoneksi(req); });
    // Storing and connecting are judged apart: the status tells that the values were saved, and
    // the failed connection is added to the message.
    EXPECT_EQ(stillWrong.status, "success") << "stored, though it does not work";
    EXPECT_NE(stillWrong.message.find(std::string("Namun database belum dapat dihubungi: ") + kAlasanLogin),
              std::string::npos)
        << stillWrong.message;

    req.password = right;
    auto saved = quietly([&] { return app2.SimpanPengaturanKoneksi(req); });
    EXPECT_EQ(saved.status, "success") << saved.message;
    // The full text is compared, which also shows that the "Namun database belum dapat dihubungi"
    // sentence is gone once the connection works.
    EXPECT_EQ(saved.message,
              "Pengaturan koneksi Database Wirantu disimpan. Kata sandi disimpan di berkas pengaturan yang hanya "
              "dapat dibaca pemilik akun, karena penyimpanan kredensial sistem tidak tersedia.");
    EXPECT_EQ(uji::pasangan(app2.GetSekolah()).size(), 1u);
    EXPECT_EQ(app2.GetSekolah()[0].nama, kNamaSekolah);
    auto status = app2.GetPengaturanKoneksi();
    EXPECT_TRUE(status.terhubung);
    EXPECT_TRUE(status.rapor.password_tersimpan);

    // The file holds the four values and the password, readable by its owner only.
    const auto r = uji::settingsUji(dbname_, dataDir_).rapor;
    // An exact comparison, so the order of the keys, the closing line break and the absence of any
    // other key are part of what is checked.
    EXPECT_EQ(settingsFileText(), "SORVANTA_RAPOR_HOST=" + r.host + "\nSORVANTA_RAPOR_PORT=" + std::to_string(r.port) +
                                      "\nSORVANTA_RAPOR_USER=" + r.user + "\nSORVANTA_RAPOR_DBNAME=" + dbname_ +
                                      "\nSORVANTA_RAPOR_PASSWORD=" + right + "\n");
    // The mask leaves just the permission bits for owner, group and others; the result must be
    // 0600, since the file holds the password in plain text.
    EXPECT_EQ(fs::status(dataDir_ / "sorvanta.conf").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // What a restart would read.
    auto again = loadSettings([&](const std::string& k) -> std::optional<std::string> {
        if (k == "SORVANTA_DATA_DIR") return dataDir_.string();
        return std::nullopt;
    });
    EXPECT_EQ(again.rapor.password, right);
    EXPECT_EQ(again.rapor.dbname, dbname_);
    EXPECT_TRUE(again.warnings.empty());

    const std::string log = isiLog();
    EXPECT_NE(log.find("[INFO] Pengaturan koneksi Database Wirantu disimpan: " + r.host), std::string::npos) << log;
    EXPECT_EQ(log.find(right), std::string::npos) << "no password in the log";
    EXPECT_EQ(log.find("salah lagi"), std::string::npos) << "no password in the log";
}

// Calls in flight hold the old pool: they finish on it, its connection is
// closed when it comes back, and new calls use the new database.
TEST_F(ConnectionTest, PoolReplacedWhileACallRunsOnTheOldOne) {
    // The raw pointer is read again after the pool has been replaced, so the App has to keep the
    // retired Pool object alive and not just its connections.
    Pool* old = app().db();
    ASSERT_NE(old, nullptr);
    std::string slowResult;
    std::thread slow([&] {
        std::string error;
        // pg_sleep adds one row to the join, so the query still returns the school's name, but
        // holds its connection for half a second.
        auto v = readSingle<std::string>(*old, error, "SELECT nama FROM tabel_sekolah, pg_sleep(0.5) LIMIT 1",
                                         [](const pqxx::row& r) { return r[0].as<std::string>(); });
        slowResult = v ? *v : "gagal: " + error;
    });
    // Gives the thread time to take a connection from the old pool and start its query before the
    // save replaces that pool.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));

    auto req = raporRequest();
    req.dbname = otherDatabase();
    auto saved = quietly([&] { return app().SimpanPengaturanKoneksi(req); });
    ASSERT_EQ(saved.status, "success") << saved.message;
    // A different pointer shows that a new pool was put in place, and the renamed school shows
    // that new calls read from the new database.
    EXPECT_NE(app().db(), old);
    EXPECT_EQ(app().GetSekolah()[0].nama, "SMP Negeri 9 Sukamaju");

    // The join comes before the checks for two reasons: slowResult is written by the thread
    // without a lock, and the connection goes back to the old pool only when the call ends.
    slow.join();
    EXPECT_EQ(slowResult, kNamaSekolah) << "the call in flight finished on the old database";
    EXPECT_EQ(old->openCount(), 0u) << "a connection coming back to a retired pool is closed";
    EXPECT_EQ(old->idleCount(), 0u);
}

TEST_F(ConnectionTest, ChangingTheDatabaseEndsTheAdministratorSession) {
    app().setAdminSession(true);
    // A save that changes nothing: it still goes through the whole saving path, so the session
    // must survive because the database is the same, not because nothing was done.
    auto same = raporRequest();
    same.password = "";  // keeps the stored one
    EXPECT_EQ(quietly([&] { return app().SimpanPengaturanKoneksi(same); }).status, "success");
    EXPECT_TRUE(app().adminSession()) << "the same database: the login still holds";

    auto other = raporRequest();
    other.dbname = otherDatabase();
    EXPECT_EQ(quietly([&] { return app().SimpanPengaturanKoneksi(other); }).status, "success");
    EXPECT_FALSE(app().adminSession()) << "the login was checked against the database now left";
}

// A value the environment sets stays as it is and is not written down.
TEST_F(ConnectionTest, EnvironmentValuesAreNeitherChangedNorStored) {
    auto s = uji::settingsUji(dbname_, dataDir_);
    // Port and password are both held by the environment, so the typed 9999 and "bukan-ini" are
    // ignored and the server stays the same. That is why this save succeeds, unlike one that would
    // send the environment's password to a new port.
    s.fromEnvironment = {"SORVANTA_DAPODIK_PORT", "SORVANTA_DAPODIK_PASSWORD"};
    App app2(s);
    auto req = dapodikRequest();
    req.port = 9999;
    req.password = "bukan-ini";
    req.dbname = "pendataan_baru";
    auto saved = quietly([&] { return app2.SimpanPengaturanKoneksi(req); });
    EXPECT_EQ(saved.status, "success");
    EXPECT_NE(saved.message.find("Nilai dari variabel lingkungan tetap berlaku untuk: port, password."),
              std::string::npos)
        << saved.message;
    // The typed port and password are dropped in memory as well, while the database name from the
    // same request is taken over.
    EXPECT_EQ(app2.settings().dapodik.port, s.dapodik.port);
    EXPECT_EQ(app2.settings().dapodik.password, s.dapodik.password);
    EXPECT_EQ(app2.settings().dapodik.dbname, "pendataan_baru");
    const std::string file = settingsFileText();
    EXPECT_EQ(file.find("PORT"), std::string::npos) << file;
    EXPECT_EQ(file.find("PASSWORD"), std::string::npos) << file;
    // Shows that the file was written at all; the two searches before it would also pass on an
    // empty text.
    EXPECT_NE(file.find("SORVANTA_DAPODIK_DBNAME=pendataan_baru\n"), std::string::npos) << file;
}

TEST_F(ConnectionTest, InvalidRequestChangesNothing) {
    auto req = raporRequest();
    // Above 65535, the highest TCP port, so the request is refused before anything is stored.
    req.port = 70000;
    auto before = app().db();
    auto answer = app().SimpanPengaturanKoneksi(req);
    EXPECT_EQ(answer.status, "error");
    EXPECT_EQ(answer.message, "Port harus berupa angka 1 sampai 65535.");
    // The same pointer means that the pool was not rebuilt.
    EXPECT_EQ(app().db(), before);
    EXPECT_FALSE(fs::exists(dataDir_ / "sorvanta.conf"));
}
