// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/dispatcher_runner.h"

#include "common/settings.h"
#include "oscar/frame_reader.h"
#include "oscar/received_frame_queue.h"
#include "oscar/session_state.h"
#include "support/fake_connection.h"
#include "support/fake_console.h"
#include "support/fake_timer.h"
#include "support/manual_clock.h"
#include "support/still_session_window.h"
#include "transport_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora {
namespace {

using namespace std::chrono_literals;
using test::Bytes;

// kSignOff is the frame the runner pauses after. kSnacA and kSnacB are ordinary frames used to
// check order.
const ReceivedFrame kSignOff{4, 1, {0x00, 0x09, 0x00, 0x02, 0x00, 0x01}};
const ReceivedFrame kSnacA{2, 2, {0x00, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
const ReceivedFrame kSnacB{2, 3, {0x00, 0x04, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};

/// Records what the runner hands over, with the clock's tick and the thread at that moment.
class Recorder {
  public:
    explicit Recorder(const Clock& clock) : m_clock(clock) {}

    // Runs on the runner's worker thread. The lock guards all three vectors, because the test
    // thread reads them while the worker appends.
    void operator()(const ReceivedFrame& frame) {
        std::lock_guard lock(m_mutex);
        m_frames.push_back(frame);
        m_ticks.push_back(m_clock.tickMs());
        m_threads.push_back(std::this_thread::get_id());
    }
    // Returns a copy, so the caller can iterate it without holding the lock.
    std::vector<ReceivedFrame> frames() const {
        std::lock_guard lock(m_mutex);
        return m_frames;
    }
    std::vector<std::uint32_t> ticks() const {
        std::lock_guard lock(m_mutex);
        return m_ticks;
    }
    std::vector<std::thread::id> threads() const {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

  private:
    const Clock& m_clock;
    // Mutable so the const getters can lock it.
    mutable std::mutex m_mutex;
    std::vector<ReceivedFrame> m_frames;
    std::vector<std::uint32_t> m_ticks;
    std::vector<std::thread::id> m_threads;
};

// Each frame is copied because push takes ownership. A failed ASSERT here returns from this helper
// only.
void pushAll(ReceivedFrameQueue& queue, std::initializer_list<ReceivedFrame> frames) {
    for (const auto& frame : frames)
        ASSERT_EQ(queue.push(ReceivedFrame(frame)), FramePushResult::Queued);
}

// One timer tick starts a run on another thread. That run hands over all three queued frames in
// push order and leaves the queue empty.
TEST(DispatcherRunner, TickDrainsTheQueueInOrderOnTheWorker) {
    ReceivedFrameQueue queue;
    test::ManualClock clock;
    test::FakeTimer timer;
    Recorder recorder(clock);
    DispatcherRunner runner(queue, clock, timer, std::ref(recorder));
    // Constructing the runner sets the timer to a 1000 ms interval.
    EXPECT_EQ(timer.interval(), 1000u);
    pushAll(queue, {kSnacA, ReceivedFrame{5, 9, {}}, kSnacB});

    timer.start();
    ASSERT_TRUE(timer.fire());
    // Waits for the worker's run to end before reading what it recorded.
    ASSERT_TRUE(test::eventually([&] { return !runner.isRunning(); }));
    EXPECT_EQ(recorder.frames(), (std::vector{kSnacA, ReceivedFrame{5, 9, {}}, kSnacB}));
    for (const auto id : recorder.threads())
        EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_FALSE(queue.pop());
}

TEST(DispatcherRunner, SignOffFramePausesFiveSecondsBeforeTheFramesBehindIt) {
    ReceivedFrameQueue queue;
    // The clock starts 4096 ticks before the 32-bit wrap, so tickDiff has to handle the pause
    // crossing zero.
    test::ManualClock clock(0xFFFFF000); // the pause crosses the tick's wrap
    test::FakeTimer timer;
    Recorder recorder(clock);
    DispatcherRunner runner(queue, clock, timer, std::ref(recorder));
    pushAll(queue, {kSnacA, kSignOff, kSnacB});

    // runOnce runs on the test thread, so the recorded ticks are read without any waiting.
    runner.runOnce();
    EXPECT_EQ(recorder.frames(), (std::vector{kSnacA, kSignOff, kSnacB}));
    const auto ticks = recorder.ticks();
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_EQ(ticks[1], ticks[0]) << "the pause follows the sign-off frame's handling";
    EXPECT_EQ(tickDiff(ticks[2], ticks[1]), kSignOffPauseMs);
    // Across the whole run, the clock moved by exactly one pause, so frames other than the
    // sign-off add none.
    EXPECT_EQ(tickDiff(clock.tickMs(), 0xFFFFF000), kSignOffPauseMs) << "no pause after other frames";
}

/// Holds the first sleep of the pause until the runner's destructor has begun.
class HeldClock : public test::ManualClock {
  public:
    // Only the first sleep blocks, until the runner lets go of the timer. The counter is atomic
    // because sleeps happen on the worker while the test thread also runs.
    void sleepMs(std::uint32_t ms) override {
        test::ManualClock::sleepMs(ms);
        if (m_sleeps++ == 0) {
            m_sleeping.open();
            EXPECT_TRUE(m_shutDown.wait());
        }
    }
    test::Gate m_sleeping;
    test::Gate m_shutDown;

  private:
    std::atomic<int> m_sleeps{0};
};

/// Tells the clock when the runner lets go of it; by then the run's stop is requested.
class ShutdownTimer : public test::FakeTimer {
  public:
    explicit ShutdownTimer(HeldClock& clock) : m_clock(clock) {}
    void setHandler(std::function<void()> onTick) override {
        if (!onTick) m_clock.m_shutDown.open();
        test::FakeTimer::setHandler(std::move(onTick));
    }

  private:
    HeldClock& m_clock;
};

// The runner lives on the heap so that reset() can destroy it in the middle of the pause.
TEST(DispatcherRunner, ShutDownEndsTheSignOffPauseEarly) {
    ReceivedFrameQueue queue;
    HeldClock clock;
    ShutdownTimer timer(clock);
    Recorder recorder(clock);
    auto runner = std::make_unique<DispatcherRunner>(queue, clock, timer, std::ref(recorder));
    pushAll(queue, {kSignOff, kSnacA});

    timer.start();
    ASSERT_TRUE(timer.fire());
    // Waits until the worker is inside the first sleep of the pause.
    ASSERT_TRUE(clock.m_sleeping.wait());
    runner.reset();
    EXPECT_LT(clock.tickMs(), kSignOffPauseMs) << "the destructor did not wait out the pause";
    EXPECT_EQ(recorder.frames(), std::vector{kSignOff});
    EXPECT_EQ(queue.pop(), kSnacA) << "the frame behind the pause stays queued";
}

// While the handler is stuck on kSnacA, each tick counts a miss. Sixteen are tolerated; the
// seventeenth abandons the run.
TEST(DispatcherRunner, RunStuckForSixteenTicksIsGivenUpAndTheNextRunTakesTheRest) {
    ReceivedFrameQueue queue;
    test::ManualClock clock;
    test::FakeTimer timer;
    Recorder recorder(clock);
    test::Gate entered;
    test::Gate release;
    DispatcherRunner runner(
        queue, clock, timer,
        [&](const ReceivedFrame& frame) {
            recorder(frame);
            if (frame == kSnacA) {
                entered.open();
                EXPECT_TRUE(release.wait());
            }
        },
        1ms);
    pushAll(queue, {kSnacA, kSnacB});

    timer.start();
    ASSERT_TRUE(timer.fire());
    ASSERT_TRUE(entered.wait());
    for (int tick = 1; tick <= 16; ++tick)
        timer.fire();
    EXPECT_EQ(runner.misses(), 16u);
    timer.fire(); // the 17th tick gives the run up
    // Releasing the stuck handler lets the abandoned run return without taking kSnacB.
    release.open();
    ASSERT_TRUE(test::eventually([&] { return !runner.isRunning(); }));
    EXPECT_EQ(recorder.frames(), std::vector{kSnacA}) << "the given-up run handles nothing more";

    // A fresh run takes the frame that was left behind, and the miss count resets to zero.
    timer.fire();
    ASSERT_TRUE(test::eventually([&] { return !runner.isRunning(); }));
    EXPECT_EQ(recorder.frames(), (std::vector{kSnacA, kSnacB}));
    EXPECT_EQ(runner.misses(), 0u);
}

// The test thread pushes batches through FrameReader while timer ticks start worker runs that pop
// them, so push and pop overlap.
TEST(DispatcherRunner, ReaderPushesWhileTheWorkerPopsAndEveryFrameArrivesInOrder) {
    constexpr int kBatches = 50;
    constexpr int kPerBatch = 100; // 5000 frames stay below the queue's cap, so none may be lost
    ReceivedFrameQueue queue;
    test::ManualClock clock;
    test::FakeTimer timer;
    Recorder recorder(clock);
    DispatcherRunner runner(queue, clock, timer, std::ref(recorder));
    test::FakeConsole console;
    SettingsStore settings;
    test::StillSessionWindow window;
    const SessionState online(window, SessionStage::Online);
    FrameReader reader(queue, console, settings, online, [] {});
    test::FakeConnection connection;

    timer.start();
    for (int batch = 0; batch < kBatches; ++batch) {
        Bytes bytes;
        for (int i = 0; i < kPerBatch; ++i) {
            // The largest n is 4999, so the value fits the 16-bit sequence. Its high and low bytes
            // form the payload.
            const auto n = static_cast<std::uint16_t>(batch * kPerBatch + i);
            test::append(
                bytes,
                test::flapBytes({2, n, {static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)}}));
        }
        connection.queueIncoming(bytes);
        reader.onReadable(connection);
        timer.fire();
    }
    constexpr std::size_t kTotal = kBatches * kPerBatch;
    ASSERT_TRUE(test::eventually([&] {
        // Refires the timer whenever no run is active, so frames pushed after a run ended still
        // get drained.
        if (!runner.isRunning()) timer.fire();
        return recorder.frames().size() == kTotal;
    }));
    const auto frames = recorder.frames();
    for (std::size_t n = 0; n < kTotal; ++n)
        ASSERT_EQ(frames[n].sequence, n) << "frame " << n;
    // An empty console shows the reader reported no problem with any frame.
    EXPECT_TRUE(console.lines().empty());
}

} // namespace
} // namespace velmora
