// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/link/flap_link.h"

#include "tools/link/payload_writer.h"

#include <QTcpSocket>

#ifdef _WIN32
#include <winsock2.h>
using NativeSocket = SOCKET;
#else
#include <sys/socket.h>
using NativeSocket = int;
#endif

namespace velmora {

FlapLink::FlapLink(std::unique_ptr<QTcpSocket> socket, std::uint16_t firstSequence)
    : m_socket(std::move(socket)), m_sequence(firstSequence) {
    QTcpSocket* raw = m_socket.get();
    QObject::connect(raw, &QTcpSocket::connected, raw, [this] { call(m_handlers.connected); });
    QObject::connect(raw, &QTcpSocket::readyRead, raw, [this] { readAvailable(); });
    // The unconnected state covers a peer's close, our own close and a connect that failed.
    QObject::connect(raw, &QTcpSocket::stateChanged, raw, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState) reportClosed();
    });
    m_pauseTimer.setSingleShot(true);
    QObject::connect(&m_pauseTimer, &QTimer::timeout, &m_pauseTimer, [this] { writeNextPausedByte(); });
}

FlapLink::~FlapLink() {
    // No handler may run for a link that is being destroyed.
    m_handlers = {};
    m_socket->disconnect();
    m_socket->abort();
}

void FlapLink::setHandlers(Handlers handlers) { m_handlers = std::move(handlers); }

bool FlapLink::sendFrame(FlapChannel channel, std::span<const std::uint8_t> payload) {
    if (payload.size() > kMaxFlapPayload || m_stalled || !isOpen()) return false;
    writeOut(encodeFlapFrame(channel, m_sequence++, payload));
    return true;
}

void FlapLink::sendRaw(std::span<const std::uint8_t> bytes) {
    if (m_stalled || !isOpen()) return;
    writeOut(bytes);
}

void FlapLink::setBytePause(std::chrono::milliseconds pause) { m_pauseTimer.setInterval(pause); }

void FlapLink::closeAfterWrites() {
    if (m_pausedStart < m_paused.size()) {
        m_closeWhenWritten = true;
        return;
    }
    m_socket->disconnectFromHost(); // writes what Qt still buffers, then closes
}

void FlapLink::abort() { m_socket->abort(); }

void FlapLink::reset() {
    // A zero linger time makes the close send RST and drop whatever is still unsent.
    const linger immediate{1, 0};
    const auto descriptor = m_socket->socketDescriptor();
    if (descriptor != -1) {
        (void)::setsockopt(static_cast<NativeSocket>(descriptor), SOL_SOCKET, SO_LINGER,
                           reinterpret_cast<const char*>(&immediate), sizeof immediate);
    }
    m_socket->abort();
}

bool FlapLink::isOpen() const { return m_socket->state() == QAbstractSocket::ConnectedState; }

void FlapLink::readAvailable() {
    const QByteArray bytes = m_socket->readAll();
    // A stream out of step cannot be cut again, and a closing link takes nothing more.
    if (m_outOfStep || !isOpen()) return;
    m_assembler.append(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                 static_cast<std::size_t>(bytes.size())));
    ReceivedFrame frame;
    for (;;) {
        switch (m_assembler.next(frame)) {
        case AssemblyStatus::NeedMore:
            return;
        case AssemblyStatus::BadStartByte:
            m_outOfStep = true;
            call(m_handlers.badStartByte);
            return;
        case AssemblyStatus::Frame:
            call(m_handlers.frame, frame);
            // A handler may have closed the link; what follows is not wanted then.
            if (!isOpen()) return;
            break;
        }
    }
}

void FlapLink::writeOut(std::span<const std::uint8_t> bytes) {
    if (m_pauseTimer.interval() <= 0) {
        m_socket->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return;
    }
    m_paused.insert(m_paused.end(), bytes.begin(), bytes.end());
    if (!m_pauseTimer.isActive()) writeNextPausedByte();
}

void FlapLink::writeNextPausedByte() {
    if (!isOpen() || m_stalled) return; // what is left will never be written
    if (m_pausedStart < m_paused.size()) {
        m_socket->write(reinterpret_cast<const char*>(&m_paused[m_pausedStart]), 1);
        m_socket->flush();
        ++m_pausedStart;
    }
    if (m_pausedStart < m_paused.size()) {
        m_pauseTimer.start();
        return;
    }
    m_paused.clear();
    m_pausedStart = 0;
    if (m_closeWhenWritten) m_socket->disconnectFromHost();
}

void FlapLink::reportClosed() {
    if (m_closedReported) return;
    m_closedReported = true;
    m_pauseTimer.stop();
    call(m_handlers.closed);
}

} // namespace velmora
