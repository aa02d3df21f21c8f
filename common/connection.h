// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace velmora {

/// The socket layer's error kinds; other layers map their errors onto these six.
enum class SocketErrorKind {
    General,    ///< a malformed packet or an unclassified failure
    Send,       ///< writing to the socket failed
    Receive,    ///< reading from the socket failed
    Connect,    ///< the peer did not answer the connect (refused, unreachable, time-out)
    Disconnect, ///< the connection ended irregularly
    Accept,     ///< accepting a connection failed (listening sockets only)
};

/// What a connection reports; delivered on the thread that owns the socket (the main thread).
class ConnectionEvents {
  public:
    virtual ~ConnectionEvents() = default;
    virtual void onConnected() = 0;
    virtual void onDisconnected() = 0;
    /// `code` is the platform's error number, 0 when it has none.
    virtual void onError(SocketErrorKind kind, int code) = 0;
    /// Bytes are waiting; read them with Connection::read.
    virtual void onReadable() = 0;
};

/// One TCP client connection. Writes may come from any thread and reach the socket in order.
class Connection {
  public:
    virtual ~Connection() = default;
    virtual void setEvents(ConnectionEvents* events) = 0;
    /// Starts an asynchronous connect to a host name or numeric address.
    virtual void connectTo(const std::string& host, std::uint16_t port) = 0;
    virtual void close() = 0;
    [[nodiscard]] virtual bool isOpen() const = 0;
    virtual void write(std::span<const std::uint8_t> bytes) = 0;
    /// Reads up to `buffer.size()` bytes without blocking; returns how many were read.
    [[nodiscard]] virtual std::size_t read(std::span<std::uint8_t> buffer) = 0;
    [[nodiscard]] virtual std::string peerAddress() const = 0;
    [[nodiscard]] virtual std::uint16_t peerPort() const = 0;
};

} // namespace velmora
