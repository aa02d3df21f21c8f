// SPDX-License-Identifier: GPL-3.0-or-later
#include "integration/support/event_loop_wait.h"

#include <QEventLoop>
#include <QTimer>

namespace velmora::test {
namespace {

/// Short enough not to slow a test, long enough not to spin a shared core.
constexpr std::chrono::milliseconds kPollInterval{20};

} // namespace

bool runEventLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    if (done()) return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Polling instead of a signal per source: the predicates look at several processes and
    // users at once, and none of them has to know it is being waited for.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    deadline.start(timeout);
    poll.start(kPollInterval);
    loop.exec();
    return done();
}

} // namespace velmora::test
