// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/roster/roster_list.h"

#include <memory>
#include <mutex>
#include <utility>

namespace velmora {

/// The session's RosterList, or none between sessions. The main thread replaces or discards
/// the list (session start, stop, socket error) while the dispatcher thread works on it, so
/// every use goes through `withList`, which runs under one mutex. Hold it only for work on
/// the list itself: lock order is this mutex before the contact list's.
class RosterHolder {
  public:
    /// Starts with an empty list, as the program does before its first session.
    RosterHolder() : m_list(std::make_unique<RosterList>()) {}

    /// A new empty list, with the id counter at its start, in place of the old one.
    void reset() { swapIn(std::make_unique<RosterList>()); }
    /// No list until the next `reset`.
    void discard() { swapIn(nullptr); }

    [[nodiscard]] bool hasList() const {
        std::lock_guard lock(m_mutex);
        return m_list != nullptr;
    }

    /// Runs `fn(RosterList&)` while the list exists; false when there is none and `fn` did
    /// not run.
    template <typename Fn> [[nodiscard]] bool withList(Fn&& fn) {
        std::lock_guard lock(m_mutex);
        if (!m_list) return false;
        std::forward<Fn>(fn)(*m_list);
        return true;
    }

  private:
    void swapIn(std::unique_ptr<RosterList> list) {
        {
            std::lock_guard lock(m_mutex);
            m_list.swap(list);
        }
        // Freed here, outside the lock, so that a long list does not hold up the dispatcher.
    }

    mutable std::mutex m_mutex;
    std::unique_ptr<RosterList> m_list;
};

} // namespace velmora
