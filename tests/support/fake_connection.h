// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/connection.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace velmora::test {

/// A connection that records what is written to it and feeds `read` from bytes the test
/// queues; safe to write from several threads.
class FakeConnection : public Connection {
  public:
    void setEvents(ConnectionEvents* events) override { m_events = events; }
    void connectTo(const std::string& host, std::uint16_t port) override {
        std::lock_guard lock(m_mutex);
        m_host = host;
        m_port = port;
        m_open = true;
    }
    void close() override {
        std::lock_guard lock(m_mutex);
        m_open = false;
    }
    bool isOpen() const override {
        std::lock_guard lock(m_mutex);
        return m_open;
    }
    void write(std::span<const std::uint8_t> bytes) override {
        std::lock_guard lock(m_mutex);
        m_writes.emplace_back(bytes.begin(), bytes.end());
    }
    std::size_t read(std::span<std::uint8_t> buffer) override {
        std::lock_guard lock(m_mutex);
        const std::size_t n = std::min(buffer.size(), m_incoming.size());
        std::copy_n(m_incoming.begin(), n, buffer.begin());
        m_incoming.erase(m_incoming.begin(), m_incoming.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    }
    std::string peerAddress() const override { return "127.0.0.1"; }
    std::uint16_t peerPort() const override {
        std::lock_guard lock(m_mutex);
        return m_port;
    }

    /// Each `write` call's bytes, in call order.
    std::vector<std::vector<std::uint8_t>> writes() const {
        std::lock_guard lock(m_mutex);
        return m_writes;
    }
    /// Everything written, joined.
    std::vector<std::uint8_t> written() const {
        std::lock_guard lock(m_mutex);
        std::vector<std::uint8_t> all;
        for (const auto& w : m_writes)
            all.insert(all.end(), w.begin(), w.end());
        return all;
    }
    /// Bytes that later `read` calls return.
    void queueIncoming(std::span<const std::uint8_t> bytes) {
        std::lock_guard lock(m_mutex);
        m_incoming.insert(m_incoming.end(), bytes.begin(), bytes.end());
    }
    /// Bytes queued that no `read` has taken yet.
    std::size_t unreadBytes() const {
        std::lock_guard lock(m_mutex);
        return m_incoming.size();
    }
    ConnectionEvents* events() const { return m_events; }
    std::string host() const {
        std::lock_guard lock(m_mutex);
        return m_host;
    }

  private:
    mutable std::mutex m_mutex;
    ConnectionEvents* m_events = nullptr;
    std::vector<std::vector<std::uint8_t>> m_writes;
    std::vector<std::uint8_t> m_incoming;
    std::string m_host;
    std::uint16_t m_port = 0;
    bool m_open = false;
};

} // namespace velmora::test
