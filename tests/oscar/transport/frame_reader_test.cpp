// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/frame_reader.h"

#include "common/cp1251.h"
#include "common/settings.h"
#include "oscar/received_frame_queue.h"
#include "oscar/session_state.h"
#include "support/fake_connection.h"
#include "support/fake_console.h"
#include "support/still_session_window.h"
#include "transport_support.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::append;
using test::Bytes;
using test::flapBytes;

const ReceivedFrame kSnac{2, 0x0101, {0x00, 0x04, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x2A}};
const ReceivedFrame kEmptyKeepAlive{5, 0x0102, {}};
const ReceivedFrame kHello{1, 0x0103, {0x00, 0x00, 0x00, 0x01}};

class FrameReaderTest : public ::testing::Test {
  protected:
    FrameReaderTest() {
        m_settings.update([](Settings& s) { s.saveSystemHistory = true; });
    }

    void receive(const Bytes& bytes) {
        m_connection.queueIncoming(bytes);
        m_reader.onReadable(m_connection);
    }
    std::vector<ReceivedFrame> queued() {
        std::vector<ReceivedFrame> frames;
        while (auto frame = m_queue.pop())
            frames.push_back(std::move(*frame));
        return frames;
    }
    static std::vector<std::string> texts(std::initializer_list<const char*> utf8) {
        std::vector<std::string> out;
        for (const char* line : utf8)
            out.push_back(cp1251::fromUtf8(line));
        return out;
    }

    ReceivedFrameQueue m_queue;
    test::FakeConsole m_console;
    SettingsStore m_settings;
    test::StillSessionWindow m_window;
    SessionState m_state{m_window, SessionStage::Online};
    test::FakeConnection m_connection;
    int m_reconnects = 0;
    std::size_t m_linesAtReconnect = 0;
    FrameReader m_reader{m_queue, m_console, m_settings, m_state, [this] {
                             ++m_reconnects;
                             m_linesAtReconnect = m_console.lines().size();
                         }};
};

TEST_F(FrameReaderTest, QueuesEveryFrameOfOneReadInOrder) {
    Bytes bytes = flapBytes(kSnac);
    append(bytes, flapBytes(kEmptyKeepAlive));
    append(bytes, flapBytes(kHello));
    receive(bytes);
    EXPECT_EQ(queued(), (std::vector{kSnac, kHello})) << "the keep-alive frame is read and dropped";
    EXPECT_TRUE(m_console.online()) << "the connected scheme on the BOS connection";
    EXPECT_TRUE(m_console.lines().empty());
}

TEST_F(FrameReaderTest, FloodOfIgnoredFramesNeverCrowdsOutTheFramesBehindIt) {
    // Twice as many keep-alive frames as the queue holds, and frames on channels nothing acts on.
    Bytes bytes;
    for (std::size_t i = 0; i < 2 * ReceivedFrameQueue::kMaxFrames; ++i)
        append(bytes, flapBytes(kEmptyKeepAlive));
    append(bytes, flapBytes(ReceivedFrame{3, 9, {0x00, 0x01}}));
    append(bytes, flapBytes(ReceivedFrame{6, 10, {}}));
    append(bytes, flapBytes(kHello));
    receive(bytes);
    EXPECT_EQ(queued(), std::vector{kHello});
    EXPECT_TRUE(m_console.lines().empty());
}

TEST_F(FrameReaderTest, FloodPastAFullQueueIsHeldBackAndHandledWholeInOrder) {
    // 100 000 numbered frames the dispatcher acts on: ten times what the queue holds.
    constexpr std::size_t kFlood = 100'000;
    const auto numbered = [](std::size_t n) {
        return ReceivedFrame{2,
                             static_cast<std::uint16_t>(n),
                             {static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8),
                              static_cast<std::uint8_t>(n)}};
    };
    Bytes bytes;
    for (std::size_t n = 0; n < kFlood; ++n)
        append(bytes, flapBytes(numbered(n)));
    const std::size_t frameBytes = bytes.size() / kFlood;
    receive(bytes);

    std::size_t handled = 0;
    for (int tick = 0; tick < 100 && handled < kFlood; ++tick) {
        // Between two dispatcher runs the reader takes only what the queue and one read hold:
        // the rest stays with the connection (and, on a real socket, with the sender).
        const std::size_t taken = bytes.size() - m_connection.unreadBytes();
        EXPECT_LE(taken, (handled + ReceivedFrameQueue::kMaxFrames + 1) * frameBytes + 16384)
            << "tick " << tick;
        for (const ReceivedFrame& frame : queued()) {
            ASSERT_EQ(frame, numbered(handled)) << "in order, none lost";
            ++handled;
        }
        m_reader.resume(m_connection); // the dispatcher's next tick
    }
    EXPECT_EQ(handled, kFlood);
    EXPECT_FALSE(m_reader.isHoldingBack());
    EXPECT_EQ(m_connection.unreadBytes(), 0U);
}

TEST_F(FrameReaderTest, FrameSplitOverReadEventsIsQueuedWhenItsLastPartArrives) {
    // However far apart the events are: nothing times a partial frame out.
    const Bytes bytes = flapBytes(kSnac);
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        receive({bytes[i]});
        ASSERT_FALSE(m_queue.pop()) << "after byte " << i;
    }
    receive({bytes.back()});
    EXPECT_EQ(queued(), std::vector{kSnac});

    // Larger than one read of the socket.
    const ReceivedFrame large{2, 7, Bytes(40000, 0xC3)};
    receive(flapBytes(large));
    EXPECT_EQ(queued(), std::vector{large});
}

TEST_F(FrameReaderTest, BadStartByteOnTheBosConnectionDiscardsTenKilobytesAndCarriesOn) {
    // The fault sits 10 bytes before the end of the reader's first 16384-byte piece, so the
    // discard goes on into the next piece of the same event and ends right before kHello.
    const ReceivedFrame first{2, 1, Bytes(16384 - 6 - 10, 0x11)};
    Bytes bytes = flapBytes(first);
    append(bytes, Bytes(kResyncDiscardBytes, 0x00));
    append(bytes, flapBytes(kHello));
    receive(bytes);

    EXPECT_EQ(queued(), (std::vector{first, kHello}));
    const auto lines = m_console.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, cp1251::fromUtf8("Ошибка: стартовый байт на равен 0x2a"));
    EXPECT_EQ(lines[1].text, cp1251::fromUtf8("Возможна потеря нескольких входящих сообщений."));
    EXPECT_TRUE(lines[0].toHistory && lines[1].toHistory) << "system lines follow saveSystemHistory";
    EXPECT_EQ(m_reconnects, 0);

    // Short garbage: the discard takes what is there, and the next event starts afresh.
    m_console.clear();
    m_settings.update([](Settings& s) { s.saveSystemHistory = false; });
    receive({0x2B, 0x01, 0x02});
    receive(flapBytes(kSnac));
    EXPECT_EQ(queued(), std::vector{kSnac});
    ASSERT_EQ(m_console.lines().size(), 2u);
    EXPECT_FALSE(m_console.lines()[0].toHistory);
}

TEST_F(FrameReaderTest, BadStartByteWhileLoggingInForcesOneReconnectAndDropsTheRest) {
    // A new login, connected to the login server.
    m_state.apply(SessionEvent::Start);
    m_state.apply(SessionEvent::Connected);
    m_console.setConsoleScheme(true);
    // On the BOS connection kSnac would be found again after the 10240 discarded bytes.
    Bytes bytes = flapBytes(kHello);
    append(bytes, Bytes(kResyncDiscardBytes, 0x00));
    append(bytes, flapBytes(kSnac));
    receive(bytes);

    EXPECT_FALSE(m_console.online()) << "the offline scheme before the BOS stage";
    EXPECT_EQ(m_reconnects, 1);
    EXPECT_EQ(m_linesAtReconnect, 3u) << "the session restarts after the three lines";
    EXPECT_EQ(queued(), std::vector{kHello}) << "nothing after the fault is queued";
    EXPECT_EQ(m_console.texts(),
              texts({"Ошибка: стартовый байт на равен 0x2a", "Возможна потеря нескольких входящих сообщений.",
                     "Производится вынужденное переподключение."}));
}

TEST_F(FrameReaderTest, ResetForgetsAPartialFrameOfTheOldConnection) {
    const Bytes old = flapBytes(kSnac);
    receive(Bytes(old.begin(), old.begin() + 8));
    m_reader.reset();
    receive(flapBytes(kHello));
    EXPECT_EQ(queued(), std::vector{kHello});
    EXPECT_TRUE(m_console.lines().empty());
}

} // namespace
} // namespace velmora
