// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/headless/stop_signal_notifier.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace velmora {
namespace {

// A signal handler can reach nothing but a static: it only writes one byte into the pipe,
// which is async-signal-safe, and the event loop does the rest.
volatile std::sig_atomic_t g_signalWriteFd = -1;

extern "C" void onStopSignal(int) {
    const int fd = g_signalWriteFd;
    if (fd < 0) return;
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(fd, &byte, 1);
}

} // namespace

StopSignalNotifier::StopSignalNotifier(std::function<void()> onStop) : m_onStop(std::move(onStop)) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    m_readFd = fds[0];
    m_writeFd = fds[1];
    ::fcntl(m_writeFd, F_SETFL, O_NONBLOCK); // a full pipe must never block the handler
    g_signalWriteFd = m_writeFd;
    m_notifier = std::make_unique<QSocketNotifier>(m_readFd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
        char drained[16];
        [[maybe_unused]] const ssize_t ignored = ::read(m_readFd, drained, sizeof drained);
        if (m_onStop) m_onStop();
    });
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

StopSignalNotifier::~StopSignalNotifier() {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    g_signalWriteFd = -1;
    m_notifier.reset();
    if (m_readFd >= 0) ::close(m_readFd);
    if (m_writeFd >= 0) ::close(m_writeFd);
}

} // namespace velmora
