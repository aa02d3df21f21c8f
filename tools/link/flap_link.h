// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/frame_assembler.h"
#include "oscar/wire/flap.h"

#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class QTcpSocket;

namespace velmora {

/// The channel of a received frame; values without a name pass through unchanged.
[[nodiscard]] inline FlapChannel channelOf(const ReceivedFrame& frame) {
    return static_cast<FlapChannel>(frame.channel);
}

/// FLAP frames over one TCP socket, for the local tools: cuts received bytes into frames and
/// stamps a running sequence number on every frame it sends. Everything happens on the
/// socket's thread. Owners that react to a handler by dropping the link must do so later
/// (deleteLater or a queued call), never inside the handler.
class FlapLink {
  public:
    struct Handlers {
        std::function<void()> connected;           ///< an outgoing connect succeeded
        std::function<void(ReceivedFrame&)> frame; ///< a complete frame arrived
        std::function<void()> badStartByte;        ///< the peer's stream is out of step; nothing more is read
        std::function<void()> closed;              ///< the socket is closed or never connected; reported once
    };

    /// Takes over `socket`, connected or still connecting.
    explicit FlapLink(std::unique_ptr<QTcpSocket> socket, std::uint16_t firstSequence = 0);
    ~FlapLink();
    FlapLink(const FlapLink&) = delete;
    FlapLink& operator=(const FlapLink&) = delete;

    void setHandlers(Handlers handlers);

    /// Sends one frame. False, and nothing is sent, when the payload is longer than a frame
    /// can announce or the link is closed or stalled.
    [[nodiscard]] bool sendFrame(FlapChannel channel, std::span<const std::uint8_t> payload);
    /// Sends bytes as they are, for deliberately broken streams.
    void sendRaw(std::span<const std::uint8_t> bytes);
    /// From now on every written byte goes out on its own, `pause` after the one before.
    void setBytePause(std::chrono::milliseconds pause);
    /// Writes nothing more, while the connection stays open and frames are still received.
    void stall() { m_stalled = true; }
    /// Closes once every byte handed in so far has been written.
    void closeAfterWrites();
    /// Closes at once, dropping unwritten bytes.
    void abort();
    /// Closes at once with a TCP reset, as a crashed or restarted peer's system does: the other
    /// side reads ECONNRESET instead of an orderly end of stream.
    void reset();
    [[nodiscard]] bool isOpen() const;

  private:
    void readAvailable();
    void writeOut(std::span<const std::uint8_t> bytes);
    void writeNextPausedByte();
    void reportClosed();
    /// Calls a copy of `handler`, so that a handler may replace the handlers while it runs.
    template <typename... Args>
    static void call(const std::function<void(Args&...)>& handler, Args&... args) {
        if (!handler) return;
        const auto copy = handler;
        copy(args...);
    }

    std::unique_ptr<QTcpSocket> m_socket;
    Handlers m_handlers;
    FrameAssembler m_assembler;
    std::uint16_t m_sequence;
    bool m_stalled = false;
    bool m_outOfStep = false;
    bool m_closeWhenWritten = false;
    bool m_closedReported = false;
    /// Bytes waiting for their turn while a byte pause is set.
    std::vector<std::uint8_t> m_paused;
    std::size_t m_pausedStart = 0;
    QTimer m_pauseTimer;
};

} // namespace velmora
