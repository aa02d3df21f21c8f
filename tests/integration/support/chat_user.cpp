// SPDX-License-Identifier: GPL-3.0-or-later
#include "integration/support/chat_user.h"

#include "app/qt_platform/text_codec.h"
#include "common/cp1251.h"

#include <cctype>

namespace velmora::test {
namespace {

using namespace std::chrono_literals;
/// A reply waits for a dispatcher tick and a sender tick, and once the first few messages
/// have gone the rate class for messages lets the bot send only about one every 5 s, after
/// a warning none for about 10 s.
constexpr auto kMessageWait = 30s;
// Bounds both the login and the wait for a lost connection.
constexpr auto kLoginWait = 15s;

/// A message text for a failure report: UTF-8, line ends made visible.
std::string shown(const std::string& cp1251Text) {
    // For example, the text "a\r\nb" is shown as "a\\r\\nb", wrapped in quotes, so line ends stay
    // visible in a one-line report.
    std::string text;
    for (const char c : cp1251ToUtf8(cp1251Text)) {
        if (c == '\r') {
            text += "\\r";
        } else if (c == '\n') {
            text += "\\n";
        } else {
            text += c;
        }
    }
    return "\"" + text + "\"";
}

/// "[hh:mm:ss] " at the front of `text`.
bool startsWithTimeStamp(const std::string& text) {
    // A 'd' in the shape stands for any digit and every other character must match literally. For
    // example, "[09:15:30] Ann: hi" passes, while "[9:15:30] " fails at index 2.
    static constexpr std::string_view kShape = "[dd:dd:dd] ";
    // The length guard keeps the loop inside the text.
    if (text.size() < kShape.size()) return false;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return false;
    }
    return true;
}

} // namespace

// No connection exists until signOn, so every other call fails before it.
ChatUser::ChatUser(std::string uin, std::string password, std::string botUin)
    : m_uin(std::move(uin)), m_password(std::move(password)), m_botUin(std::move(botUin)) {}

::testing::AssertionResult ChatUser::signOn(std::uint16_t loginPort) {
    // Each signOn builds a fresh ScriptedUser. Assigning to the unique_ptr destroys any earlier
    // one.
    m_user = std::make_unique<ScriptedUser>(m_uin, m_password);
    const LoginResult result = m_user->login("127.0.0.1", loginPort, kLoginWait);
    if (result.status != LoginStatus::SignedOn)
        return ::testing::AssertionFailure() << m_uin << ": awaited the sign-on: " << result.detail;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ChatUser::says(const std::string& textUtf8) {
    // Sending before signOn fails here instead of crashing. The text goes to the wire in
    // Windows-1251.
    if (!m_user || !m_user->sendMessage(m_botUin, cp1251::fromUtf8(textUtf8)))
        return ::testing::AssertionFailure() << m_uin << " could not send \"" << textUtf8 << "\"";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ChatUser::nextMessage(const std::string& awaited, ReceivedMessage& message) {
    // A missing user is reported the same way as a timeout.
    const auto received = m_user ? m_user->waitForMessage(kMessageWait) : std::nullopt;
    if (!received)
        return ::testing::AssertionFailure() << m_uin << ": awaited " << awaited << " within "
                                             << std::chrono::milliseconds(kMessageWait).count() << " ms";
    // The message is stored even when the sender check below fails, and the caller only reads it
    // on success.
    message = *received;
    // A message from anyone but the bot fails, because accepting it would break the rule that
    // "receives X next" means nothing else came first.
    if (message.sender != m_botUin)
        return ::testing::AssertionFailure() << m_uin << ": awaited " << awaited << ", got a message from "
                                             << message.sender << ": " << shown(message.text);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ChatUser::receives(const std::string& textUtf8) {
    // The comparison is made on Windows-1251 bytes, exactly as they came off the wire.
    const std::string expected = cp1251::fromUtf8(textUtf8);
    ReceivedMessage message;
    if (auto next = nextMessage(shown(expected), message); !next) return next;
    if (message.text != expected)
        return ::testing::AssertionFailure()
               << m_uin << ": awaited " << shown(expected) << ", got " << shown(message.text);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ChatUser::receivesRelay(const std::string& nick, const std::string& textUtf8) {
    // The line is built in UTF-8 and converted afterwards, so the nick and the text convert
    // together.
    const std::string line = cp1251::fromUtf8(nick + ": " + textUtf8);
    const std::string awaited = "the relayed line \"[hh:mm:ss] " + nick + ": " + textUtf8 + "\"";
    ReceivedMessage message;
    if (auto next = nextMessage(awaited, message); !next) return next;
    // Comes to 11 characters, the size of the stamp in front of every relayed line.
    const std::size_t stampSize = std::string_view("[hh:mm:ss] ").size();
    // The time itself is never compared, only its shape; the rest must match the line exactly.
    if (!startsWithTimeStamp(message.text) || message.text.substr(stampSize) != line)
        return ::testing::AssertionFailure()
               << m_uin << ": awaited " << awaited << ", got " << shown(message.text);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ChatUser::receivesNothingWithin(std::chrono::milliseconds quiet) {
    // Unlike nextMessage, this case gets its own message, because here silence would otherwise
    // pass as success.
    if (!m_user) return ::testing::AssertionFailure() << m_uin << " is not signed on";
    // Any message fails, whoever it comes from.
    if (const auto message = m_user->waitForMessage(quiet))
        return ::testing::AssertionFailure() << m_uin << ": expected no message, got " << shown(message->text)
                                             << " from " << message->sender;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ChatUser::losesConnection() {
    // The wait for the disconnect is bounded by kLoginWait.
    if (!m_user || !m_user->waitForDisconnect(kLoginWait))
        return ::testing::AssertionFailure() << m_uin << ": awaited the loss of the server connection";
    return ::testing::AssertionSuccess();
}

} // namespace velmora::test
