// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

namespace velmora {

/// Receives one line per server event (a connection, a login, a relayed message, a rate step).
using ServerLog = std::function<void(const std::string&)>;

} // namespace velmora
