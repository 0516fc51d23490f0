#include "core/app.h"

#include <cstdio>
#include <thread>

#include "core/journal.h"
#include "core/pool.h"
#include "core/title_bar.h"

namespace sorvanta {

App::App(Settings settings)
    : settings_(std::move(settings)),
      passwordStored_{settings_.fromFile.count(settingKey("RAPOR", "PASSWORD")) > 0,
                      settings_.fromFile.count(settingKey("DAPODIK", "PASSWORD")) > 0},
      log_(settings_.dataDir),
      journal_(std::make_unique<Journal>(
          settings_.dataDir, settings_.riwayatHari,
          [this](const std::string& level, const std::string& message) { Log(level, message); })) {}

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
}

}  // namespace sorvanta
