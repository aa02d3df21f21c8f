// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/settings.h"
#include "rate/pacing.h"
#include "rate/rate_limiter.h"
#include "rate/send_queue.h"
#include "rate/sender.h"
#include "support/fake_connection.h"
#include "support/fake_console.h"
#include "support/fake_timer.h"
#include "support/manual_clock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

using Bytes = std::vector<std::uint8_t>;

/// A FLAP frame on channel 2 carrying SNAC (family, subtype) with `data`; sequence 0.
inline Bytes snacFrame(std::uint16_t family, std::uint16_t subtype, const Bytes& data = {}) {
    const std::size_t payload = 10 + data.size();
    Bytes frame{
        0x2A, 0x02, 0x00, 0x00, static_cast<std::uint8_t>(payload >> 8), static_cast<std::uint8_t>(payload)};
    const Bytes snac{static_cast<std::uint8_t>(family >> 8),
                     static_cast<std::uint8_t>(family),
                     static_cast<std::uint8_t>(subtype >> 8),
                     static_cast<std::uint8_t>(subtype),
                     0,
                     0,
                     0,
                     0,
                     0,
                     0};
    frame.insert(frame.end(), snac.begin(), snac.end());
    frame.insert(frame.end(), data.begin(), data.end());
    return frame;
}

/// A frame of SNAC 01,02 whose data byte tells frames apart.
inline Bytes markedFrame(std::uint8_t marker) { return snacFrame(0x0001, 0x0002, {marker}); }

/// An outgoing message (04,06): cookie of 8 bytes (the first is `marker`), channel 1, then the
/// screen-name field at frame byte 26.
inline Bytes messageFrame(std::string_view uin, std::uint8_t marker = 0) {
    Bytes data{marker, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01, static_cast<std::uint8_t>(uin.size())};
    data.insert(data.end(), uin.begin(), uin.end());
    return snacFrame(0x0004, 0x0006, data);
}

/// The frames of written bytes, cut by their header lengths.
inline std::vector<Bytes> splitFrames(const Bytes& bytes) {
    std::vector<Bytes> frames;
    std::size_t at = 0;
    while (bytes.size() - at >= 6) {
        const std::size_t length = 6 + ((std::size_t{bytes[at + 4]} << 8) | bytes[at + 5]);
        if (length > bytes.size() - at) break;
        frames.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                            bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return frames;
}

inline std::uint16_t sequenceOf(const Bytes& frame) {
    return static_cast<std::uint16_t>((frame[2] << 8) | frame[3]);
}

/// The frame as it was queued: sequence number 0.
inline Bytes unstamped(Bytes frame) {
    frame[2] = 0;
    frame[3] = 0;
    return frame;
}

/// Frames of every write to `connection`, in order.
inline std::vector<Bytes> framesWritten(const FakeConnection& connection) {
    return splitFrames(connection.written());
}

/// The chat members the queue's member check consults; safe across threads.
class Members {
  public:
    void add(const std::string& uin) {
        std::lock_guard lock(m_mutex);
        m_uins.insert(uin);
    }
    void remove(const std::string& uin) {
        std::lock_guard lock(m_mutex);
        m_uins.erase(uin);
    }
    bool contains(std::string_view uin) const {
        std::lock_guard lock(m_mutex);
        return m_uins.count(std::string(uin)) != 0;
    }
    std::size_t count() const {
        std::lock_guard lock(m_mutex);
        return m_uins.size();
    }

  private:
    mutable std::mutex m_mutex;
    std::set<std::string> m_uins;
};

/// The whole rate subsystem on fakes, as the program wires it. `startTick` sets the clock,
/// and with it the first FLAP sequence number (its low 16 bits).
struct RateRig {
    explicit RateRig(std::uint32_t startTick = 0x10000, Settings initial = {},
                     std::chrono::milliseconds runWait = std::chrono::milliseconds(2))
        : clock(startTick), settings(std::move(initial)), limiter(clock, settings),
          queue(limiter, clock, [this](std::string_view uin) { return memberCheck(uin); }),
          pacing(limiter, settings, console, timer, [this] { return members.count(); }),
          sender(queue, limiter, pacing, clock, timer, runWait) {
        timer.setInterval(1000);
        timer.start();
    }

    /// What the queue asks; tests may replace it to observe or block the check.
    std::function<bool(std::string_view)> memberCheck = [this](std::string_view uin) {
        return members.contains(uin);
    };

    ManualClock clock;
    SettingsStore settings;
    FakeConsole console;
    FakeTimer timer;
    Members members;
    FakeConnection connection;
    FakeConnection otherConnection;
    RateLimiter limiter;
    SendQueue queue;
    Pacing pacing;
    Sender sender;
};

} // namespace velmora::test
