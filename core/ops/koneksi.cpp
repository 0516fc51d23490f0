// The connection settings of both databases that the page reads, tests
// and saves.
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/app.h"
#include "core/db/access.h"
#include "core/ops/dapodik_rules.h"
#include "core/ops/koneksi_rules.h"
#include "core/path_text.h"
#include "core/db/pool.h"

namespace sorvanta {

namespace {

// Wirantu: how many schools and semesters the database holds.
constexpr const char* kSqlIsiRapor = R"(SELECT (SELECT COUNT(*) FROM tabel_sekolah), (SELECT COUNT(*) FROM semester))";

// Dapodik: the students with a street address, as the address tab counts them.

// A test or a status check gives up on a server that does not answer
// within this many seconds: a host that drops packets would otherwise hold
// the call (and the dialog) for minutes. The shared pool waits as long as
// the server needs.
constexpr const char* kConnectTimeoutSeconds = "5";

// A pool of one connection for one check, closed when it goes out of scope.
std::unique_ptr<Pool> checkPool(const DbSettings& db) {
    PoolLimits limits;
    limits.maxOpen = 1;
    limits.keepIdle = 1;
    return std::make_unique<Pool>(connectionString(db) + " connect_timeout='" + kConnectTimeoutSeconds + "'", limits);
}

// The client's text when `db` cannot be connected to, else empty.
std::string connectFailure(const DbSettings& db) {
    std::string error;
    auto pool = checkPool(db);
    tryRun(*pool, error, [](pqxx::connection&) { return true; });
    return error;
}

// A failed connection in words: the plain reason, a line break, and the
// client's own text (the page shows it in small print).
ActionResponse failedConnection(const std::string& clientText) {
    return {"error", alasanKoneksi(clientText) + "\n" + clientText};
}

const char* const kFields[] = {"host", "port", "user", "dbname", "password"};

std::string upper(const std::string& field) {
    std::string out;
    for (char c : field) out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return out;
}

PengaturanBasis visible(const Settings& s, const std::string& database, const DbSettings& db, bool passwordStored) {
    PengaturanBasis out{db.host, db.port, db.user, db.dbname, passwordStored, {}};
    for (const char* field : kFields) {
        if (s.fromEnvironment.count(settingKey(database, upper(field)))) out.dari_env.push_back(field);
    }
    return out;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

// What saving one database's connection values changes: the values before
// and after, the settings-file lines, and the fields the environment keeps.
struct SavePlan {
    DbSettings before;
    DbSettings after;
    SettingChanges changes;
    std::vector<std::string> fromEnvironment;
    bool passwordFromEnvironment = false;
    bool newPassword = false;
};

SavePlan planSave(const Settings& now, const std::string& database, const PermintaanKoneksi& req) {
    SavePlan plan;
    plan.before = database == "RAPOR" ? now.rapor : now.dapodik;
    plan.after = plan.before;
    auto take = [&](const char* field, std::string& target, const std::string& value) {
        const std::string key = settingKey(database, upper(field));
        if (now.fromEnvironment.count(key)) {
            plan.fromEnvironment.push_back(field);
            return;
        }
        target = value;
        plan.changes.emplace_back(key, value);
    };
    take("host", plan.after.host, req.host);
    std::string port;  // stays empty when the environment sets the port
    take("port", port, std::to_string(req.port));
    if (!port.empty()) plan.after.port = static_cast<int>(req.port);
    take("user", plan.after.user, req.user);
    take("dbname", plan.after.dbname, req.dbname);
    plan.passwordFromEnvironment = now.fromEnvironment.count(settingKey(database, "PASSWORD")) > 0;
    plan.newPassword = !req.password.empty() && !plan.passwordFromEnvironment;
    if (!req.password.empty() && plan.passwordFromEnvironment) plan.fromEnvironment.push_back("password");
    return plan;
}

// Why the save is refused, or "": the password in effect stays with the
// server it was given for.
std::string passwordRefusal(const SavePlan& plan) {
    const DbSettings& a = plan.after;
    const DbSettings& b = plan.before;
    const bool sameServer = a.host == b.host && a.port == b.port && a.user == b.user;
    if (plan.newPassword || sameServer || b.password.empty()) return "";
    return plan.passwordFromEnvironment ? "Kata sandi diatur oleh variabel lingkungan untuk host, port dan pengguna "
                                          "semula; ketiganya tidak dapat diganti di sini."
                                        : kIsiKataSandi;
}

// The answer's text and the log line of a save.
struct SaveReport {
    std::string message;
    std::string level;
    std::string logLine;
};

SaveReport reportSave(const std::string& judul, const SavePlan& plan, const std::string& notStored,
                      const std::optional<PasswordStore::Placed>& placed) {
    const DbSettings& after = plan.after;
    const std::string where =
        after.host + ":" + std::to_string(after.port) + ", database " + after.dbname + ", pengguna " + after.user;
    SaveReport r;
    if (notStored.empty()) {
        std::string passwordPlace;
        r.message = "Pengaturan koneksi " + judul + " disimpan.";
        if (placed && placed->place == PasswordStore::Place::SystemStore) {
            passwordPlace = "; kata sandi di penyimpanan kredensial sistem";
            r.message += " Kata sandi disimpan di penyimpanan kredensial sistem.";
        } else if (placed) {
            passwordPlace =
                "; kata sandi di berkas pengaturan (penyimpanan kredensial sistem: " + placed->systemError + ")";
            r.message +=
                " Kata sandi disimpan di berkas pengaturan yang hanya dapat dibaca pemilik akun, karena "
                "penyimpanan kredensial sistem tidak tersedia.";
        }
        r.level = "INFO";
        r.logLine = "Pengaturan koneksi " + judul + " disimpan: " + where + passwordPlace;
    } else {
        r.message = "Pengaturan koneksi " + judul +
                    " dipakai sampai program ditutup, tetapi tidak dapat disimpan: " + notStored + ".";
        r.level = "WARN";
        r.logLine = "Pengaturan koneksi " + judul + " tidak dapat disimpan (" + notStored + "); dipakai: " + where;
    }
    if (!plan.fromEnvironment.empty())
        r.message += " Nilai dari variabel lingkungan tetap berlaku untuk: " + joined(plan.fromEnvironment) + ".";
    return r;
}

}  // namespace

// On failure: the settings all the same, with `terhubung` false and the
// reason; never a password.
PengaturanKoneksi App::GetPengaturanKoneksi() {
    Settings s;
    PengaturanKoneksi out;
    {
        std::lock_guard lock(settingsMu_);
        s = settings_;
        out.rapor = visible(s, "RAPOR", s.rapor, passwordStored_.rapor);
        out.dapodik = visible(s, "DAPODIK", s.dapodik, passwordStored_.dapodik);
    }
    out.penyimpanan = passwords_.systemStoreWorks() ? "keychain" : "file";
    if (!db()) {
        out.alasan = "Koneksi database Wirantu sedang disiapkan.";
        out.alat_cadangan = alatPostgres(false);
        return out;
    }
    out.pesan_server = connectFailure(s.rapor);
    out.terhubung = out.pesan_server.empty();
    if (!out.terhubung) out.alasan = alasanKoneksi(out.pesan_server);
    // The server is asked its version only when it answered: an
    // unreachable one would make the dialog wait for a second timeout.
    out.alat_cadangan = alatPostgres(out.terhubung);
    return out;
}

// On failure: "error" with the check's message, or the reason and the
// client's text of a failed connection; "warning" when the server answered
// but the tables could not be read. Nothing is stored or logged.
ActionResponse App::UjiKoneksi(const PermintaanKoneksi& masukan) {
    const PermintaanKoneksi req = rapikanPermintaan(masukan);
    if (auto salah = periksaPermintaan(req); !salah.empty()) return {"error", salah};
    const std::string database = namaBasis(req.basis);
    const Settings s = settings();
    const DbSettings& now = database == "RAPOR" ? s.rapor : s.dapodik;
    if (req.password.empty() && !now.password.empty() && !serverSama(req, now.host, now.port, now.user))
        return {"error", kIsiKataSandi};
    const DbSettings db{req.host, static_cast<int>(req.port), req.user,
                        req.password.empty() ? now.password : req.password, req.dbname};

    auto pool = checkPool(db);
    std::string error;
    auto version = tryRun(*pool, error, [](pqxx::connection& cx) { return cx.server_version(); });
    if (!version) return failedConnection(error);
    const std::string reached =
        "Terhubung ke server PostgreSQL " + versiServer(*version) + ". " + uraianEncoding(pool->serverEncoding());

    if (database == "RAPOR") {
        auto isi = readSingle<std::pair<long long, long long>>(*pool, error, kSqlIsiRapor, [](const pqxx::row& r) {
            return std::make_pair(r[0].as<long long>(), r[1].as<long long>());
        });
        if (!isi) return {"warning", reached + " Namun tabel Wirantu tidak dapat dibaca.\n" + error};
        return {"success", reached + " Ditemukan " + std::to_string(isi->first) + " sekolah dan " +
                               std::to_string(isi->second) + " semester."};
    }
    auto alamat = readSingle<long long>(*pool, error, kSqlHitungAlamatDapodik, firstColumn<long long>);
    if (!alamat) return {"warning", reached + " Namun tabel peserta_didik tidak dapat dibaca.\n" + error};
    return {"success", reached + " Ditemukan " + std::to_string(*alamat) + " data alamat peserta didik."};
}

// On failure: "error" with the check's message and nothing changed; a
// "warning" when the values could not be stored (they are used until the
// program closes). Values the environment sets are neither changed nor
// stored. The password is never logged.
ActionResponse App::SimpanPengaturanKoneksi(const PermintaanKoneksi& masukan) {
    const PermintaanKoneksi req = rapikanPermintaan(masukan);
    if (auto salah = periksaPermintaan(req); !salah.empty()) return {"error", salah};
    const std::string database = namaBasis(req.basis);
    const bool rapor = database == "RAPOR";

    std::lock_guard saving(saveMu_);
    const Settings now = settings();
    SavePlan plan = planSave(now, database, req);
    if (auto refusal = passwordRefusal(plan); !refusal.empty()) return {"error", refusal};

    // Stored together or not at all: the password's place is decided first,
    // then the settings file is written once.
    std::string notStored;
    std::optional<PasswordStore::Placed> placed;
    std::error_code ec;
    if (!std::filesystem::is_directory(now.dataDir, ec)) {
        notStored = "folder data \"" + pathText(now.dataDir) + "\" tidak ada";
    } else {
        if (plan.newPassword) placed = passwords_.place(database, req.password, plan.changes);
        if (!plan.changes.empty()) writeSettingsFile(settingsFile(now), plan.changes, notStored);
    }
    if (plan.newPassword) plan.after.password = req.password;

    {
        std::lock_guard lock(settingsMu_);
        (rapor ? settings_.rapor : settings_.dapodik) = plan.after;
        if (plan.newPassword && notStored.empty()) {
            (rapor ? passwordStored_.rapor : passwordStored_.dapodik) = true;
            const std::string key = settingKey(database, "PASSWORD");
            if (placed->place == PasswordStore::Place::SettingsFile)
                settings_.fromFile.insert(key);
            else
                settings_.fromFile.erase(key);
        }
    }

    SaveReport report = reportSave(judulBasis(req.basis), plan, notStored, placed);
    Log(report.level, report.logLine);
    if (rapor) {
        installPool();
        const DbSettings& before = plan.before;
        const DbSettings& after = plan.after;
        // The administrator was verified against the database now left.
        if (adminSession() &&
            (after.host != before.host || after.port != before.port || after.dbname != before.dbname)) {
            setAdminSession(false);
            Log("INFO", "Sesi administrator diakhiri: Database Wirantu diganti");
        }
        const std::string failure = connectFailure(after);
        if (failure.empty()) {
            Log("INFO", "Koneksi ke PostgreSQL " + after.host + ":" + std::to_string(after.port) + " sukses!");
        } else {
            Log("WARN", "DB Ping Warning: " + failure);
            report.message += " Namun database belum dapat dihubungi: " + alasanKoneksi(failure);
        }
    }
    return {notStored.empty() ? "success" : "warning", report.message};
}

}  // namespace sorvanta
