// The 15 ms wait of the address pull under wine: never shorter than asked,
// and not rounded up to the next 15.6 ms timer tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/platform/precise_wait.h"

using namespace std::chrono;

TEST(WindowsPreciseWait, FifteenMillisecondsLastFifteen) {
    std::vector<double> took;
    for (int i = 0; i < 20; ++i) {
        const auto start = steady_clock::now();
        sorvanta::waitPrecisely(milliseconds(15));
        took.push_back(duration<double, std::milli>(steady_clock::now() - start).count());
    }
    std::sort(took.begin(), took.end());
    EXPECT_GE(took.front(), 14.9);
    // A wait rounded up to the tick takes 31 ms; a shared machine may add a little.
    EXPECT_LT(took[took.size() / 2], 22.0) << "median";
}

TEST(WindowsPreciseWait, NothingToWaitForReturnsAtOnce) {
    const auto start = steady_clock::now();
    sorvanta::waitPrecisely(milliseconds(0));
    sorvanta::waitPrecisely(milliseconds(-5));
    EXPECT_LT(steady_clock::now() - start, milliseconds(5));
}
