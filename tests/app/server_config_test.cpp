// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/server_config.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(ServerConfig, ReadsHostAndPortAndKeepsDefaultsForWhatIsMissingOrInvalid) {
    struct Case {
        const char* file;
        const char* host;
        std::uint16_t port;
    };
    // nullptr means no Server.ini is written at all. A port of 70000, -1 or "12ab" keeps the
    // default port, and an empty Host keeps the default host.
    const Case cases[] = {
        {nullptr, "login.icq.com", 5190},
        {"[Server]\r\nHost=127.0.0.1\r\nPort=4000\r\n", "127.0.0.1", 4000},
        {"[Server]\r\nPort=70000\r\n", "login.icq.com", 5190}, // past the port range
        {"[Server]\r\nPort=-1\r\nHost=\r\n", "login.icq.com", 5190},
        {"[Server]\r\nPort=12ab\r\n", "login.icq.com", 5190},
    };
    for (const Case& c : cases) {
        // A fresh folder per case, so no earlier case's file is read.
        test::TempDir dir;
        if (c.file) dir.write("Server.ini", c.file);
        const LoginServer config = loadServerConfig(dir.path());
        EXPECT_EQ(config.host, c.host) << (c.file ? c.file : "no file");
        EXPECT_EQ(config.port, c.port) << (c.file ? c.file : "no file");
    }
}

} // namespace
} // namespace velmora
