// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/scripted_user/scripted_user.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace velmora::test {

/// An ICQ user who talks to the bot, for tests that read like the conversation: what it
/// says and what it must receive next, all texts in UTF-8 (the wire carries Windows-1251).
/// Messages arrive in the order the bot sent them, so "receives X next" also proves that
/// nothing else came before X.
class ChatUser {
  public:
    ChatUser(std::string uin, std::string password, std::string botUin);

    [[nodiscard]] const std::string& uin() const { return m_uin; }

    /// Logs in through both stages with a fresh connection.
    [[nodiscard]] ::testing::AssertionResult signOn(std::uint16_t loginPort);
    /// Sends one line to the bot.
    [[nodiscard]] ::testing::AssertionResult says(const std::string& textUtf8);
    /// The next message comes from the bot and reads `textUtf8`.
    [[nodiscard]] ::testing::AssertionResult receives(const std::string& textUtf8);
    /// The next message is a relayed line "[hh:mm:ss] nick: text" from the bot.
    [[nodiscard]] ::testing::AssertionResult receivesRelay(const std::string& nick,
                                                           const std::string& textUtf8);
    /// No message arrives within `quiet` (a bounded look, for what must not come at all).
    [[nodiscard]] ::testing::AssertionResult receivesNothingWithin(std::chrono::milliseconds quiet);
    /// The server connection goes away.
    [[nodiscard]] ::testing::AssertionResult losesConnection();

  private:
    [[nodiscard]] ::testing::AssertionResult nextMessage(const std::string& awaited,
                                                         ReceivedMessage& message);

    std::string m_uin;
    std::string m_password;
    std::string m_botUin;
    std::unique_ptr<ScriptedUser> m_user;
};

} // namespace velmora::test
