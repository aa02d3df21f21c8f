// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/application.h"
#include "app/qt_platform/ordered_hand_over.h"
#include "common/clock.h"
#include "common/connection.h"
#include "common/thread_affinity.h"
#include "common/timer.h"

#include <QPointer>
#include <QThread>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>

namespace velmora {

class ConsoleView;
class SessionWindowPort;

/// The socket, clock and five timers the program below the windows runs on. Created on the
/// thread that will deliver their events.
struct CorePlatform {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Connection> connection;
    std::array<std::unique_ptr<Timer>, 5> timers; ///< Timer1 to Timer5
};
using CorePlatformFactory = std::function<CorePlatform()>;
/// The Qt socket, clock and timers.
[[nodiscard]] CorePlatform qtCorePlatform();

/// Runs the program below the windows. With `Threading::OwnThread` it lives on a thread of its
/// own: the socket events, the timer ticks and every waiting they bring (the sender tick's wait
/// for a stuck run, packetLock, accListLock) happen there, so the window thread never waits on the
/// network. The windows hand it work with `post` and get answers back on their own thread with
/// `ask`; they read only what is safe from any thread directly (`application().settings()`,
/// contact snapshots). `Threading::CallerThread` runs everything on the creating thread's event
/// loop, for tests that drive fakes.
class CoreHost {
  public:
    enum class Threading { OwnThread, CallerThread };

    CoreHost(std::filesystem::path folder, ConsoleView& view, SessionWindowPort& window,
             CorePlatformFactory makePlatform, Threading threading);
    /// Shuts down (when `shutDown` has not run) and ends the thread.
    ~CoreHost();
    CoreHost(const CoreHost&) = delete;
    CoreHost& operator=(const CoreHost&) = delete;

    /// Runs `task` on the core's thread, after every task posted before it.
    void post(std::function<void(Application&)> task);

    /// Runs `task` on the core's thread and hands its result to `onAnswer` on `receiver`'s
    /// thread; nothing is delivered when `receiver` is gone by then.
    template <typename Task, typename OnAnswer> void ask(Task task, QObject* receiver, OnAnswer onAnswer) {
        post([this, task = std::move(task), receiver = QPointer<QObject>(receiver),
              onAnswer = std::move(onAnswer)](Application& app) mutable {
            auto answer = task(app);
            m_answers.handOver(
                [receiver, onAnswer = std::move(onAnswer), answer = std::move(answer)]() mutable {
                    if (receiver) onAnswer(answer);
                });
        });
    }

    /// The application, for the reads that are safe from any thread.
    [[nodiscard]] Application& application() { return *m_app; }

    /// The orderly shut-down (`Application::shutDown`) on the core's thread; returns when it
    /// is done. Later calls do nothing.
    void shutDown();

  private:
    void runOnCore(const std::function<void()>& work);

    const Threading m_threading;
    QThread m_thread;
    /// Lives on the core's thread: the tasks run in its events.
    std::unique_ptr<OrderedHandOver> m_tasks;
    /// The thread the tasks run on, bound when the core is made there.
    ThreadAffinity m_coreThread{"CoreHost"};
    /// Lives on the creating (window) thread: answers run there.
    OrderedHandOver m_answers;
    CorePlatform m_platform;
    std::unique_ptr<Application> m_app;
    bool m_shutDown = false;
};

} // namespace velmora
