#include "core/app.h"

#include <cstdio>
#include <thread>

#include "core/db/access.h"
#include "core/db/pool.h"
#include "core/journal/journal.h"
#include "core/operations.h"
#include "core/platform/title_bar.h"

namespace sorvanta {

App::App(Settings settings)
    : settings_(std::move(settings)),
      passwordStored_{settings_.fromFile.count(settingKey("RAPOR", "PASSWORD")) > 0,
                      settings_.fromFile.count(settingKey("DAPODIK", "PASSWORD")) > 0},
      log_(settings_.dataDir),
      journal_(std::make_unique<Journal>(
          settings_.dataDir, settings_.riwayatHari,
          [this](const std::string& level, const std::string& message) { Log(level, message); })) {
    for (const auto& operation : journaledOperations()) journaledWrites_.push_back({operation.name, operation.label});
}

App::~App() = default;

std::string App::adminName() const {
    std::lock_guard lock(adminMu_);
    return adminName_;
}

void App::setAdminName(std::string name) {
    std::lock_guard lock(adminMu_);
    adminName_ = std::move(name);
}

void App::startup(ShellContext* ctx) {
    ctx_.store(ctx, std::memory_order_release);
    Log("INFO", "=== Memulai Sorvanta Wirantu Helper 2025.2 ===");
    const Settings atStart = settings();
    for (const auto& warning : atStart.warnings) {
        Log("WARN", warning);
        std::fprintf(stderr, "WARNING: %s\n", warning.c_str());
    }

    // The two start-up tasks live on their own; the ready signal is the only
    // thing they share, so it lives as long as the longer of the two.
    auto ready = std::make_shared<ReadySignal>();
    WindowApi* api = windowApi_ ? windowApi_ : &platformWindowApi();
    std::thread([ready, api] {
        SteadyClock clock;
        applyDarkTitleBar(kWindowTitle, *ready, *api, clock);
    }).detach();
    std::thread([ready, ctx] {
        ready->take(std::chrono::seconds(4));
        if (ctx) ctx->requestMaximise();
    }).detach();

    loadStoredPasswords();
    openPool();
    // The login view asks for its three pick lists at once while the page is
    // still starting: their connections are made now, during the page load.
    if (Pool* pool = db()) pool->warm(3);
    bersihkanCadanganSebagian();
}

Settings App::settings() const {
    std::lock_guard lock(settingsMu_);
    return settings_;
}

void App::setSecretStore(SecretStore* store) { passwords_.setSystemStore(store); }

// Asks the credential store for both passwords even when the environment or
// the settings file gives one: the answer also tells whether the store works
// and whether a password is kept there.
void App::loadStoredPasswords() {
    std::lock_guard saving(saveMu_);
    for (const char* database : {"RAPOR", "DAPODIK"}) {
        auto stored = passwords_.readStored(database);
        if (!stored) continue;
        const std::string key = settingKey(database, "PASSWORD");
        std::lock_guard lock(settingsMu_);
        const bool rapor = std::string(database) == "RAPOR";
        (rapor ? passwordStored_.rapor : passwordStored_.dapodik) = true;
        if (settings_.fromEnvironment.count(key) || settings_.fromFile.count(key)) continue;
        (rapor ? settings_.rapor : settings_.dapodik).password = *stored;
    }
}

void App::installPool() {
    const Settings s = settings();
    std::unique_ptr<Pool> pool;
    try {
        PoolLimits limits;
        limits.maxOpen = s.poolMax;
        pool = std::make_unique<Pool>(connectionString(s.rapor), limits);
    } catch (const std::exception& e) {
        Log("ERROR", "DB Open Error: " + errorText(e));
        return;
    }
    Pool* old = nullptr;
    {
        std::lock_guard lock(poolsMu_);
        pools_.push_back(std::move(pool));
        old = db_.exchange(pools_.back().get(), std::memory_order_acq_rel);
    }
    // Calls in flight keep using the old pool; it lives until exit.
    if (old) old->retire();
}

// A server that is down now is no reason to stop: the pool stays stored and
// connects on demand once the server answers.
void App::openPool() {
    {
        std::lock_guard saving(saveMu_);
        installPool();
    }
    Pool* pool = db();
    if (!pool) return;
    const Settings s = settings();
    std::string error;
    if (ping(*pool, error)) {
        Log("INFO", "Koneksi ke PostgreSQL " + s.rapor.host + ":" + std::to_string(s.rapor.port) + " sukses!");
    } else {
        Log("WARN", "DB Ping Warning: " + error);
    }
}

void App::shutdown() {
    if (Pool* pool = db()) pool->closeIdle();
}

}  // namespace sorvanta
