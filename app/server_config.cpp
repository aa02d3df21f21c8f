// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/server_config.h"

#include "contacts/ini_file.h"

namespace velmora {

LoginServer loadServerConfig(const std::filesystem::path& folder) {
    LoginServer config;
    IniFile ini;
    ini.loadFile(folder / "Server.ini");
    const std::string host = ini.value("Server", "Host");
    if (!host.empty()) config.host = host;
    // The current default is the fallback, and a value outside 1 to 65535, such as 0 or 70000, is
    // dropped rather than cut to 16 bits.
    const long port = ini.intValue("Server", "Port", config.port);
    if (port > 0 && port <= 65535) config.port = static_cast<std::uint16_t>(port);
    return config;
}

} // namespace velmora
