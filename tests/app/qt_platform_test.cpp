// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_platform/qt_connection.h"
#include "app/qt_platform/qt_timer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace velmora {
namespace {

/// Runs the event loop until `done` holds or `ms` pass; returns `done()`.
bool waitFor(const std::function<bool()>& done, int ms = 5000) {
    // The deadline counts from here. Each pass handles events for at most 20 ms, so done is
    // checked again at least that often.
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // done is checked once more after the loop, so a condition met in the last pass still counts
    // even if the deadline has also passed.
    return done();
}

// Counts each callback. errors keeps every kind and code in arrival order, so a test can check
// that none came.
struct RecordingEvents : ConnectionEvents {
    int connected = 0;
    int disconnected = 0;
    std::vector<std::pair<SocketErrorKind, int>> errors;
    int readable = 0;
    void onConnected() override { ++connected; }
    void onDisconnected() override { ++disconnected; }
    void onError(SocketErrorKind kind, int code) override { errors.emplace_back(kind, code); }
    void onReadable() override { ++readable; }
};

TEST(QtConnection, WritesFromAWorkerArriveInOrderAndReadsReturnWhatThePeerSent) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    RecordingEvents events;
    QtConnection connection;
    connection.setEvents(&events);
    connection.connectTo("127.0.0.1", server.serverPort());
    // Waits on both sides: the client's connected callback and the accepted socket in the server's
    // queue.
    ASSERT_TRUE(waitFor([&] { return events.connected == 1 && server.hasPendingConnections(); }));
    EXPECT_TRUE(connection.isOpen());
    EXPECT_EQ(connection.peerAddress(), "127.0.0.1");
    EXPECT_EQ(connection.peerPort(), server.serverPort());
    QTcpSocket* peer = server.nextPendingConnection();

    // Two hundred single-byte writes, values 0 to 199, come from another thread while the main
    // thread writes 0xFF. The 0xFF may land anywhere among them.
    std::thread worker([&] {
        for (std::uint8_t i = 0; i < 200; ++i)
            connection.write(std::vector<std::uint8_t>{i});
    });
    connection.write(std::vector<std::uint8_t>{0xFF}); // from the socket's own thread meanwhile
    worker.join();
    QByteArray received;
    // Data may arrive in several chunks, so readAll output is gathered until all 201 bytes (200 +
    // 1) are here.
    ASSERT_TRUE(waitFor([&] {
        received += peer->readAll();
        return received.size() == 201;
    }));
    std::vector<int> fromWorker;
    for (char c : received)
        if (static_cast<std::uint8_t>(c) != 0xFF) fromWorker.push_back(static_cast<std::uint8_t>(c));
    ASSERT_EQ(fromWorker.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(fromWorker[static_cast<std::size_t>(i)], i);

    peer->write("hello");
    ASSERT_TRUE(waitFor([&] { return events.readable > 0; }));
    std::uint8_t buffer[16];
    // The 16-byte buffer holds all five bytes of "hello", and read returns that count.
    EXPECT_EQ(connection.read(buffer), 5u);

    peer->disconnectFromHost();
    ASSERT_TRUE(waitFor([&] { return events.disconnected == 1; }));
    EXPECT_TRUE(events.errors.empty()); // an orderly close is no error
    EXPECT_FALSE(connection.isOpen());
}

TEST(QtConnection, RefusedConnectIsAConnectError) {
    quint16 port = 0;
    {
        // The probe closes when this block ends, leaving a local port that nothing listens on, so
        // the connect is refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    RecordingEvents events;
    QtConnection connection;
    connection.setEvents(&events);
    connection.connectTo("127.0.0.1", port);
    ASSERT_TRUE(waitFor([&] { return !events.errors.empty(); }));
    EXPECT_EQ(events.errors.front().first, SocketErrorKind::Connect);
    EXPECT_EQ(events.connected, 0);
}

TEST(QtTimer, StartAndStopFromAWorkerTakeEffectOnTheMainThread) {
    QtTimer timer;
    int ticks = 0;
    std::thread::id tickThread;
    timer.setHandler([&] {
        ++ticks;
        tickThread = std::this_thread::get_id();
    });
    timer.setInterval(5);
    // The thread is joined before the check, so start has returned. The ticks must still run on
    // this thread, whose event loop waitFor drives.
    std::thread([&] { timer.start(); }).join();
    EXPECT_TRUE(timer.isEnabled());
    ASSERT_TRUE(waitFor([&] { return ticks >= 3; }));
    EXPECT_EQ(tickThread, std::this_thread::get_id());

    std::thread([&] { timer.stop(); }).join();
    EXPECT_FALSE(timer.isEnabled());
    // Drains any tick queued before the stop, so it is not counted as a stray one.
    QCoreApplication::processEvents();
    const int ticksAtStop = ticks;
    waitFor([] { return false; }, 100); // twenty intervals for a stray tick to show
    EXPECT_EQ(ticks, ticksAtStop);
}

} // namespace
} // namespace velmora
