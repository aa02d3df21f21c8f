// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>

namespace velmora {

/// Runs the thread's Qt event loop (sockets, processes) until `done` holds or `timeout` has
/// passed; true when `done` holds. `done` is checked at least every 10 ms.
[[nodiscard]] bool runEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

/// Runs the thread's Qt event loop for `duration`.
void runEventsFor(std::chrono::milliseconds duration);

} // namespace velmora
