// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace velmora {

/// Remembers the one thread an object's entry points belong to. In debug builds a call from
/// any other thread stops the program with a message naming the entry point; release builds
/// check nothing.
class ThreadAffinity {
  public:
    /// Belongs to the constructing thread.
    explicit ThreadAffinity(const char* owner) : m_owner(owner), m_thread(std::this_thread::get_id()) {}

    /// From now on belongs to the calling thread: for objects that start on one thread and
    /// are handed to another before their first entry.
    void bindToCurrentThread() { m_thread.store(std::this_thread::get_id()); }

    void assertOnThread([[maybe_unused]] const char* entry) const {
#ifndef NDEBUG
        if (m_thread.load() == std::this_thread::get_id()) return;
        std::fprintf(stderr, "%s: %s called on a thread it does not belong to\n", m_owner, entry);
        std::abort();
#endif
    }

  private:
    const char* const m_owner;
    std::atomic<std::thread::id> m_thread;
};

} // namespace velmora
