// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "integration/support/child_process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

/// The oscar-server executable on 127.0.0.1: started with its accounts on free ports, killed,
/// and started again on the same ports, as a server that went away and came back.
class OscarServerProcess {
  public:
    /// `accounts` as the server's --account option takes them: "uin:password[:nick]".
    explicit OscarServerProcess(std::vector<std::string> accounts, std::filesystem::path workingFolder);

    /// Starts the server and reads its ports; on free ports the first time, on the same
    /// ports after `kill`.
    [[nodiscard]] ::testing::AssertionResult start();
    /// SIGKILL: every connection drops without a word from the server.
    [[nodiscard]] ::testing::AssertionResult kill();

    [[nodiscard]] std::uint16_t loginPort() const { return m_loginPort; }
    [[nodiscard]] std::uint16_t bosPort() const { return m_bosPort; }
    [[nodiscard]] ChildProcess& process() { return *m_process; }

  private:
    std::vector<std::string> m_accounts;
    std::filesystem::path m_workingFolder;
    std::unique_ptr<ChildProcess> m_process;
    std::uint16_t m_loginPort = 0;
    std::uint16_t m_bosPort = 0;
};

} // namespace velmora::test
