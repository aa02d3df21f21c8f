// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/settings.h"

#include <chrono>
#include <cstddef>

namespace velmora {

struct SoakOptions {
    std::size_t members = 13;
    ChatSpeed speed = ChatSpeed::Medium;
    std::chrono::minutes duration{60};
    /// Times the server ends the bot's connection, alternately closing and resetting it, spread
    /// evenly over the run.
    int drops = 4;
};

/// One long chat at the rate limit: members send line after line, each as soon as the one before
/// has reached every other member, while the server drops the bot now and then. Prints what was
/// sent and delivered, the reconnect times and the bot's memory; true when no line was lost
/// except at a drop.
[[nodiscard]] bool runSoak(const SoakOptions& options);

} // namespace velmora
