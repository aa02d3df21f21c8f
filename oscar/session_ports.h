// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace velmora {

/// The bot's own account as the own-account window holds it. Read from the main thread and
/// the dispatcher thread; an implementation makes each read safe on its own.
class OwnAccountPort {
  public:
    virtual ~OwnAccountPort() = default;
    [[nodiscard]] virtual std::string uin() const = 0;
    [[nodiscard]] virtual std::string password() const = 0;
    [[nodiscard]] virtual std::string nick() const = 0;
    /// Fills the nick field (the connect action does so when it was empty).
    virtual void setNick(const std::string& nick) = 0;
};

/// The connect button's two captions: the first offers to connect, the second to stop.
inline constexpr std::string_view kConnectCaption = "ICQ";
inline constexpr std::string_view kStopCaption = "STOP";

/// What the session shows in the main window beyond the console. The session keeps its own
/// state and only tells the window; calls come from any thread and return at once (a window
/// hands them to its own thread in call order and never waits for a person inside them).
class SessionWindowPort {
  public:
    virtual ~SessionWindowPort() = default;
    /// The connect button's new caption: kConnectCaption or kStopCaption.
    virtual void setButtonCaption(const std::string& caption) = 0;
    virtual void setWindowTitle(const std::string& title) = 0;
    /// Connecting was refused for want of account data: a warning box, then the own-account
    /// window opens; confirming it runs the connect action again (`accountConfirmed`).
    virtual void refuseConnect(const std::string& text, const std::string& caption) = 0;
};

/// The chat engine's entry points, called on the dispatcher thread for incoming lines.
class ChatEnginePort {
  public:
    virtual ~ChatEnginePort() = default;
    /// True when the engine consumed the line; false asks the caller to relay it.
    [[nodiscard]] virtual bool handleIncomingMessage(const std::string& senderUin,
                                                     const std::string& text) = 0;
    /// Sends `line` to every chat member but the sender and the bot itself.
    virtual void relayToChat(const std::string& senderUin, const std::string& line) = 0;
};

/// What the session offers the chat engine and the windows for sending.
class SessionActions {
  public:
    virtual ~SessionActions() = default;
    /// An instant message. `direct` bypasses the sender's nick check and the member check
    /// at sending time; `relayed` marks it with the relay cookie. Texts longer than one
    /// message carries are split at line ends into several messages.
    virtual void sendInstantMessage(const std::string& senderUin, const std::string& recipientUin,
                                    const std::string& text, bool direct, bool relayed) = 0;
    virtual void sendAuthorizationGrant(const std::string& uin) = 0;
    /// Adds a new contact to the server-side list when the settings ask for it.
    virtual void addContactToServerList(const std::string& uin) = 0;
};

} // namespace velmora
