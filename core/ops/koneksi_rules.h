// Pure rules of the connection settings: checking what the page sends and
// putting the database client's failure into plain words. No database here.
#pragma once

#include <algorithm>
#include <cctype>
#include <regex>
#include <string>
#include <string_view>

#include "core/records.h"
#include "core/text.h"

namespace sorvanta {

inline constexpr const char* kAlasanServer = "Server database tidak berjalan, atau host/port salah.";
inline constexpr const char* kAlasanLogin = "Nama pengguna atau kata sandi database salah.";
inline constexpr const char* kAlasanDatabase = "Nama database tidak ditemukan di server.";
inline constexpr const char* kAlasanLain = "Tidak dapat terhubung ke database.";

// The settings prefix of a database named by the page ("rapor" -> "RAPOR"),
// or empty for any other name.
inline std::string namaBasis(std::string_view basis) {
    if (basis == "rapor") return "RAPOR";
    if (basis == "dapodik") return "DAPODIK";
    return {};
}

// "Database Wirantu" or "Database Dapodik", as the dialog names them.
inline std::string judulBasis(std::string_view basis) {
    return basis == "dapodik" ? "Database Dapodik" : "Database Wirantu";
}

// The request with host, user and database name trimmed (the password is
// taken exactly as typed).
inline PermintaanKoneksi rapikanPermintaan(PermintaanKoneksi req) {
    req.host = std::string(trimUnicodeSpace(req.host));
    req.user = std::string(trimUnicodeSpace(req.user));
    req.dbname = std::string(trimUnicodeSpace(req.dbname));
    return req;
}

// Why a (trimmed) request cannot be used, or empty when it can. A line
// break could not be written back into the settings file as one value.
inline std::string periksaPermintaan(const PermintaanKoneksi& req) {
    if (namaBasis(req.basis).empty()) return "Basis data harus \"rapor\" atau \"dapodik\".";
    if (req.host.empty()) return "Host tidak boleh kosong.";
    if (req.port < 1 || req.port > 65535) return "Port harus berupa angka 1 sampai 65535.";
    if (req.dbname.empty()) return "Nama database tidak boleh kosong.";
    for (const std::string* text : {&req.host, &req.user, &req.dbname, &req.password}) {
        if (text->find_first_of("\r\n") != std::string::npos) return "Isian tidak boleh memuat baris baru.";
    }
    return {};
}

// A password the program holds (stored, or set by the environment) goes
// only to the server and login it was given for: a request that names
// another host, port or user must bring its own password, or anybody at
// the login view could send the stored one to a server of their choosing.
inline constexpr const char* kIsiKataSandi =
    "Isi kata sandi: kata sandi yang tersimpan hanya dipakai untuk host, port dan pengguna semula.";

inline bool serverSama(const PermintaanKoneksi& req, const std::string& host, int port, const std::string& user) {
    return req.host == host && req.port == port && req.user == user;
}

// The reason, in plain words, behind the database client's text of a failed
// connection: the server cannot be reached, the login is refused, the
// database does not exist, or something else.
inline std::string alasanKoneksi(std::string_view teksKlien) {
    std::string t(teksKlien);
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto memuat = [&](const char* bagian) { return t.find(bagian) != std::string::npos; };

    static const std::regex peranTidakAda(R"(role ".*" does not exist)");
    static const std::regex databaseTidakAda(R"(database ".*" does not exist)");
    if (memuat("password authentication failed") || memuat("no password supplied") ||
        std::regex_search(t, peranTidakAda))
        return kAlasanLogin;
    if (std::regex_search(t, databaseTidakAda)) return kAlasanDatabase;
    for (const char* bagian :
         {"connection refused", "could not connect", "no route to host", "could not translate host",
          "name or service not known", "temporary failure in name resolution", "network is unreachable",
          "timeout expired", "no such host", "unknown host"}) {
        if (memuat(bagian)) return kAlasanServer;
    }
    return kAlasanLain;
}

// "15.18" from libpq's server version number (150018); older servers
// (below 10) had three parts: 90624 is "9.6.24".
inline std::string versiServer(int angka) {
    if (angka <= 0) return "?";
    if (angka >= 100000) return std::to_string(angka / 10000) + "." + std::to_string(angka % 10000);
    return std::to_string(angka / 10000) + "." + std::to_string(angka / 100 % 100) + "." + std::to_string(angka % 100);
}

// The database's encoding in words, for the connection test's card. A
// SQL_ASCII database converts nothing: its bytes are whatever the programs
// that wrote them used.
inline std::string uraianEncoding(const std::string& encoding) {
    if (encoding.empty()) return "Encoding database tidak terbaca.";
    if (encoding == "SQL_ASCII")
        return "Encoding database: SQL_ASCII (tanpa konversi: teks yang bukan UTF-8 dibaca sebagai Windows-1252).";
    return "Encoding database: " + encoding + ".";
}

}  // namespace sorvanta
