// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/frame_assembler.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace velmora {

class Connection;
class ConsolePort;
class ReceivedFrameQueue;
class SettingsStore;
class SessionState;

/// At most this much input is thrown away after a bad start byte.
inline constexpr std::size_t kResyncDiscardBytes = 10240;

/// Cuts what the connection receives into FLAP frames and pushes those the dispatcher acts on
/// (channels 1, 2 and 4) onto the ReceivedFrameQueue; keep-alive frames and other channels are
/// dropped at once. Runs on the main thread at each read event; a frame that is not complete
/// waits for later events, with no pause and no time limit.
///
/// When the queue is full, the reader holds the frame it refused and stops taking bytes from
/// the connection, whose bounded buffer then slows the sender through TCP's window; `resume`
/// (at each dispatcher tick, once the dispatcher has made room) goes on where it stopped. No
/// complete frame is dropped, and memory stays bounded by the queue's limits.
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
                const SessionState& state, ForcedReconnect forcedReconnect);

    /// The connection's read event: reads what it has and queues every complete frame, until
    /// the queue refuses one (full, or its lock stayed taken); that frame is held.
    void onReadable(Connection& connection);
    /// Goes on reading when a frame is held: it is queued first, then what followed it.
    void resume(Connection& connection);
    /// Whether a refused frame waits for room in the queue.
    [[nodiscard]] bool isHoldingBack() const { return m_held.has_value(); }
    /// Forgets a partial frame, for a new connection. A held frame is complete and stays.
    void reset() { m_assembler.clear(); }

  private:
    enum class Cut {
        NeedMore,  ///< every complete frame is queued
        QueueFull, ///< a frame is held; read nothing more for now
        GaveUp,    ///< the stream was given up for a reconnect
    };
    /// Queues every complete frame the assembler holds. `discardLeft` is what a
    /// resynchronisation still has to throw away of later input.
    [[nodiscard]] Cut cutFrames(std::size_t& discardLeft);
    /// Queues the held frame; false while the queue still refuses it.
    [[nodiscard]] bool queueHeld();
    void readAndCut(Connection& connection);
    void writeSystemLine(const char* utf8Text);

    ReceivedFrameQueue& m_queue;
    ConsolePort& m_console;
    const SettingsStore& m_settings;
    const SessionState& m_state;
    const ForcedReconnect m_forcedReconnect;
    FrameAssembler m_assembler;
    std::optional<ReceivedFrame> m_held;
    std::array<std::uint8_t, 16384> m_readBuffer{};
};

} // namespace velmora
