// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace velmora {

/// Turns SIGTERM and SIGINT into a call of `onStop` on the Qt event loop's thread, so that a
/// tool can shut down in order. Create at most one per process (a POSIX signal has one handler).
class StopSignalNotifier {
  public:
    explicit StopSignalNotifier(std::function<void()> onStop);
    ~StopSignalNotifier();
    StopSignalNotifier(const StopSignalNotifier&) = delete;
    StopSignalNotifier& operator=(const StopSignalNotifier&) = delete;

  private:
    std::function<void()> m_onStop;
    int m_readFd = -1;
    int m_writeFd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace velmora
