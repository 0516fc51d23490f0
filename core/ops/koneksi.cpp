// Opening the report-card connection pool at start-up.
#include "core/app.h"
#include "core/pool.h"

namespace sorvanta {

// A server that is down now is no reason to stop: the pool stays stored and
// connects on demand once the server answers.
void App::openPool() {
    try {
        PoolLimits limits;
        limits.maxOpen = settings_.raporPoolMax;
        pool_ = std::make_unique<Pool>(connectionString(settings_.rapor), limits);
    } catch (const std::exception& e) {
        Log("ERROR", "DB Open Error: " + errorText(e));
        return;
    }
    db_.store(pool_.get(), std::memory_order_release);
    try {
        pool_->ping();
        Log("INFO",
            "Koneksi ke PostgreSQL " + settings_.rapor.host + ":" + std::to_string(settings_.rapor.port) + " sukses!");
    } catch (const std::exception& e) {
        Log("WARN", "DB Ping Warning: " + errorText(e));
    }
}

void App::shutdown() {
    if (Pool* pool = db()) pool->closeIdle();
}

}  // namespace sorvanta
