// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace velmora::test {

/// What the bot answers `/in nick` with, under the default greeting and command names (UTF-8).
inline std::string greeting(const std::string& nick) {
    return "Добро пожаловать в ICQ чат.\r\nВы зашли в чат под ником: " + nick +
           "\r\n/out - для выхода из чата\r\n/? - доступные команды чата";
}

/// What the bot answers a plain line from someone outside the chat, under the default info
/// text and command names (UTF-8).
inline const std::string kBotInfo = "На этом UIN действует ICQ чат.\r\n"
                                    "Чат управляется программой Velmora v0.2.5\r\n"
                                    "Для входа отправьте сообщение:\r\n"
                                    "/in ваш_ник\r\n"
                                    "либо, если вы уже зарегистрированы:\r\n"
                                    "/in";

} // namespace velmora::test
