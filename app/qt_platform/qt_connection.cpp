// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_platform/qt_connection.h"

#include <QByteArray>
#include <QHostAddress>
#include <QMetaObject>
#include <QSignalBlocker>
#include <QString>
#include <QTcpSocket>
#include <QThread>

namespace velmora {

/// How much the socket takes from the system ahead of the reader.
constexpr qint64 kReadBufferBytes = 64 * 1024;
namespace {

struct MappedError {
    SocketErrorKind kind;
    int code; ///< the Windows Sockets number of the nearest error, 0 when none fits
};

MappedError mapError(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return {SocketErrorKind::Connect, 10061};
    case QAbstractSocket::HostNotFoundError:
        return {SocketErrorKind::Connect, 11001};
    case QAbstractSocket::SocketTimeoutError:
        return {SocketErrorKind::Connect, 10060};
    case QAbstractSocket::NetworkError:
        return {SocketErrorKind::Receive, 10050};
    case QAbstractSocket::SocketResourceError:
        return {SocketErrorKind::General, 10055};
    case QAbstractSocket::UnsupportedSocketOperationError:
        return {SocketErrorKind::General, 10047};
    default:
        return {SocketErrorKind::General, 0};
    }
}

} // namespace

QtConnection::QtConnection() : m_socket(std::make_unique<QTcpSocket>()) {
    QTcpSocket* socket = m_socket.get();
    // What is not read yet stays in the system's buffer, whose TCP window then slows the peer:
    // a reader that holds back bounds the memory a flood can take.
    socket->setReadBufferSize(kReadBufferBytes);
    QObject::connect(socket, &QTcpSocket::connected, socket, [this] {
        m_open.store(true);
        if (m_events) m_events->onConnected();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this] {
        m_open.store(false);
        if (m_events) m_events->onDisconnected();
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this] {
        if (m_events) m_events->onReadable();
    });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [this](QAbstractSocket::SocketError error) {
        // A peer that closes the connection in order is a disconnect, not an error.
        if (error == QAbstractSocket::RemoteHostClosedError) return;
        const MappedError mapped = mapError(error);
        if (m_events) m_events->onError(mapped.kind, mapped.code);
    });
}

QtConnection::~QtConnection() {
    m_events = nullptr;
    m_socket->abort();
}

void QtConnection::setEvents(ConnectionEvents* events) { m_events = events; }

void QtConnection::connectTo(const std::string& host, std::uint16_t port) {
    m_open.store(false);
    onSocketThread([this, host = QString::fromStdString(host), port] {
        abortQuietly();
        m_socket->connectToHost(host, port);
    });
}

void QtConnection::close() {
    m_open.store(false);
    onSocketThread([this] { abortQuietly(); });
}

void QtConnection::abortQuietly() {
    // Closing on purpose is no disconnect event: the session reacts to the peer's close
    // only, and a handler running here would queue a close behind the next connect.
    const QSignalBlocker quiet(m_socket.get());
    m_socket->abort();
}

bool QtConnection::isOpen() const { return m_open.load(); }

void QtConnection::write(std::span<const std::uint8_t> bytes) {
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    onSocketThread([this, data = std::move(data)] {
        if (m_socket->state() == QAbstractSocket::ConnectedState) m_socket->write(data);
    });
}

void QtConnection::onSocketThread(std::function<void()> operation) {
    if (QThread::currentThread() == m_socket->thread() && m_pendingOperations.load() == 0) {
        operation();
        return;
    }
    ++m_pendingOperations;
    m_socketThread.handOver([this, operation = std::move(operation)] {
        operation();
        --m_pendingOperations;
    });
}

std::size_t QtConnection::read(std::span<std::uint8_t> buffer) {
    m_socketAffinity.assertOnThread("QtConnection::read");
    const qint64 got =
        m_socket->read(reinterpret_cast<char*>(buffer.data()), static_cast<qint64>(buffer.size()));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

std::string QtConnection::peerAddress() const {
    m_socketAffinity.assertOnThread("QtConnection::peerAddress");
    QHostAddress address = m_socket->peerAddress();
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4) address = QHostAddress(v4); // shows ::ffff:1.2.3.4 as 1.2.3.4
    return address.toString().toStdString();
}

std::uint16_t QtConnection::peerPort() const {
    m_socketAffinity.assertOnThread("QtConnection::peerPort");
    return m_socket->peerPort();
}

} // namespace velmora
