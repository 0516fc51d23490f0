// Administrator login against the report-card application's account table.
#include "core/ops/login_rules.h"

#include <optional>

#include "core/app.h"
#include "core/db/access.h"
#include "core/platform/digest.h"
#include "core/text.h"

namespace sorvanta {

// --- pure rules --------------------------------------------------------------

BentukSandi cocokkanSandi(std::string_view tersimpan, std::string_view diketik, std::string_view garam) {
    if (tersimpan == diketik) return BentukSandi::Polos;
    const std::string d = sha512Hex(diketik);
    if (tersimpan == d) return BentukSandi::Sha512;
    if (garam.empty()) return BentukSandi::TidakCocok;
    if (tersimpan == sha512Hex(d + std::string(garam))) return BentukSandi::Sha512GandaGaram;
    if (tersimpan == sha512Hex(std::string(diketik) + std::string(garam))) return BentukSandi::Sha512Garam;
    return BentukSandi::TidakCocok;
}

bool levelAdmin(std::string_view level) {
    // No code point outside ASCII simple-case-folds to a, d, m, i or n
    // (dotless ı and dotted İ have no simple folding), so comparing ASCII
    // letters without case is the whole of the Unicode rule here.
    static constexpr std::string_view kAdmin = "admin";
    std::string_view t = trimUnicodeSpace(level);
    if (t.size() != kAdmin.size()) return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kAdmin[i]) return false;
    }
    return true;
}

// --- the operation -----------------------------------------------------------

namespace {

constexpr const char* kSqlGate =
    R"(SELECT level FROM user_login WHERE LOWER(TRIM(userid)) = LOWER(TRIM($1)) OR LOWER(TRIM(email)) = LOWER(TRIM($1)) LIMIT 1)";
constexpr const char* kSqlAkun =
    R"(SELECT password, nama, level, is_active, COALESCE(salt, '') FROM user_login WHERE LOWER(TRIM(userid)) = LOWER(TRIM($1)) OR LOWER(TRIM(email)) = LOWER(TRIM($1)) LIMIT 1)";

// Logged as the error of a user id that matches no account.
constexpr const char* kTanpaBaris = "tidak ada baris hasil";

constexpr const char* kJudulGagal = "Gagal Masuk";
constexpr const char* kJudulTidakAktif = "Akun Tidak Aktif";
constexpr const char* kJudulDitolak = "Akses Ditolak";
constexpr const char* kPesanBelumSiap = "Koneksi database belum siap. Silakan coba lagi.";
constexpr const char* kPesanTidakSesuai = "Nama Pengguna atau Kata Sandi tidak sesuai!";
constexpr const char* kPesanTidakAktif = "Akun Anda tidak aktif. Silakan hubungi administrator sekolah.";
constexpr const char* kPesanBukanAdmin = "Aplikasi ini hanya dapat diakses oleh akun Administrator.";

struct Akun {
    std::string password;
    std::string nama;
    std::string level;
    int isActive = 0;
    std::string salt;
};

// The gate's level; empty when no row, a NULL level or a failed statement.
std::optional<std::string> levelGate(Pool& pool, const std::string& userId) {
    std::string error;
    return readFirst<std::string>(pool, error, kSqlGate, firstColumn<std::string>, userId);
}

// The account row; on no row, an unreadable row or a failed statement the
// error text goes to `error` instead.
std::optional<Akun> bacaAkun(Pool& pool, const std::string& userId, std::string& error) {
    auto akun = readFirst<Akun>(
        pool, error, kSqlAkun,
        [](const pqxx::row& row) {
            return Akun{row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<std::string>(), row[3].as<int>(),
                        row[4].as<std::string>()};
        },
        userId);
    if (!akun && error.empty()) error = kTanpaBaris;
    return akun;
}

}  // namespace

// On failure: a refusal record ("Gagal Masuk", "Akun Tidak Aktif" or "Akses
// Ditolak") with empty user, level and semester_id; the session is closed.
// Neither the password nor any digest of it is ever logged.
LoginResponse App::DoLogin(const std::string& userId, const std::string& password, const std::string& semesterId,
                           const std::string& /*sekolahId*/, const std::string& namaSekolah) {
    Log("INFO", "Proses login dimulai untuk user: '" + userId + "', semester: '" + semesterId + "', sekolah: '" +
                    namaSekolah + "'");
    auto tolak = [this](const char* judul, const char* pesan) {
        setAdminSession(false);
        return LoginResponse{judul, "error", pesan, "", "", ""};
    };

    Pool* pool = db();
    if (!pool) {
        Log("ERROR", "Database belum terhubung saat DoLogin dipanggil");
        return tolak(kJudulGagal, kPesanBelumSiap);
    }

    // A known account of another level is refused before its password is
    // looked at.
    if (auto level = levelGate(*pool, userId); level && !levelAdmin(*level)) {
        Log("WARN", "Login ditolak (gate instan DB): user '" + userId + "' level '" + *level + "' bukan Admin");
        return tolak(kJudulDitolak, kPesanBukanAdmin);
    }

    std::string error;
    auto akun = bacaAkun(*pool, userId, error);
    if (!akun) {
        Log("WARN", "User tidak ditemukan di user_login: " + userId + ", error: " + error);
        return tolak(kJudulGagal, kPesanTidakSesuai);
    }
    const std::string aktif = std::to_string(akun->isActive);
    Log("DEBUG", "DB user_login ditemukan: nama='" + akun->nama + "', level='" + akun->level + "', active=" + aktif);

    if (akun->isActive != 1) {
        Log("WARN", "Login ditolak: user '" + akun->nama + "' tidak aktif (is_active=" + aktif + ")");
        return tolak(kJudulTidakAktif, kPesanTidakAktif);
    }
    if (cocokkanSandi(akun->password, password, akun->salt) == BentukSandi::TidakCocok) {
        Log("WARN", "Password tidak cocok untuk user: " + userId + " (active: " + aktif + ")");
        return tolak(kJudulGagal, kPesanTidakSesuai);
    }
    if (!levelAdmin(akun->level)) {
        Log("WARN", "Login ditolak untuk user '" + akun->nama + "' (level: '" + akun->level + "', bukan Admin)");
        return tolak(kJudulDitolak, kPesanBukanAdmin);
    }

    Log("INFO", "Login berhasil untuk: " + akun->nama + " (" + akun->level + ")");
    setAdminName(akun->nama.empty() ? userId : akun->nama);  // the journal names who wrote
    setAdminSession(true);
    return {"Berhasil Masuk", "success", "Selamat datang, " + akun->nama, akun->nama, akun->level, semesterId};
}

// Forgets the administrator session; operations that need one are refused again.
void App::Logout() { setAdminSession(false); }

}  // namespace sorvanta
