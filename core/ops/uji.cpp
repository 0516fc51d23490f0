// Operations that exist only for the end-to-end tests and the benchmarks
// (SORVANTA_TEST_OPS=1): a slow call, a call that emits events while it is
// still pending, and an echo (the smallest call through the whole bridge).
#include <chrono>
#include <thread>

#include "core/app.h"

namespace sorvanta {

std::string App::UjiTunda(std::int64_t milidetik) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milidetik));
    return "selesai";
}

std::int64_t App::UjiKejadian(const std::string& nama, std::int64_t jumlah, std::int64_t jedaMilidetik) {
    for (std::int64_t i = 1; i <= jumlah; ++i) {
        if (auto* c = ctx()) c->emitEvent(nama, {{"ke", i}});
        std::this_thread::sleep_for(std::chrono::milliseconds(jedaMilidetik));
    }
    return jumlah;
}

std::string App::UjiGema(const std::string& teks) { return teks; }

}  // namespace sorvanta
