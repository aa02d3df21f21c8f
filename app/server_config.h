// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/session/login.h"

#include <filesystem>

namespace velmora {

/// The login server from section Server, keys Host and Port, of Server.ini in the working
/// folder; a missing file, key or an invalid port keeps the default.
[[nodiscard]] LoginServer loadServerConfig(const std::filesystem::path& folder);

} // namespace velmora
