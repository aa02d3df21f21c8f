// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/frame_assembler.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace velmora {

class Connection;
class ConsolePort;
class ReceivedFrameQueue;
class SettingsStore;
struct SessionFlags;

/// At most this much input is thrown away after a bad start byte.
inline constexpr std::size_t kResyncDiscardBytes = 10240;

/// Cuts what the connection receives into FLAP frames and pushes those the dispatcher acts on
/// (channels 1, 2 and 4) onto the ReceivedFrameQueue; keep-alive frames and other channels are
/// dropped at once. Runs on the main thread at each read event; a frame that is not complete
/// waits for later events, with no pause and no time limit.
///
/// A bad start byte means the stream is out of step. On the BOS connection the reader writes
/// two warnings, throws away up to 10240 bytes of input and carries on with what follows.
/// Before that, while logging in, it writes a third line, drops everything and asks the
/// session for a forced reconnect.
class FrameReader {
  public:
    /// Called on the main thread when the login stream is lost; the session stops and
    /// starts again.
    using ForcedReconnect = std::function<void()>;

    FrameReader(ReceivedFrameQueue& queue, ConsolePort& console, const SettingsStore& settings,
                const SessionFlags& flags, ForcedReconnect forcedReconnect);

    /// The connection's read event: reads everything it has and queues every complete frame.
    /// A frame the queue refuses (full, or its lock stayed taken) is lost.
    void onReadable(Connection& connection);
    /// Forgets a partial frame, for a new connection.
    void reset() { m_assembler.clear(); }

  private:
    /// Queues every complete frame held. False when the stream was given up for a reconnect.
    /// `discardLeft` is what a resynchronisation still has to throw away of later input.
    [[nodiscard]] bool cutFrames(std::size_t& discardLeft);
    void writeSystemLine(const char* utf8Text);

    ReceivedFrameQueue& m_queue;
    ConsolePort& m_console;
    const SettingsStore& m_settings;
    const SessionFlags& m_flags;
    const ForcedReconnect m_forcedReconnect;
    FrameAssembler m_assembler;
    std::array<std::uint8_t, 16384> m_readBuffer{};
};

} // namespace velmora
