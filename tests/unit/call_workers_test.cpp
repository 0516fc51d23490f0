// The call workers: a bounded number of threads, a lane of their own for
// long calls, and a stop that drops what is queued.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "core/call_workers.h"

using namespace sorvanta;
using namespace std::chrono_literals;

// Proves the bound from both sides: 100 short calls, never more than 4 at once, and at least 2 at
// once at some moment.
TEST(CallWorkersTest, ABurstRunsOnTheFixedWorkersOnly) {
    CallWorkers workers(4, 1);
    std::atomic<int> running{0}, most{0}, done{0};
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(workers.submit(false, [&] {
            int now = ++running;
            // Raises most to now without a lock. A failed exchange reloads seen, so the loop ends
            // once this thread has stored its count or another has stored one at least as high.
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(2ms);
            --running;
            ++done;
        }));
    }
    while (workers.pending() > 0) std::this_thread::sleep_for(1ms);
    // This holds right after the wait only if pending() counts running calls as well as queued
    // ones.
    EXPECT_EQ(done.load(), 100);
    EXPECT_LE(most.load(), 4);
    EXPECT_GE(most.load(), 2) << "the workers never ran side by side";
}

TEST(CallWorkersTest, ALongCallDoesNotHoldUpShortOnes) {
    CallWorkers workers(1, 1);
    std::promise<void> release;
    auto held = release.get_future().share();
    // The long lane's only worker is now blocked, so the short call can finish only on the other
    // lane.
    workers.submit(true, [held] { held.wait(); });
    std::promise<void> shortDone;
    workers.submit(false, [&] { shortDone.set_value(); });
    EXPECT_EQ(shortDone.get_future().wait_for(2s), std::future_status::ready);
    release.set_value();
}

TEST(CallWorkersTest, StopDropsQueuedCallsAndRefusesNewOnes) {
    CallWorkers workers(1, 1);
    std::promise<void> release;
    auto held = release.get_future().share();
    std::promise<void> started;
    std::atomic<int> ran{0};
    workers.submit(false, [&, held] {
        started.set_value();
        held.wait();
        ++ran;
    });
    // The first call must already be running, otherwise stop could drop it with the queue.
    started.get_future().wait();
    workers.submit(false, [&] { ran += 10; });  // queued behind the first
    // stop blocks this thread, so another one releases the held call, 50 ms later so that stop
    // comes first.
    std::thread later([&] {
        std::this_thread::sleep_for(50ms);
        release.set_value();
    });
    EXPECT_TRUE(workers.stop(5s));
    later.join();
    EXPECT_EQ(ran.load(), 1) << "the running call finished; the queued one was dropped";
    EXPECT_FALSE(workers.submit(false, [&] { ran += 100; }));
}

TEST(CallWorkersTest, StopGivesUpAfterTheGrace) {
    CallWorkers workers(1, 0);
    std::promise<void> release;
    auto held = release.get_future().share();
    std::promise<void> started;
    workers.submit(false, [&, held] {
        started.set_value();
        held.wait();
    });
    started.get_future().wait();
    // The call is still held, so the grace of 50 ms must run out.
    EXPECT_FALSE(workers.stop(50ms));
    release.set_value();
}
