/*
 * Builds and reads the names of database backups and of the databases restored from them, and
 * turns the output of the PostgreSQL tools into a version number, a table name or an Indonesian
 * error message. File names are composed, checked and parsed back here, so the three patterns must
 * change together. The functions keep no state between calls besides constant compiled regexes.
 */
#include "core/ops/cadangan_rules.h"

#include <cstdio>
#include <regex>

namespace sorvanta {

namespace {

std::string dua(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// tm_year counts from 1900 and tm_mon from 0, so 124, 2, 5 gives "20240305".
std::string tanggal(const std::tm& t) { return std::to_string(t.tm_year + 1900) + dua(t.tm_mon + 1) + dua(t.tm_mday); }

// Replaces byte by byte, so a two-byte UTF-8 letter becomes two underscores and different inputs
// can give the same result.
std::string aman(const std::string& basis) {
    std::string out;
    for (unsigned char c : basis)
        out += (std::isalnum(c) || c == '_' || c == '-') && c < 0x80 ? static_cast<char>(c) : '_';
    return out.empty() ? "database" : out;
}

bool memuat(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

}  // namespace

std::string namaBerkasCadangan(const std::string& basis, const std::tm& t) {
    return aman(basis) + "-" + tanggal(t) + "-" + dua(t.tm_hour) + dua(t.tm_min) + dua(t.tm_sec) + ".dump";
}

// The whole string must match, and the prefix admits no slash or dot, so a path is rejected.
bool namaCadanganSah(const std::string& nama) {
    static const std::regex pola(R"([A-Za-z0-9_-]{1,200}-\d{8}-\d{6}\.dump)");
    return std::regex_match(nama, pola);
}

std::string namaBasisPulih(const std::string& basis, const std::tm& t, int n) {
    // A database name holds at most 63 bytes.
    std::string nama = aman(basis).substr(0, 40) + "_pulih_" + tanggal(t);
    if (n > 1) nama += "_" + std::to_string(n);
    return nama;
}

// "pg_dump (PostgreSQL) 16.2" gives 16; 0 means no match or a number too large for int.
int versiUtama(const std::string& versionText) {
    static const std::regex pola(R"(\(PostgreSQL\)\s+(\d+))");
    std::smatch m;
    if (!std::regex_search(versionText, m, pola)) return 0;
    try {
        return std::stoi(m[1]);
    } catch (...) {
        return 0;
    }
}

std::optional<std::string> tabelDalamBaris(const std::string& line) {
    static const std::regex pola(R"((?:dumping contents of table|processing data for table) \"([^\"]+)\")");
    std::smatch m;
    if (!std::regex_search(line, m, pola)) return std::nullopt;
    return m[1].str();
}

// The first matching group wins, so the order of the checks decides the message when stderr holds
// several errors. Matching is case-sensitive.
std::string uraianGalat(const std::string& stderrText) {
    const std::string& t = stderrText;
    if (memuat(t, "No space left on device") || memuat(t, "could not write to output file") ||
        memuat(t, "There is not enough space"))
        return "Ruang disk habis saat menulis cadangan.";
    if (memuat(t, "password authentication failed") || memuat(t, "no password supplied"))
        return "Server menolak kata sandi database Wirantu.";
    if (memuat(t, "could not connect") || memuat(t, "Connection refused") ||
        memuat(t, "server closed the connection") || memuat(t, "terminating connection"))
        return "Server database tidak dapat dihubungi atau memutus koneksi.";
    if (memuat(t, "server version mismatch") || memuat(t, "unsupported version"))
        return "Versi pg_dump/pg_restore tidak cocok dengan server atau berkas.";
    if (memuat(t, "input file does not appear to be a valid archive") || memuat(t, "did not find magic string") ||
        memuat(t, "could not read input file") || memuat(t, "unexpected end of file") ||
        memuat(t, "could not uncompress data") || memuat(t, "corrupt"))
        return "Berkas cadangan rusak atau bukan cadangan pg_dump.";
    // The last line that says something.
    std::string last;
    std::size_t start = 0;
    while (start < t.size()) {
        auto end = t.find('\n', start);
        // Without a final newline the rest of the text is the last line, and start then passes the
        // size and ends the loop.
        if (end == std::string::npos) end = t.size();
        std::string line = t.substr(start, end - start);
        if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
        start = end + 1;
    }
    return last.empty() ? "Program berhenti tanpa keterangan." : last;
}

// Anchored only at the end, so hyphens in the prefix do no harm: "toko-a-20240305-140709.dump"
// gives "2024-03-05 14:07:09". Digits are not range-checked.
std::optional<std::string> waktuDariNama(const std::string& nama) {
    static const std::regex pola(R"(-(\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})\.dump$)");
    std::smatch m;
    if (!std::regex_search(nama, m, pola)) return std::nullopt;
    return m[1].str() + "-" + m[2].str() + "-" + m[3].str() + " " + m[4].str() + ":" + m[5].str() + ":" + m[6].str();
}

std::string waktuTeks(const std::tm& t) {
    // Six ints of at most 11 characters, five separators and the terminator need 72 bytes.
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return buffer;
}

}  // namespace sorvanta
