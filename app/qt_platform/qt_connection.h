// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/qt_platform/ordered_hand_over.h"
#include "common/connection.h"
#include "common/thread_affinity.h"

#include <atomic>
#include <functional>
#include <memory>

class QTcpSocket;

namespace velmora {

/// A Connection on a QTcpSocket owned by the thread that creates it (the main thread).
/// Events arrive on that thread; connects, closes and writes from other threads are handed
/// to it and done in call order.
class QtConnection : public Connection {
  public:
    QtConnection();
    ~QtConnection() override;

    void setEvents(ConnectionEvents* events) override;
    void connectTo(const std::string& host, std::uint16_t port) override;
    void close() override;
    bool isOpen() const override;
    void write(std::span<const std::uint8_t> bytes) override;
    std::size_t read(std::span<std::uint8_t> buffer) override;
    std::string peerAddress() const override;
    std::uint16_t peerPort() const override;

  private:
    /// Runs `operation` on the socket's thread: at once when called there and nothing is
    /// pending, else queued behind the operations handed over before, so all keep their order.
    void onSocketThread(std::function<void()> operation);
    /// Drops the connection without reporting a disconnect.
    void abortQuietly();

    std::unique_ptr<QTcpSocket> m_socket;
    OrderedHandOver m_socketThread; ///< on the socket's thread: runs the queued operations
    ConnectionEvents* m_events = nullptr;
    std::atomic<int> m_pendingOperations{0};
    std::atomic<bool> m_open{false};
    /// read and the peer's address go straight to the socket: only its own thread may ask.
    const ThreadAffinity m_socketAffinity{"QtConnection"};
};

} // namespace velmora
