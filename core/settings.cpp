/*
 * Assembles the program's deployment settings and turns a database's settings into a libpq
 * connection string. loadSettings picks the data folder first, because the settings file lives
 * there, then reads that file into a map and lays its values and the environment over built-in
 * defaults. Both sources pass through the same lookup signature, so applySettings serves either
 * one and the order of the calls alone decides which wins. Numbers that fail to parse or fall out
 * of range are dropped, leaving the earlier value in place. File permission problems are collected
 * as warnings rather than stopping the load.
 */
#include "core/settings.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace sorvanta {

// The value is copied into a string because getenv's pointer may be invalidated by later changes
// to the environment.
std::optional<std::string> processEnv(const std::string& name) {
    if (const char* v = std::getenv(name.c_str())) return std::string(v);
    return std::nullopt;
}

// An empty variable counts as unset here. With neither variable usable, the path is relative, so
// it depends on the working directory.
std::filesystem::path defaultDataDir(const EnvLookup& env) {
#ifdef _WIN32
    (void)env;
    return std::filesystem::path(L"C:\\Sorvanta\\Sorvanta_Wirantu_Helper");
#else
    if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty())
        return std::filesystem::path(*xdg) / "sorvanta-wirantu-helper";
    if (auto home = env("HOME"); home && !home->empty())
        return std::filesystem::path(*home) / ".local/share/sorvanta-wirantu-helper";
    return std::filesystem::path("sorvanta-wirantu-helper");
#endif
}

namespace {

std::string trim(const std::string& s) {
    const char* ws = " \t\r\n";
    auto a = s.find_first_not_of(ws);
    if (a == std::string::npos) return "";
    auto b = s.find_last_not_of(ws);
    return s.substr(a, b - a + 1);
}

// A file that cannot be opened gives an empty map, since the first getline fails. When a key is
// repeated, the last line wins.
std::map<std::string, std::string> readSettingsFile(const std::filesystem::path& file) {
    std::map<std::string, std::string> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // Windows line endings are removed here because the value is not trimmed later; a leftover
        // carriage return would become part of a password.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        // Only the first '=' splits the line, so a value may contain more: "KEY=a=b" stores "a=b".
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        // The value is kept as written after '=': passwords may start or end with blanks.
        out[trim(line.substr(0, eq))] = line.substr(eq + 1);
    }
    return out;
}

// Overwrites only the fields for which get returns something, so it can be run again with a
// stronger source on top of a weaker one.
void applySettings(DbSettings& db, const std::string& prefix,
                   const std::function<std::optional<std::string>(const std::string&)>& get) {
    if (auto v = get(prefix + "HOST")) db.host = *v;
    if (auto v = get(prefix + "PORT")) {
        int port = 0;
        auto t = trim(*v);
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), port);
        // The whole trimmed text must be consumed: "5432x" stops at the x and leaves the port as
        // it was, as do 0 and 65536.
        if (ec == std::errc() && p == t.data() + t.size() && port > 0 && port < 65536) db.port = port;
    }
    if (auto v = get(prefix + "USER")) db.user = *v;
    if (auto v = get(prefix + "PASSWORD")) db.password = *v;
    if (auto v = get(prefix + "DBNAME")) db.dbname = *v;
}

// A whole positive number within [1, most]; anything else gives nothing.
std::optional<long> readCount(const std::string& text, long most) {
    long n = 0;
    auto t = trim(text);
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (ec != std::errc() || p != t.data() + t.size() || n < 1 || n > most) return std::nullopt;
    return n;
}

// Like libpq with a password file: a file that others may read (or write)
// is named, with the mode to set.
void checkPermissions(const std::filesystem::path& file, std::vector<std::string>& warnings) {
#ifndef _WIN32
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    // Any group or other bit triggers the warning, execute included: mode 0644 leaves 044 after
    // the mask, while 0600 leaves 0.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) == 0) return;
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    warnings.push_back("Berkas pengaturan \"" + file.string() + "\" dapat dibaca atau diubah pengguna lain (mode " +
                       mode + "); izinnya sebaiknya u=rw (0600) atau lebih ketat: chmod 600 \"" + file.string() + "\"");
#else
    (void)file;
    (void)warnings;
#endif
}

}  // namespace

Settings loadSettings(const EnvLookup& env) {
    Settings s;
    // The braces fill DbSettings in declaration order, so reordering its string fields would
    // silently swap these values.
    s.rapor = {"127.0.0.1", 55575, "postgres", "", "dbraporkemdikbud25"};
    s.dapodik = {"127.0.0.1", 54532, "dapodik_user", "", "pendataan"};
    // Read from the environment alone: the folder must be known before the file can be found, so
    // this key has no effect inside the file.
    auto dir = env("SORVANTA_DATA_DIR");
    s.dataDir = (dir && !dir->empty()) ? std::filesystem::path(*dir) : defaultDataDir(env);

    const auto path = s.dataDir / "sorvanta.conf";
    auto file = readSettingsFile(path);
    if (!file.empty()) checkPermissions(path, s.warnings);
    auto fromFile = [&](const std::string& key) -> std::optional<std::string> {
        auto it = file.find(key);
        if (it == file.end()) return std::nullopt;
        return it->second;
    };
    // File first, environment second; swapping the pairs would let the file override the
    // environment.
    applySettings(s.rapor, "SORVANTA_RAPOR_", fromFile);
    applySettings(s.dapodik, "SORVANTA_DAPODIK_", fromFile);
    applySettings(s.rapor, "SORVANTA_RAPOR_", env);
    applySettings(s.dapodik, "SORVANTA_DAPODIK_", env);
    // Same order as above. An environment value that readCount refuses, such as 101 for the pool,
    // leaves the file's value or the default standing.
    for (const EnvLookup& from : {EnvLookup(fromFile), env}) {
        if (auto v = from("SORVANTA_RAPOR_POOL_MAX")) {
            if (auto n = readCount(*v, 100)) s.raporPoolMax = static_cast<std::size_t>(*n);
        }
        if (auto v = from("SORVANTA_RIWAYAT_HARI")) {
            if (auto n = readCount(*v, 36500)) s.riwayatHari = *n;
        }
    }
    return s;
}

namespace {
// Backslashes are escaped as well as quotes, otherwise a value ending in one would swallow the
// closing quote. An empty value becomes '', which libpq needs to see it as empty.
std::string quoted(const std::string& v) {
    std::string out = "'";
    for (char c : v) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}
}  // namespace

// The result holds the password in readable form, so it must stay out of logs and messages just
// like the field itself.
std::string connectionString(const DbSettings& db) {
    return "host=" + quoted(db.host) + " port=" + quoted(std::to_string(db.port)) + " user=" + quoted(db.user) +
           " password=" + quoted(db.password) + " dbname=" + quoted(db.dbname) + " sslmode=" + quoted("disable");
}

}  // namespace sorvanta
