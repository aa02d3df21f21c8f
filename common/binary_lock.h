// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <semaphore>

namespace velmora {

/// A binary semaphore (initial count 1, maximum 1) used as a lock whose waits are bounded.
/// Several threads may release what another acquired, as with the semaphores the program
/// was designed around, so this is not a mutex.
class BinaryLock {
  public:
    /// Waits at most `wait` for the lock; false when the wait ran out.
    [[nodiscard]] bool tryLockFor(std::chrono::milliseconds wait) { return m_sem.try_acquire_for(wait); }
    [[nodiscard]] bool tryLock() { return m_sem.try_acquire(); }
    /// Waits without limit, which makes the lock usable with std::lock_guard. Only for locks
    /// whose holders do bounded in-memory work and never block while holding them.
    void lock() { m_sem.acquire(); }
    void unlock() { m_sem.release(); }

  private:
    std::binary_semaphore m_sem{1};
};

/// Holds a BinaryLock for a scope when the timed wait succeeded; test it before use.
class TimedLockGuard {
  public:
    TimedLockGuard(BinaryLock& lock, std::chrono::milliseconds wait)
        : m_lock(lock), m_owns(lock.tryLockFor(wait)) {}
    ~TimedLockGuard() {
        if (m_owns) m_lock.unlock();
    }
    TimedLockGuard(const TimedLockGuard&) = delete;
    TimedLockGuard& operator=(const TimedLockGuard&) = delete;

    [[nodiscard]] bool owns() const { return m_owns; }
    explicit operator bool() const { return m_owns; }

  private:
    BinaryLock& m_lock;
    bool m_owns;
};

} // namespace velmora
