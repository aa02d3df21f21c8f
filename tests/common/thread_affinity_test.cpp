// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/thread_affinity.h"

#include <gtest/gtest.h>

#include <thread>

namespace velmora {
namespace {

#ifdef NDEBUG
// kChecks follows NDEBUG, so the death test below runs only in builds where assertions are
// compiled in.
constexpr bool kChecks = false;
#else
constexpr bool kChecks = true;
#endif

TEST(ThreadAffinityTest, TheOwningThreadPassesAndABoundThreadTakesOver) {
    ThreadAffinity affinity("Owner");
    affinity.assertOnThread("entry");
    std::thread other([&] {
        // Binding from the second thread moves ownership there, so the assert that follows passes
        // rather than aborting.
        affinity.bindToCurrentThread();
        affinity.assertOnThread("entry");
    });
    other.join();
}

TEST(ThreadAffinityDeathTest, AnotherThreadStopsTheProgramNamingTheEntry) {
    if (!kChecks) GTEST_SKIP() << "release builds check nothing";
    // The threadsafe style re-executes the test binary for the death statement, which gtest
    // advises when that statement starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ThreadAffinity affinity("Owner");
    // The expected message is the affinity's name, then the entry passed to the assert.
    EXPECT_DEATH(
        {
            std::thread other([&] { affinity.assertOnThread("Owner::entry"); });
            other.join();
        },
        "Owner: Owner::entry called on a thread it does not belong to");
}

} // namespace
} // namespace velmora
