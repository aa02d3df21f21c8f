// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "rate/packet_sink.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velmora::test {

/// Records a copy of every packet handed over; safe to call from several threads.
class FakePacketSink : public PacketSink {
  public:
    // One record per hand-over. The bytes are copied out of the span, so a record stays valid
    // after the caller's buffer is gone.
    struct Entry {
        std::vector<std::uint8_t> bytes;
        Connection* connection = nullptr;
        std::optional<std::string> recipientUin; ///< set for chat messages only
        std::uint32_t requestId = 0;
    };

    // Plain packets are stored with no recipient and request id 0. A test can tell them apart from
    // enqueueMessagePacket records by recipientUin alone.
    void enqueuePacket(std::span<const std::uint8_t> bytes, Connection* connection) override {
        std::lock_guard lock(m_mutex);
        m_entries.push_back({{bytes.begin(), bytes.end()}, connection, std::nullopt, 0});
    }
    // Keeps the recipient as an owned string and the request id as given, so tests can check
    // message tracing and request numbering.
    void enqueueMessagePacket(std::span<const std::uint8_t> bytes, Connection* connection,
                              std::string_view recipientUin, std::uint32_t requestId) override {
        std::lock_guard lock(m_mutex);
        m_entries.push_back({{bytes.begin(), bytes.end()}, connection, std::string(recipientUin), requestId});
    }

    // Returns a copy taken under the lock, so a test can read it while other threads keep
    // enqueuing.
    std::vector<Entry> entries() const {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }

  private:
    // Mutable so the const entries() can still lock it.
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

} // namespace velmora::test
