// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>

namespace velmora::test {

/// Runs the thread's Qt event loop until `done` holds or `timeout` passes, so that child
/// processes, sockets and scripted users keep being served while a test waits. True when
/// `done` holds.
[[nodiscard]] bool runEventLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

} // namespace velmora::test
