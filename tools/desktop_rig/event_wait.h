// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>

namespace velmora {

/// Runs the thread's event loop until `done` holds or `timeout` passes; returns `done()`. The
/// loop sleeps until something arrives and looks at `done` again at least every 10 ms.
[[nodiscard]] bool runEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

} // namespace velmora
