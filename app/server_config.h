// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace velmora {

/// The login server: section Server, keys Host and Port of Server.ini in the working folder.
struct ServerConfig {
    std::string host = "login.icq.com";
    std::uint16_t port = 5190;
};

/// Reads Server.ini; a missing file, key or an invalid port keeps the default.
[[nodiscard]] ServerConfig loadServerConfig(const std::filesystem::path& folder);

} // namespace velmora
