// The Windows wait: a high-resolution waitable timer (Windows 10 1803 and
// later), else a sleep with the system timer raised to 1 ms for its length.
#include "core/platform/precise_wait.h"

#include <windows.h>
#include <timeapi.h>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace sorvanta {

namespace {

bool waitOnHighResolutionTimer(std::chrono::milliseconds d) {
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (!timer) return false;
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(d.count()) * 10000;  // relative, in 100 ns units
    const bool armed = SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) != 0;
    if (armed) WaitForSingleObject(timer, INFINITE);
    CloseHandle(timer);
    return armed;
}

}  // namespace

void waitPrecisely(std::chrono::milliseconds d) {
    if (d.count() <= 0) return;
    if (waitOnHighResolutionTimer(d)) return;
    timeBeginPeriod(1);
    Sleep(static_cast<DWORD>(d.count()));
    timeEndPeriod(1);
}

}  // namespace sorvanta
