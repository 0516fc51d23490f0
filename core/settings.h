// Deployment settings: defaults, overridden by an optional settings file in
// the data folder, overridden by the environment.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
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
    std::size_t raporPoolMax = 8;    // report-card connections open at once
    std::int64_t riwayatHari = 180;  // journal entries older than this are pruned at start
    std::filesystem::path dataDir;   // folder of app.log, sorvanta.conf and riwayat.sqlite
    // Problems found while reading the settings (a settings file others may
    // read, say); logged by the program once it runs.
    std::vector<std::string> warnings;
};

using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;

// Reads the process environment.
std::optional<std::string> processEnv(const std::string& name);

// The data folder used when SORVANTA_DATA_DIR is not set.
std::filesystem::path defaultDataDir(const EnvLookup& env);

// Builds the settings. The settings file `sorvanta.conf` in the data folder
// holds KEY=VALUE lines with the same names as the environment variables;
// blank lines and lines starting with # are ignored. On POSIX a settings
// file that group or others may read or write gets a warning (it may hold
// passwords); it is used all the same.
Settings loadSettings(const EnvLookup& env = processEnv);

// libpq keyword/value connection string. Every value is quoted and escaped,
// so a password with blanks, quotes or backslashes cannot add keywords.
std::string connectionString(const DbSettings& db);

}  // namespace sorvanta
