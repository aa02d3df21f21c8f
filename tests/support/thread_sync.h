// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace velmora::test {

/// How long a test waits for another thread before it fails.
inline constexpr std::chrono::seconds kDeadline{10};

/// A one-way door between threads; every wait on it is bounded.
class Gate {
  public:
    void open() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    /// False when the deadline passed with the gate still shut.
    [[nodiscard]] bool wait() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kDeadline, [this] { return m_open; });
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

/// Polls `done` until it holds or the deadline passes; returns its last value.
template <typename Predicate> [[nodiscard]] bool eventually(Predicate done) {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace velmora::test
