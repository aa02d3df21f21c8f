// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/settings.h"

#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

/// An ICQ account of the local server.
struct LocalAccount {
    std::string uin;
    std::string password; ///< ASCII
};

/// `count` member accounts of the local server, numbered after the bot's UIN.
[[nodiscard]] std::vector<LocalAccount> memberAccounts(std::size_t count);

/// How long the bot may take to sign on.
inline constexpr std::chrono::milliseconds kBotSignOnTimeout{60'000};
/// Every message of the outgoing class may wait about 5 s for the rate limiter: waits allow
/// twice that per message.
inline constexpr std::chrono::milliseconds kTimePerMessage{10'000};

/// oscar-server and velmora-bot as separate processes on 127.0.0.1, in a scratch folder that
/// is removed afterwards. The bot's own account and its chat speed are written into its working
/// folder before it starts, as an operator would prepare them.
class LocalChat {
  public:
    static constexpr const char* kBotUin = "300001";

    LocalChat();
    /// Stops the bot with SIGTERM (its orderly shut-down), then the server.
    ~LocalChat();
    LocalChat(const LocalChat&) = delete;
    LocalChat& operator=(const LocalChat&) = delete;

    /// Starts the server with the bot's and the `members`' accounts, then the bot at `speed`,
    /// and waits for the bot's sign-on. Returns what went wrong, or nothing when it is on.
    [[nodiscard]] std::optional<std::string> start(const std::vector<LocalAccount>& members, ChatSpeed speed,
                                                   std::chrono::milliseconds signOnTimeout);

    [[nodiscard]] std::uint16_t loginPort() const { return m_loginPort; }
    [[nodiscard]] std::int64_t botPid() const { return m_bot.processId(); }
    [[nodiscard]] bool botRunning() const { return m_bot.state() == QProcess::Running; }
    /// The end of the bot's console output, for a failure report.
    [[nodiscard]] std::string botLogTail() const;
    /// How often the bot has signed on so far, read from the new part of its console output.
    [[nodiscard]] std::size_t botSignOns();
    /// Hands the server one control line ("close UIN", "reset UIN", ...).
    void controlServer(const std::string& line);

  private:
    [[nodiscard]] std::optional<std::string> startServer(const std::vector<LocalAccount>& members);
    [[nodiscard]] std::optional<std::string> prepareBotFolder(ChatSpeed speed) const;
    [[nodiscard]] std::filesystem::path path(const char* name) const;

    QTemporaryDir m_folder;
    QProcess m_server;
    QProcess m_bot;
    std::uint16_t m_loginPort = 0;
    std::size_t m_logReadUpTo = 0; ///< bytes of the bot's console output counted by botSignOns
    std::size_t m_signOns = 0;
};

} // namespace velmora
