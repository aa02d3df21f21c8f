// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/settings.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace velmora {

/// A working folder for the bot against a local server: the account, its settings and the
/// login server to use.
struct BotFolder {
    std::string uin;
    std::string password;
    std::string nick;
    std::uint16_t loginPort = 0;
    /// Stored with the password (savePassword is switched on).
    Settings settings;
    /// Where the main window opens; nothing for the default place.
    std::int16_t windowLeft = 0;
    std::int16_t windowTop = 0;
};

/// Writes options.dat, section User of AccList.ini and Server.ini (127.0.0.1) into `folder`;
/// false when one cannot be written.
[[nodiscard]] bool writeBotFolder(const std::filesystem::path& folder, const BotFolder& bot);

} // namespace velmora
