// Elsewhere than on Windows the system's own sleep is already precise.
#include "core/platform/precise_wait.h"

#include <thread>

namespace sorvanta {

void waitPrecisely(std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }

}  // namespace sorvanta
