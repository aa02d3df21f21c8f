// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace velmora {

class ConsolePort;

/// After the chat's members changed: the member panel lists them again, then the sending
/// pace follows their number, in that order. An empty `recomputePacing` is skipped.
void followMembershipChange(ConsolePort& console, const std::function<void()>& recomputePacing);

} // namespace velmora
