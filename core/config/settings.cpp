#include "core/config/settings.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <map>

#include "core/path_text.h"
#include "core/platform/files.h"

namespace sorvanta {

std::optional<std::string> processEnv(const std::string& name) { return environmentVariable(name); }

namespace {

// Blanks, tabs and line ends around a line of the settings file, as a hand
// edit leaves them; ASCII only, so a value that begins or ends with any other
// character (a password, say) is taken as written.
std::string trim(const std::string& s) {
    const char* ws = " \t\r\n";
    auto a = s.find_first_not_of(ws);
    if (a == std::string::npos) return "";
    auto b = s.find_last_not_of(ws);
    return s.substr(a, b - a + 1);
}

// Applies the values `get` has for one database; the keys it took are added to `taken`.
void applySettings(DbSettings& db, const std::string& prefix,
                   const std::function<std::optional<std::string>(const std::string&)>& get,
                   std::set<std::string>& taken) {
    auto text = [&](const char* field, std::string& target) {
        if (auto v = get(prefix + field)) {
            target = *v;
            taken.insert(prefix + field);
        }
    };
    text("HOST", db.host);
    if (auto v = get(prefix + "PORT")) {
        int port = 0;
        auto t = trim(*v);
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), port);
        if (ec == std::errc() && p == t.data() + t.size() && port > 0 && port < 65536) {
            db.port = port;
            taken.insert(prefix + "PORT");
        }
    }
    text("USER", db.user);
    text("PASSWORD", db.password);
    text("DBNAME", db.dbname);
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
// is named, with who may and how to stop it.
void checkPermissions(const std::filesystem::path& file, std::vector<std::string>& warnings) {
    if (auto open = othersAccess(file))
        warnings.push_back("Berkas pengaturan \"" + pathText(file) + "\" dapat dibaca atau diubah pengguna lain (" +
                           open->who + "); " + open->remedy);
}

// The key of a KEY=VALUE line, or nothing for a blank line, a comment or a
// line without '='. The value is everything after the first '=', untrimmed:
// passwords may start or end with blanks.
std::optional<std::string> lineKey(const std::string& line) {
    auto t = trim(line);
    if (t.empty() || t[0] == '#') return std::nullopt;
    auto eq = line.find('=');
    if (eq == std::string::npos) return std::nullopt;
    return trim(line.substr(0, eq));
}

}  // namespace

std::map<std::string, std::string> readSettingsFile(const std::filesystem::path& file) {
    std::map<std::string, std::string> out;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (auto key = lineKey(line)) out[*key] = line.substr(line.find('=') + 1);
    }
    return out;
}

std::optional<std::string> bacaKertas(const std::string& text) {
    std::string upper = trim(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* kertas : kKertas)
        if (upper == kertas) return upper;
    return std::nullopt;
}

std::filesystem::path settingsFile(const Settings& settings) { return settings.dataDir / "sorvanta.conf"; }

std::string settingKey(const std::string& database, const std::string& field) {
    return "SORVANTA_" + database + "_" + field;
}

Settings loadSettings(const EnvLookup& env) {
    Settings s;
    s.rapor = {"127.0.0.1", 55575, "postgres", "", "dbraporkemdikbud25"};
    s.dapodik = {"127.0.0.1", 54532, "dapodik_user", "", "pendataan"};
    auto dir = env("SORVANTA_DATA_DIR");
    s.dataDir = (dir && !dir->empty()) ? pathFromText(*dir) : defaultDataFolder(env);

    const auto path = settingsFile(s);
    auto file = readSettingsFile(path);
    if (!file.empty()) checkPermissions(path, s.warnings);
    auto fromFile = [&](const std::string& key) -> std::optional<std::string> {
        auto it = file.find(key);
        if (it == file.end()) return std::nullopt;
        return it->second;
    };
    applySettings(s.rapor, "SORVANTA_RAPOR_", fromFile, s.fromFile);
    applySettings(s.dapodik, "SORVANTA_DAPODIK_", fromFile, s.fromFile);
    applySettings(s.rapor, "SORVANTA_RAPOR_", env, s.fromEnvironment);
    applySettings(s.dapodik, "SORVANTA_DAPODIK_", env, s.fromEnvironment);
    for (const EnvLookup& from : {EnvLookup(fromFile), env}) {
        if (auto v = from("SORVANTA_RAPOR_POOL_MAX")) {
            if (auto n = readCount(*v, 100)) s.poolMax = static_cast<std::size_t>(*n);
        }
        if (auto v = from("SORVANTA_RIWAYAT_HARI")) {
            if (auto n = readCount(*v, 36500)) s.riwayatHari = *n;
        }
        if (auto v = from("SORVANTA_KERTAS")) {
            if (auto k = bacaKertas(*v))
                s.kertas = *k;
            else
                s.warnings.push_back("SORVANTA_KERTAS \"" + *v + "\" tidak dikenal (F4 atau A4); dipakai " + s.kertas);
        }
    }
    for (const EnvLookup& from : {EnvLookup(fromFile), env}) {
        if (auto v = from("SORVANTA_PG_BIN")) s.pgBin = pathFromText(trim(*v));
        if (auto v = from("SORVANTA_CADANGAN_SIMPAN")) {
            if (auto n = readCount(*v, 1000)) s.cadanganSimpan = *n;
        }
        if (auto v = from("SORVANTA_PULIH_TUNGGU")) {
            if (auto n = readCount(*v, 3600)) s.pulihTunggu = *n;
        }
        if (auto v = from("SORVANTA_CADANGAN_JAM")) {
            // 0: never offered.
            if (trim(*v) == "0")
                s.cadanganJam = 0;
            else if (auto n = readCount(*v, 24 * 365))
                s.cadanganJam = *n;
        }
    }
    if (env("SORVANTA_KERTAS")) s.fromEnvironment.insert("SORVANTA_KERTAS");
    return s;
}

bool writeSettingsFile(const std::filesystem::path& file, const SettingChanges& changes, std::string& error) {
    for (const auto& [key, value] : changes) {
        if (key.find_first_of("=\r\n#") != std::string::npos || trim(key) != key || key.empty()) {
            error = "kunci pengaturan tidak sah: " + key;
            return false;
        }
        if (value && value->find_first_of("\r\n") != std::string::npos) {
            error = "nilai " + key + " tidak boleh memuat baris baru";
            return false;
        }
    }
    const auto folder = file.parent_path();
    std::error_code ec;
    if (!std::filesystem::is_directory(folder.empty() ? "." : folder, ec)) {
        error = "folder data \"" + pathText(folder) + "\" tidak ada";
        return false;
    }

    // The old content, line by line; a file that exists but cannot be read
    // is never replaced by one that lost its lines.
    std::string old;
    if (std::filesystem::exists(file, ec)) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            error = "tidak dapat membaca \"" + pathText(file) + "\"";
            return false;
        }
        old.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) {
            error = "tidak dapat membaca \"" + pathText(file) + "\"";
            return false;
        }
    }

    std::map<std::string, std::optional<std::string>> wanted(changes.begin(), changes.end());
    std::set<std::string> written;
    std::string content;
    std::size_t start = 0;
    while (start < old.size()) {
        std::size_t end = old.find('\n', start);
        const bool lastLine = end == std::string::npos;
        std::string line = old.substr(start, lastLine ? std::string::npos : end - start);
        start = lastLine ? old.size() : end + 1;
        const bool crlf = !line.empty() && line.back() == '\r';
        if (crlf) line.pop_back();

        auto key = lineKey(line);
        auto change = key ? wanted.find(*key) : wanted.end();
        if (change == wanted.end()) {
            content += line + (crlf ? "\r" : "") + (lastLine ? "" : "\n");
            continue;
        }
        written.insert(change->first);
        if (change->second) content += change->first + "=" + *change->second + (crlf ? "\r\n" : "\n");
    }
    for (const auto& [key, value] : changes) {
        if (!value || written.count(key)) continue;
        if (!content.empty() && content.back() != '\n') content += '\n';
        content += key + "=" + *value + "\n";
        written.insert(key);
    }
    return replaceFile(file, content, error);
}

namespace {
std::string quoted(const std::string& v) {
    std::string out = "'";
    for (char c : v) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}
}  // namespace

std::string databaseLabel(const DbSettings& db) { return db.host + ':' + std::to_string(db.port) + '/' + db.dbname; }

// Text travels as UTF-8 whatever the database's own encoding (PostgreSQL
// installed on Windows often makes WIN1252 databases): the server converts
// both ways and refuses what its encoding cannot hold.
std::string connectionString(const DbSettings& db) {
    return "host=" + quoted(db.host) + " port=" + quoted(std::to_string(db.port)) + " user=" + quoted(db.user) +
           " password=" + quoted(db.password) + " dbname=" + quoted(db.dbname) + " sslmode=" + quoted("disable") +
           " client_encoding=" + quoted("UTF8") + " application_name=" + quoted(kNamaAplikasiKoneksi);
}

}  // namespace sorvanta
