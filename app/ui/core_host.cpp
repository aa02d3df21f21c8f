// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/core_host.h"

#include "app/qt_platform/qt_clock.h"
#include "app/qt_platform/qt_connection.h"
#include "app/qt_platform/qt_timer.h"

#include <utility>

namespace velmora {

CorePlatform qtCorePlatform() {
    CorePlatform platform;
    platform.clock = std::make_unique<QtClock>();
    platform.connection = std::make_unique<QtConnection>();
    for (auto& timer : platform.timers) timer = std::make_unique<QtTimer>();
    return platform;
}

CoreHost::CoreHost(std::filesystem::path folder, ConsoleView& view, SessionWindowPort& window,
                   CorePlatformFactory makePlatform, Threading threading)
    : m_threading(threading), m_context(std::make_unique<QObject>()) {
    if (m_threading == Threading::OwnThread) {
        m_thread.setObjectName("core");
        m_context->moveToThread(&m_thread);
        m_thread.start();
    }
    // The platform's objects belong to the thread that delivers their events: create them there.
    runOnCore([&] {
        m_platform = makePlatform();
        auto& t = m_platform.timers;
        m_app = std::make_unique<Application>(
            std::move(folder), ApplicationPlatform{*m_platform.connection, *m_platform.clock, *t[0], *t[1], *t[2],
                                                   *t[3], *t[4], view, window});
    });
}

CoreHost::~CoreHost() {
    shutDown();
    // The socket and timers go on the thread they belong to; the context after the thread ended.
    runOnCore([this] {
        m_app.reset();
        m_platform = CorePlatform{};
    });
    if (m_threading == Threading::OwnThread) {
        m_thread.quit();
        m_thread.wait();
    }
}

void CoreHost::post(std::function<void(Application&)> task) {
    QMetaObject::invokeMethod(
        m_context.get(), [this, task = std::move(task)] { task(*m_app); }, Qt::QueuedConnection);
}

void CoreHost::shutDown() {
    if (m_shutDown) return;
    m_shutDown = true;
    runOnCore([this] { m_app->shutDown(); });
}

void CoreHost::runOnCore(const std::function<void()>& work) {
    if (m_threading == Threading::CallerThread || QThread::currentThread() == &m_thread) {
        work();
        return;
    }
    // Only construction and shut-down wait for the core: what is queued before them runs first.
    QMetaObject::invokeMethod(m_context.get(), work, Qt::BlockingQueuedConnection);
}

} // namespace velmora
