// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/tick_worker.h"

#include "support/fake_timer.h"
#include "transport_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// The run blocks on the release gate while the 1ms timer keeps firing. Each fire during the run
// counts a miss. Per these expectations, 16 misses are tolerated, and the fire that finds more
// than 15 calls the abandon callback once and requests the run's stop. No new run starts until the
// stuck one returns, and the next fire after that starts a fresh run with misses back at 0.
TEST(TickWorker, StuckRunCountsMissesAndIsGivenUpOnceWhenTheyPassTheLimit) {
    test::FakeTimer timer;
    timer.start();
    test::Gate entered;
    test::Gate release;
    std::atomic<int> runs{0};
    std::atomic<int> abandons{0};
    std::atomic<bool> firstRunStopped{false};
    std::atomic<bool> secondRunStopped{false};
    TickWorker worker(
        timer, 1ms, 15,
        [&](const std::stop_token& stop) {
            // The run number decides which flag records that run's stop state.
            const int run = ++runs;
            entered.open();
            EXPECT_TRUE(release.wait());
            (run == 1 ? firstRunStopped : secondRunStopped) = stop.stop_requested();
        },
        [&] { ++abandons; });

    // fire() returns false once no tick handler is attached, as the destruction test relies on, so
    // asserting true here checks the worker is registered.
    ASSERT_TRUE(timer.fire());
    ASSERT_TRUE(entered.wait());
    for (int tick = 1; tick <= 16; ++tick)
        timer.fire();
    EXPECT_EQ(worker.misses(), 16u);
    EXPECT_EQ(abandons, 0) << "sixteen misses are still waited out";

    timer.fire(); // more than fifteen misses: the run is given up, and this tick misses too
    EXPECT_EQ(abandons, 1);
    EXPECT_EQ(worker.misses(), 17u);
    for (int tick = 1; tick <= 3; ++tick)
        timer.fire();
    EXPECT_EQ(abandons, 1) << "a run is given up only once";
    EXPECT_EQ(runs, 1) << "no second run while the stuck one has not returned";

    // Opening the gate lets the stuck run return, and it then reads the stop request made when it
    // was given up.
    release.open();
    ASSERT_TRUE(test::eventually([&] { return !worker.isRunning(); }));
    EXPECT_TRUE(firstRunStopped) << "the stuck run learns that it was given up";

    // The release gate stays open, so the second run returns at once. Its token, not requested,
    // leaves secondRunStopped false.
    timer.fire();
    ASSERT_TRUE(test::eventually([&] { return !worker.isRunning(); }));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(worker.misses(), 0u);
    EXPECT_FALSE(secondRunStopped) << "the new run starts with a fresh stop token";
}

// The run waits on a condition_variable_any tied to its stop token with a predicate that is never
// true, so only a stop request or the deadline ends it. Destroying the worker must request stop
// and join before returning. That is why sawStop is already true right after reset().
TEST(TickWorker, DestructionStopsTheRunningRunAndJoinsIt) {
    test::FakeTimer timer;
    timer.start();
    test::Gate entered;
    std::atomic<bool> sawStop{false};
    auto worker = std::make_unique<TickWorker>(timer, 100ms, 15, [&](const std::stop_token& stop) {
        entered.open();
        std::mutex mutex;
        std::condition_variable_any cv;
        std::unique_lock lock(mutex);
        // Ends at the stop request, or after the deadline when none comes.
        (void)cv.wait_for(lock, stop, test::kDeadline, [] { return false; });
        sawStop = stop.stop_requested();
    });

    ASSERT_TRUE(timer.fire());
    ASSERT_TRUE(entered.wait());
    worker.reset();
    EXPECT_TRUE(sawStop) << "the join came after the run saw the stop";
    EXPECT_FALSE(timer.fire()) << "the tick handler is gone";
}

} // namespace
} // namespace velmora
