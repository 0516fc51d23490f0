// The backend object: every operation the page can call, the start-up hook
// and the activity log.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/activity_log.h"
#include "core/records.h"
#include "core/config/secret_store.h"
#include "core/config/settings.h"

namespace sorvanta {

class Journal;
class Pool;
class WindowApi;

// What the shell offers the backend: events to the page and maximising.
class ShellContext {
public:
    virtual ~ShellContext() = default;
    // Queues a named event with one JSON payload; never waits for the page.
    virtual void emitEvent(const std::string& name, const nlohmann::json& payload) = 0;
    virtual void requestMaximise() = 0;
    // Shows `folder` in the system's file manager; false when it cannot.
    virtual bool openFolder(const std::filesystem::path& folder) {
        (void)folder;
        return false;
    }
};

inline constexpr const char* kWindowTitle = "Sorvanta Wirantu Helper";

class App {
public:
    explicit App(Settings settings);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Called by the shell once, on a task of its own, when the window exists.
    void startup(ShellContext* ctx);

    // --- operations offered to the page -------------------------------------
    AppInfo GetAppInfo();
    void Log(const std::string& level, const std::string& message);
    void LogFrontend(const std::string& level, const std::string& message);

    // Lookups of the login view (ops/lookup.cpp).
    std::vector<SelectOption> GetSekolah();
    std::vector<SelectOption> GetSemester();
    std::string GetSemesterAktif();

    // Administrator login and logout (ops/login.cpp).
    LoginResponse DoLogin(const std::string& userId, const std::string& password, const std::string& semesterId,
                          const std::string& sekolahId, const std::string& namaSekolah);
    void Logout();

    // Dashboard figures (ops/dashboard.cpp).
    DashboardStats GetDashboardStats(const std::string& semesterId);

    // Student records (ops/murid.cpp).
    std::vector<MuridItem> GetMuridList(const std::string& semesterId);
    std::vector<MuridItem> GetMurid(const std::string& semesterId, const std::string& pesertaDidikId);
    JawabanSimpanMurid UpdateDataMurid(const MuridUpdateRequest& req);
    std::vector<KolomMuridItem> GetKolomMurid();
    IsianPratinjau PratinjauLembarIsian(const std::string& semesterId, const std::string& sekolahId,
                                        const LembarIsian& lembar);
    ActionResponse TerapkanLembarIsian(const std::string& semesterId, const std::string& sekolahId,
                                       const LembarIsian& lembar, const std::vector<IsianPilihan>& pilihan);

    // Bulk completion of complement rows (ops/pelengkap.cpp).
    ActionResponse PerbaikiPelengkap(const std::string& semesterId);
    ActionResponse IsiAlamatOrtu(const std::string& semesterId, bool timpa);

    // Teachers and local teachers (ops/guru.cpp).
    std::vector<GuruItem> GetGuruList(const std::string& semesterId, bool denganPending);
    ActionResponse SimpanGuruLokal(const std::string& nama, const std::string& nip, const std::string& jenisKelamin,
                                   const std::string& tempatLahir, const std::string& tanggalLahir,
                                   const std::string& semesterId);
    ActionResponse ToggleStatusGuru(const std::string& ptkId, std::int64_t nilai);
    ActionResponse KelolaSemuaLokal();
    ActionResponse HapusGuruLokal(const std::string& ptkId);

    // Classes and homeroom teachers (ops/kelas.cpp).
    std::vector<KelasItem> GetKelasList(const std::string& semesterId);
    ActionResponse UpdateWaliKelas(const std::string& rombelId, const std::string& ptkId);

    // Class membership and transfers (ops/anggota.cpp).
    std::vector<AnggotaKelasItem> GetAnggotaKelas(const std::string& semesterId, const std::string& rombelId);
    std::vector<AnggotaKelasItem> CariAnggotaSiswa(const std::string& semesterId, const std::string& keyword);
    ActionResponse PindahAnggotaKelas(const std::string& semesterId, const std::string& rombelTujuanId,
                                      const std::vector<std::string>& anggotaRombelIds);

    // Report-card readiness (ops/kesiapan.cpp).
    std::vector<KesiapanItem> GetKesiapanRapor(const std::string& semesterId);
    ActionResponse SelaraskanRapor(const std::string& semesterId, const std::vector<std::string>& pesertaDidikIds);

    // Dapodik connection check and address pull (ops/dapodik.cpp).
    DapodikStatus CekKoneksiDapodik();
    ActionResponse JalankanTarikAlamat();

    // Subject teaching assignments (ops/pembelajaran.cpp).
    std::vector<PembelajaranItem> GetPembelajaranList(const std::string& semesterId);
    ActionResponse UpdateGuruMapel(const std::string& pembelajaranId, const std::string& ptkId,
                                   const std::string& semesterId);

    // Connection settings of both databases (ops/koneksi.cpp).
    PengaturanKoneksi GetPengaturanKoneksi();
    ActionResponse UjiKoneksi(const PermintaanKoneksi& req);
    ActionResponse SimpanPengaturanKoneksi(const PermintaanKoneksi& req);

    // Backups of the report-card database with pg_dump, and their restore
    // (ops/cadangan.cpp).
    DaftarCadangan GetDaftarCadangan();
    ActionResponse CadangkanSekarang(bool otomatis);
    ActionResponse BatalkanCadangan();
    ActionResponse PeriksaCadangan(const std::string& nama);
    ActionResponse HapusCadangan(const std::string& nama);
    ActionResponse BukaFolderCadangan();
    ActionResponse PulihkanCadangan(const std::string& nama, const std::string& tujuan, const std::string& konfirmasi);
    // Start-up step: removes the partial backups a stopped program left
    // (never one a running pg_dump still writes).
    void bersihkanCadanganSebagian();
    // pg_dump and pg_restore as found for the server's version (asked of
    // the server only when `tanyaServer`; otherwise, or when it cannot be
    // reached, any version).
    AlatPostgres alatPostgres(bool tanyaServer = true);

    // The paper exported workbooks print on (ops/cetak.cpp).
    PengaturanCetak GetPengaturanCetak();
    ActionResponse SimpanPengaturanCetak(const std::string& kertas);

    // The change journal and its undo (ops/riwayat.cpp).
    RiwayatDaftar GetRiwayat(const SaringanRiwayat& filter);
    RiwayatDetail GetRiwayatDetail(std::int64_t id);
    KatalogRiwayat GetKatalogRiwayat();
    ActionResponse BatalkanRiwayat(std::int64_t id);

    // Test-only operations, offered only when SORVANTA_TEST_OPS=1.
    std::string UjiTunda(std::int64_t milidetik);
    std::int64_t UjiKejadian(const std::string& nama, std::int64_t jumlah, std::int64_t jedaMilidetik);
    std::string UjiGema(const std::string& teks);

    // --- shared with the operation table and the operation files ------------
    ShellContext* ctx() const { return ctx_.load(std::memory_order_acquire); }
    Pool* db() const { return db_.load(std::memory_order_acquire); }
    // Writes an "ERROR" entry to the activity log: where a list's failure goes.
    std::function<void(const std::string&)> errorLog() {
        return [this](const std::string& message) { Log("ERROR", message); };
    }
    // A copy of the settings as they are now: the connection settings may
    // change while the program runs.
    Settings settings() const;

    // Whether an administrator has logged in and not logged out since.
    bool adminSession() const { return adminSession_.load(std::memory_order_acquire); }
    void setAdminSession(bool aktif) { adminSession_.store(aktif, std::memory_order_release); }

    // The administrator who logged in last, as the journal names them.
    std::string adminName() const;
    void setAdminName(std::string name);

    // The change journal (always there; unavailable without a data folder).
    Journal& journal() const { return *journal_; }

    // The journaled writes as the history's filter offers them (name,
    // label), from the operation table.
    const std::vector<SelectOption>& journaledWrites() const { return journaledWrites_; }

    // Stores the shell context as startup does first, without starting the
    // title-bar tasks or opening the pool (tests that record events).
    void setShellContext(ShellContext* ctx) { ctx_.store(ctx, std::memory_order_release); }

    // The window functions used by the title-bar task (tests swap them).
    void setWindowApi(WindowApi* api) { windowApi_ = api; }

    // The operating system's credential store (set by the shell before
    // start-up; without one, passwords are kept in the settings file).
    void setSecretStore(SecretStore* store);

    // Takes the passwords that neither the environment nor the settings
    // file gave from the credential store (start-up step).
    void loadStoredPasswords();

    // Opens and pings the report-card pool (start-up step; tests call it directly).
    void openPool();

    // At exit: closes the idle database connections cleanly.
    void shutdown();

    // The semester id itself, or the active semester when it is empty.
    std::string semesterAtauAktif(const std::string& semesterId);

private:
    // UpdateDataMurid's write, before the saved row is read.
    ActionResponse simpanDataMurid(const MuridUpdateRequest& req);

    // Makes a pool on the current report-card settings the one operations
    // use; the pool it replaces is retired, never destroyed before exit.
    // Pings the new pool and logs the outcome.
    void installPool();

    mutable std::mutex settingsMu_;
    Settings settings_;  // guarded by settingsMu_
    // Whether a password of the report-card and the Dapodik database is
    // stored (settings file or credential store); guarded by settingsMu_.
    struct {
        bool rapor = false;
        bool dapodik = false;
    } passwordStored_;
    PasswordStore passwords_;
    std::mutex saveMu_;  // one settings save at a time
    ActivityLog log_;
    std::atomic<ShellContext*> ctx_{nullptr};
    std::atomic<Pool*> db_{nullptr};
    std::mutex poolsMu_;
    std::vector<std::unique_ptr<Pool>> pools_;  // the current pool and every retired one
    std::atomic<bool> adminSession_{false};
    mutable std::mutex adminMu_;
    std::string adminName_;
    std::unique_ptr<Journal> journal_;
    std::vector<SelectOption> journaledWrites_;
    WindowApi* windowApi_ = nullptr;
    std::mutex cadanganMu_;  // one backup or restore at a time
    std::atomic<bool> cadanganBerjalan_{false};
    std::atomic<bool> cadanganBatal_{false};
    std::atomic<bool> cadanganPemulihan_{false};  // the one running is a restore
    std::atomic<bool> cadanganTerhenti_{false};   // it ended because it was asked to stop
};

}  // namespace sorvanta
