// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/core_host.h"

#include "app/qt_platform/qt_clock.h"
#include "app/qt_platform/qt_connection.h"
#include "app/qt_platform/qt_timer.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace velmora {

CorePlatform qtCorePlatform() {
    CorePlatform platform;
    platform.clock = std::make_unique<QtClock>();
    platform.connection = std::make_unique<QtConnection>();
    for (auto& timer : platform.timers)
        timer = std::make_unique<QtTimer>();
    return platform;
}

CoreHost::CoreHost(std::filesystem::path folder, ConsoleView& view, SessionWindowPort& window,
                   CorePlatformFactory makePlatform, Threading threading)
    : m_threading(threading), m_tasks(std::make_unique<OrderedHandOver>()) {
    if (m_threading == Threading::OwnThread) {
        m_thread.setObjectName("core");
        m_tasks->moveToThread(&m_thread);
        m_thread.start();
    }
    // The platform's objects belong to the thread that delivers their events: create them there.
    runOnCore([&] {
        m_coreThread.bindToCurrentThread();
        m_platform = makePlatform();
        auto& t = m_platform.timers;
        m_app = std::make_unique<Application>(
            std::move(folder), ApplicationPlatform{*m_platform.connection, *m_platform.clock, *t[0], *t[1],
                                                   *t[2], *t[3], *t[4], view, window});
    });
}

CoreHost::~CoreHost() {
    shutDown();
    // The socket and timers go on the thread they belong to; the task queue after the thread ended.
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
    m_tasks->handOver([this, task = std::move(task)] {
        m_coreThread.assertOnThread("a CoreHost task");
        task(*m_app);
    });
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
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;
    m_tasks->handOver([&] {
        work();
        std::lock_guard lock(mutex);
        done = true;
        doneChanged.notify_one();
    });
    std::unique_lock lock(mutex);
    doneChanged.wait(lock, [&] { return done; });
}

} // namespace velmora
