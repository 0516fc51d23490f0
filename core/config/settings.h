// Deployment settings: defaults, overridden by an optional settings file in
// the data folder, overridden by the environment.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sorvanta {

struct DbSettings {
    std::string host;
    int port = 0;
    std::string user;
    std::string password;  // never logged or shown
    std::string dbname;
};

struct Settings {
    DbSettings rapor;
    DbSettings dapodik;
    std::size_t poolMax = 8;           // report-card connections open at once
    std::int64_t riwayatHari = 180;    // journal entries older than this are pruned at start
    std::string kertas = "F4";         // the paper exported workbooks print on: "F4" (folio) or "A4"
    std::filesystem::path pgBin;       // the folder of pg_dump and pg_restore; empty: searched for
    std::int64_t cadanganSimpan = 10;  // automatic backups kept (manual ones stay until deleted)
    std::int64_t cadanganJam = 12;     // a backup older than this is offered before a wide write (0: never)
    std::int64_t pulihTunggu = 30;     // seconds a restore over waits for another program's lock
    std::filesystem::path dataDir;     // folder of app.log, sorvanta.conf and riwayat.sqlite
    // Problems found while reading the settings (a settings file others may
    // read, say); logged by the program once it runs.
    std::vector<std::string> warnings;
    // The keys (SORVANTA_RAPOR_HOST, ...) whose value came from the
    // environment, and those whose value came from the settings file.
    std::set<std::string> fromEnvironment;
    std::set<std::string> fromFile;
};

using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;

// Reads the process environment.
std::optional<std::string> processEnv(const std::string& name);

// Builds the settings. The settings file `sorvanta.conf` in the data folder
// holds KEY=VALUE lines with the same names as the environment variables;
// blank lines and lines starting with # are ignored. On POSIX a settings
// file that group or others may read or write gets a warning (it may hold
// passwords); it is used all the same.
Settings loadSettings(const EnvLookup& env = processEnv);

// The settings file of the data folder.
std::filesystem::path settingsFile(const Settings& settings);

// How the program's connections name themselves to the server, so a check
// for other programs on the database can leave them out.
inline constexpr const char* kNamaAplikasiKoneksi = "Sorvanta Wirantu Helper";

// The papers a workbook may print on, as the setting names them.
inline constexpr const char* kKertas[] = {"F4", "A4"};

// `text` as one of kKertas (any case, blanks around it ignored), or nothing.
std::optional<std::string> bacaKertas(const std::string& text);

// The key of one setting of a database: settingKey("RAPOR", "HOST") is
// "SORVANTA_RAPOR_HOST".
std::string settingKey(const std::string& database, const std::string& field);

// KEY=VALUE pairs of a settings file, read as loadSettings reads them (the
// last line of a key wins). A missing or unreadable file gives none.
std::map<std::string, std::string> readSettingsFile(const std::filesystem::path& file);

// Changes to a settings file: a key with its new value, or with nothing to
// remove the key.
using SettingChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Rewrites the settings file with `changes` applied and every other line
// (comments, blank lines, unknown keys) kept as it was. Each line of a
// changed key gets the new value, written as KEY=VALUE exactly as the
// reader takes it back; a removed key loses its lines; a new key is added
// at the end. The new content goes to a temporary file (mode 0600) in the
// same folder, which then replaces the old file in one rename: a crash
// leaves the old file or the new one, never half of one. The folder is
// never created. A value holding a line break cannot be written. False
// with the reason in `error`.
bool writeSettingsFile(const std::filesystem::path& file, const SettingChanges& changes, std::string& error);

// libpq keyword/value connection string. Every value is quoted and escaped,
// so a password with blanks, quotes or backslashes cannot add keywords.
std::string connectionString(const DbSettings& db);

// The database as people and the journal name it: "host:port/dbname".
std::string databaseLabel(const DbSettings& db);

}  // namespace sorvanta
