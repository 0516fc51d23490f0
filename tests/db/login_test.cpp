// The administrator login against the fixture's accounts, and the session
// that guards the administrator's operations.
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/operations.h"
#include "core/ops/login_rules.h"
#include "core/platform/digest.h"
#include "tests/db/db_fixture.h"

using namespace sorvanta;
using nlohmann::json;

namespace {

using uji::kNamaSekolah;
using uji::kSekolah;

// The log's entries without their time: "[LEVEL] message", from the first
// entry that starts a login on.
std::vector<std::string> entriLogin(const std::string& log) {
    // The result is compared as a whole vector, so anything logged before the first login has to
    // fall away here. A second login in the same log would stay in the result.
    std::vector<std::string> out;
    std::istringstream in(log);
    bool mulai = false;
    for (std::string baris; std::getline(in, baris);) {
        // The first "] " closes the time, so the level keeps its own bracket: "[time] [INFO] x"
        // becomes "[INFO] x". A line without "] " is kept whole.
        auto tutup = baris.find("] ");
        std::string entri = tutup == std::string::npos ? baris : baris.substr(tutup + 2);
        // With position 0, rfind is a prefix test. Once set, mulai is not cleared, so every later
        // line counts, whatever its level or text.
        if (entri.rfind("[INFO] Proses login dimulai", 0) == 0) mulai = true;
        if (mulai) out.push_back(entri);
    }
    return out;
}

std::string mulaiLogin(const std::string& user, const std::string& semester) {
    return "[INFO] Proses login dimulai untuk user: '" + user + "', semester: '" + semester + "', sekolah: '" +
           kNamaSekolah + "'";
}

// The name and level come from the account's row, not from what was typed. A login refused at the
// gate has no such entry, which is how the cases show that it stopped earlier.
std::string ditemukan(const std::string& nama, const std::string& level, int aktif) {
    return "[DEBUG] DB user_login ditemukan: nama='" + nama + "', level='" + level +
           "', active=" + std::to_string(aktif);
}

// The level is given back as stored, so " admin " keeps its spaces, and the semester as it was
// passed in, even when empty.
LoginResponse sukses(const std::string& nama, const std::string& level, const std::string& semester) {
    return {"Berhasil Masuk", "success", "Selamat datang, " + nama, nama, level, semester};
}

// One answer serves a wrong password, an unknown user, an unreadable row and a failed statement.
// Only the log tells them apart, so each of those cases depends on its log entries.
const LoginResponse kSalah = {"Gagal Masuk", "error", "Nama Pengguna atau Kata Sandi tidak sesuai!", "", "", ""};
// This answer does not depend on the password: admin.lama gets it with the right one and with a
// wrong one.
const LoginResponse kTidakAktif = {
    "Akun Tidak Aktif", "error", "Akun Anda tidak aktif. Silakan hubungi administrator sekolah.", "", "", ""};
// Expected from the gate, which answers before the password is compared; a wrong password for
// guru.ipa must give this and not kSalah.
const LoginResponse kBukanAdmin = {
    "Akses Ditolak", "error", "Aplikasi ini hanya dapat diakses oleh akun Administrator.", "", "", ""};
const LoginResponse kBelumSiap = {
    "Gagal Masuk", "error", "Koneksi database belum siap. Silakan coba lagi.", "", "", ""};

struct KasusLogin {
    const char* nama;
    std::string user;
    std::string password;
    std::string semester;
    // Its type also decides the session check: only "success" expects an open administrator
    // session afterwards.
    LoginResponse harapan;
    std::vector<std::string> log;  // the entries after the start entry
};

// Here the user is the typed text, so a login by email logs the email and not the userid. The
// level is the stored one.
std::string gate(const std::string& user, const std::string& level) {
    return "[WARN] Login ditolak (gate instan DB): user '" + user + "' level '" + level + "' bukan Admin";
}
std::string berhasil(const std::string& nama, const std::string& level) {
    return "[INFO] Login berhasil untuk: " + nama + " (" + level + ")";
}
// The active value is fixed at 1 because an inactive account is turned away before its password is
// compared.
std::string tidakCocok(const std::string& user) {
    return "[WARN] Password tidak cocok untuk user: " + user + " (active: 1)";
}
// galat tells why no account was read: no row at all, a NULL that cannot become a string, or the
// server's own error text.
std::string tidakDitemukan(const std::string& user, const std::string& galat) {
    return "[WARN] User tidak ditemukan di user_login: " + user + ", error: " + galat;
}

// Each case pins one rule of the login. The level must be "admin" apart from case and surrounding
// spaces, so "ADMIN" and " admin " pass while "Administrator" is refused. Userid and email are
// matched the same forgiving way, but the password is not: " Rahasia#2025" and "rahasia#2025" both
// fail. The order of checks shows in the logs: gate, account row, active flag, password. A NULL
// level passes the gate and fails only when the account row is read.
const KasusLogin kKasusLogin[] = {
    {"admin_teks_polos",
     "admin",
     "Rahasia#2025",
     "20251",
     sukses("Administrator Sekolah", "Admin", "20251"),
     {ditemukan("Administrator Sekolah", "Admin", 1), berhasil("Administrator Sekolah", "Admin")}},
    {"operator_sha512",
     "operator",
     "Operator2025",
     "20251",
     sukses("Operator Sekolah", "admin", "20251"),
     {ditemukan("Operator Sekolah", "admin", 1), berhasil("Operator Sekolah", "admin")}},
    {"tatausaha_digest_dan_garam",
     "tatausaha",
     "TataUsaha!3",
     "20242",
     sukses("Staf Tata Usaha", "Admin", "20242"),
     {ditemukan("Staf Tata Usaha", "Admin", 1), berhasil("Staf Tata Usaha", "Admin")}},
    {"kurikulum_password_dan_garam",
     "kurikulum",
     "Kurikulum_4",
     "20251",
     sukses("Wakasek Kurikulum", "ADMIN", "20251"),
     {ditemukan("Wakasek Kurikulum", "ADMIN", 1), berhasil("Wakasek Kurikulum", "ADMIN")}},
    {"kepsek_level_berspasi_utuh",
     "kepsek",
     "Kepsek55",
     "20251",
     sukses("Kepala Sekolah", " admin ", "20251"),
     {ditemukan("Kepala Sekolah", " admin ", 1), berhasil("Kepala Sekolah", " admin ")}},
    {"bendahara_sha512_garam_kosong",
     "bendahara",
     "Bendahara9",
     "20251",
     sukses("Bendahara Sekolah", "Admin", "20251"),
     {ditemukan("Bendahara Sekolah", "Admin", 1), berhasil("Bendahara Sekolah", "Admin")}},
    {"bendahara_lewat_email_huruf_dan_spasi",
     "  BENDAHARA@smpn2karangsari.sch.id ",
     "Bendahara9",
     "20251",
     sukses("Bendahara Sekolah", "Admin", "20251"),
     {ditemukan("Bendahara Sekolah", "Admin", 1), berhasil("Bendahara Sekolah", "Admin")}},
    {"userid_huruf_besar",
     "ADMIN",
     "Rahasia#2025",
     "20251",
     sukses("Administrator Sekolah", "Admin", "20251"),
     {ditemukan("Administrator Sekolah", "Admin", 1), berhasil("Administrator Sekolah", "Admin")}},
    {"semester_kosong_dikembalikan_kosong",
     "admin",
     "Rahasia#2025",
     "",
     sukses("Administrator Sekolah", "Admin", ""),
     {ditemukan("Administrator Sekolah", "Admin", 1), berhasil("Administrator Sekolah", "Admin")}},
    {"guru_ditolak_gate_password_benar", "guru.ipa", "GuruIpa6", "20251", kBukanAdmin, {gate("guru.ipa", "Guru")}},
    {"guru_ditolak_gate_password_salah", "guru.ipa", "SalahSekali", "20251", kBukanAdmin, {gate("guru.ipa", "Guru")}},
    {"guru_lewat_email_ditolak_gate",
     "GURU.IPA@smpn2karangsari.sch.id",
     "GuruIpa6",
     "20251",
     kBukanAdmin,
     {gate("GURU.IPA@smpn2karangsari.sch.id", "Guru")}},
    {"administrator_bukan_admin",
     "administrator",
     "Administrator11",
     "20251",
     kBukanAdmin,
     {gate("administrator", "Administrator")}},
    {"akun_tidak_aktif",
     "admin.lama",
     "Lama777",
     "20251",
     kTidakAktif,
     {ditemukan("Admin Lama", "Admin", 0), "[WARN] Login ditolak: user 'Admin Lama' tidak aktif (is_active=0)"}},
    {"tidak_aktif_password_tidak_diuji",
     "admin.lama",
     "SalahSekali",
     "20251",
     kTidakAktif,
     {ditemukan("Admin Lama", "Admin", 0), "[WARN] Login ditolak: user 'Admin Lama' tidak aktif (is_active=0)"}},
    {"level_null_baris_tak_terbaca",
     "tanpa.level",
     "TanpaLevel8",
     "20251",
     kSalah,
     {tidakDitemukan("tanpa.level", "Attempt to convert null to string.")}},
    {"hex_huruf_besar_tidak_cocok",
     "hurufbesar",
     "HurufBesar10",
     "20251",
     kSalah,
     {ditemukan("Huruf Besar", "Admin", 1), tidakCocok("hurufbesar")}},
    {"digest_ganda_tanpa_garam_tidak_cocok",
     "tanpa.garam",
     "TanpaGaram12",
     "20251",
     kSalah,
     {ditemukan("Tanpa Garam", "Admin", 1), tidakCocok("tanpa.garam")}},
    {"password_beda_huruf",
     "admin",
     "rahasia#2025",
     "20251",
     kSalah,
     {ditemukan("Administrator Sekolah", "Admin", 1), tidakCocok("admin")}},
    {"password_tidak_dipangkas",
     "admin",
     " Rahasia#2025",
     "20251",
     kSalah,
     {ditemukan("Administrator Sekolah", "Admin", 1), tidakCocok("admin")}},
    {"user_tidak_ada",
     "tidak.ada",
     "ApaSaja99",
     "20251",
     kSalah,
     {tidakDitemukan("tidak.ada", "tidak ada baris hasil")}},
    {"userid_kosong", "", "ApaSaja99", "20251", kSalah, {tidakDitemukan("", "tidak ada baris hasil")}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KasusLogin; otherwise failures print the raw bytes of the case, or nothing useful.
void PrintTo(const KasusLogin& k, std::ostream* os) { *os << k.nama; }

class UjiLogin : public uji::DbTest {};
// Separate from UjiLogin because a GoogleTest suite cannot mix TEST_F and TEST_P.
class LoginPerKasus : public uji::DbTest, public ::testing::WithParamInterface<KasusLogin> {};

}  // namespace

TEST_P(LoginPerKasus, JawabanDanLog) {
    const auto& k = GetParam();
    ::testing::internal::CaptureStdout();
    // Called directly and not through callOperation, so the response arrives as a struct and the
    // real school id and name are passed.
    LoginResponse r = app().DoLogin(k.user, k.password, k.semester, kSekolah, kNamaSekolah);
    const std::string keluaran = ::testing::internal::GetCapturedStdout();

    // Comparing the serialised text checks every serialised field at once and prints both answers
    // in full on a mismatch.
    EXPECT_EQ(json(r).dump(), json(k.harapan).dump());
    std::vector<std::string> harapanLog{mulaiLogin(k.user, k.semester)};
    harapanLog.insert(harapanLog.end(), k.log.begin(), k.log.end());
    const std::string log = isiLog();
    // The vectors must match exactly, so an extra entry, a missing one or a changed order fails
    // the case.
    EXPECT_EQ(entriLogin(log), harapanLog);
    EXPECT_EQ(app().adminSession(), k.harapan.type == "success");

    // Neither the password nor a digest of it is written anywhere.
    for (const std::string& rahasia : {k.password, sha512Hex(k.password)}) {
        // This searches the whole log, not just the entries of the login. A new case needs a
        // password that is not empty, since an empty string is found at position 0, and that is
        // not part of an expected entry: "admin" as a password would match the start entry.
        EXPECT_EQ(log.find(rahasia), std::string::npos) << rahasia;
        EXPECT_EQ(keluaran.find(rahasia), std::string::npos) << rahasia;
    }
}

// The name becomes part of the test's name, so each nama must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Login, LoginPerKasus, ::testing::ValuesIn(kKasusLogin),
                         [](const auto& info) { return std::string(info.param.nama); });

TEST_F(UjiLogin, TanpaPool) {
    // The credentials below are valid, so the refusal can only come from the absent pool.
    auto tanpa = appTanpaPool();
    ::testing::internal::CaptureStdout();
    LoginResponse r = tanpa->DoLogin("admin", "Rahasia#2025", "20251", kSekolah, kNamaSekolah);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(json(r).dump(), json(kBelumSiap).dump());
    // The start entry is written before the pool is looked at, so both entries are expected, in
    // this order.
    EXPECT_EQ(entriLogin(isiLog()),
              (std::vector<std::string>{mulaiLogin("admin", "20251"),
                                        "[ERROR] Database belum terhubung saat DoLogin dipanggil"}));
    EXPECT_FALSE(tanpa->adminSession());
}

// Both statements fail: the gate lets the login through to the account
// statement, whose error text is logged.
TEST_F(UjiLogin, KueriGagal) {
    // The accounts stay intact under another name; only statements that name user_login break.
    sql("ALTER TABLE user_login RENAME TO user_login_lama");
    ::testing::internal::CaptureStdout();
    LoginResponse r = app().DoLogin("admin", "Rahasia#2025", "20251", kSekolah, kNamaSekolah);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(json(r).dump(), json(kSalah).dump());
    // The gate's own failure leaves no entry: the account statement's error follows the start
    // entry directly.
    EXPECT_EQ(entriLogin(isiLog()),
              (std::vector<std::string>{mulaiLogin("admin", "20251"),
                                        tidakDitemukan("admin", "relation \"user_login\" does not exist")}));
}

// Any is_active other than 1 is inactive, and a NULL makes the row unreadable.
TEST_F(UjiLogin, NilaiIsActiveLain) {
    // 2 is chosen because a plain test for non-zero would take it as active.
    sql("UPDATE user_login SET is_active = 2 WHERE userid = 'admin'");
    sql("UPDATE user_login SET is_active = NULL WHERE userid = 'operator'");
    ::testing::internal::CaptureStdout();
    LoginResponse dua = app().DoLogin("admin", "Rahasia#2025", "20251", kSekolah, kNamaSekolah);
    LoginResponse kosong = app().DoLogin("operator", "Operator2025", "20251", kSekolah, kNamaSekolah);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(json(dua).dump(), json(kTidakAktif).dump());
    EXPECT_EQ(json(kosong).dump(), json(kSalah).dump());
    // Two logins are in this log, so the one entry is searched for instead of comparing the whole
    // list.
    EXPECT_NE(isiLog().find("[WARN] Login ditolak: user 'Administrator Sekolah' tidak aktif (is_active=2)"),
              std::string::npos);
}

namespace {

// One step of a session, then what a guarded operation answers.
struct LangkahSesi {
    // Used only for the trace of a failure, so unlike the names of parameterised cases it may hold
    // spaces.
    const char* nama;
    const char* operasi;  // "" for no call
    // The arguments as a JSON array, in the order the operation takes them.
    const char* argumen;
    // The session expected after this step, which also picks the address sent and the answers
    // expected.
    bool terbuka;
};

// The steps share one App and run in order, each starting from the session the one before left.
// The order matters: the wrong password and the gate refusal both follow an open session, so they
// prove that a refused login closes it. The inactive account follows a closed one and proves only
// that it opens none.
const LangkahSesi kLangkahSesi[] = {
    {"sebelum login", "", "", false},
    {"login admin", "DoLogin", R"(["admin", "Rahasia#2025", "20251", "", ""])", true},
    {"logout", "Logout", "[]", false},
    {"login operator", "DoLogin", R"(["operator", "Operator2025", "20251", "", ""])", true},
    {"login ditolak password salah", "DoLogin", R"(["admin", "salah", "20251", "", ""])", false},
    {"login lagi", "DoLogin", R"(["admin", "Rahasia#2025", "", "", ""])", true},
    {"login ditolak di gate", "DoLogin", R"(["guru.ipa", "GuruIpa6", "20251", "", ""])", false},
    {"login akun tidak aktif", "DoLogin", R"(["admin.lama", "Lama777", "20251", "", ""])", false},
};

}  // namespace

// Operations of the administrator are refused outside a session: lists
// answer [], writes "Sesi berakhir. Silakan masuk kembali.".
TEST_F(UjiLogin, SesiMenjagaOperasiAdmin) {
    // A refused write carries an address of its own, so the database shows
    // whether one ever got through.
    auto ubah = [](bool terbuka) {
        return json::array({{{"peserta_didik_id", "a1000000-0000-4000-8000-000000000001"},
                             {"alamat_siswa", terbuka ? "Jl. Sesi Terbuka" : "Jl. Sesi Ditolak"}}})
            .dump();
    };
    ::testing::internal::CaptureStdout();
    for (const auto& l : kLangkahSesi) {
        SCOPED_TRACE(l.nama);
        if (*l.operasi) {
            // ok tells that the operation ran, not that the login succeeded; the refused logins
            // also pass here.
            ASSERT_TRUE(callOperation(app(), l.operasi, l.argumen).ok);
        }
        EXPECT_EQ(app().adminSession(), l.terbuka);

        CallResult daftar = callOperation(app(), "GetMuridList", R"(["20251"])");
        CallResult simpan = callOperation(app(), "UpdateDataMurid", ubah(l.terbuka));
        ASSERT_TRUE(daftar.ok);
        ASSERT_TRUE(simpan.ok);
        auto jawab = json::parse(simpan.json);
        if (l.terbuka) {
            // With a session open, only the session refusal is ruled out. Whether the save itself
            // succeeds is not the subject here.
            EXPECT_NE(jawab.at("message"), kPesanSesiBerakhir) << simpan.json;
        } else {
            // A refused list carries no message and looks like an empty one, so only the write can
            // tell the user that the session ended.
            EXPECT_EQ(daftar.json, "[]");
            EXPECT_EQ(jawab.at("status"), "error");
            EXPECT_EQ(jawab.at("message"), kPesanSesiBerakhir);
        }
    }
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(nilai("SELECT count(*) FROM tabel_siswa WHERE alamat_siswa = 'Jl. Sesi Ditolak'"), "0");
}
