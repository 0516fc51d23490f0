/*
 * Reads the clock and converts it to local calendar time, which the text form then prints to whole
 * seconds, without a zone.
 */
#include "core/platform/local_time.h"

namespace sorvanta {

std::tm localCalendarNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local;
}

std::string localTimeNow() {
    const std::tm local = localCalendarNow();
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

}  // namespace sorvanta
