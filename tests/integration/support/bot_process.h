// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/settings.h"
#include "integration/support/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace velmora::test {

/// The bot's own account as velmora-account stores it.
struct BotAccount {
    std::string uin;
    std::string password;
    std::string nick;
};

/// Makes `folder` a working folder for velmora-bot: Server.ini names 127.0.0.1:`loginPort`,
/// velmora-account --bot-on stores the account, and `adjust`, when given, changes the stored
/// settings (through the program's own settings file code).
[[nodiscard]] ::testing::AssertionResult prepareBotFolder(const std::filesystem::path& folder,
                                                          const BotAccount& account, std::uint16_t loginPort,
                                                          const std::function<void(Settings&)>& adjust = {});

/// Starts velmora-bot in `folder`.
[[nodiscard]] ::testing::AssertionResult startBot(ChildProcess& bot, const std::filesystem::path& folder);

/// The text of a console line as velmora-bot prints it ("HH:MM:SS text"); nothing for any
/// other line.
[[nodiscard]] std::optional<std::string> consoleText(const std::string& stdoutLine);

/// Reads on until the console line whose text is `textUtf8`, character for character.
[[nodiscard]] ::testing::AssertionResult readConsoleLine(ChildProcess& bot, const std::string& textUtf8,
                                                         std::chrono::milliseconds timeout);

/// Standard error holds no sanitizer report: a killed program cannot fail through its exit
/// code, and the report says more than the code does.
[[nodiscard]] ::testing::AssertionResult noSanitizerReport(const ChildProcess& program);

} // namespace velmora::test
