// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace velmora {

class ChatEnginePort;
class Clock;
class ConsolePort;
class ContactList;
class MessageSender;
class SettingsStore;
struct RelayState;
struct Settings;
struct TypedMessage;

/// Puts a contact who authorized the bot on the server-side list (when the settings ask for it).
using AddContactToServerList = std::function<void(const std::string& uin)>;

/// Acts on every incoming instant message (04,07) on the dispatcher thread: shows it on the
/// console and in the history, hands plain texts to the chat engine and relays what the engine
/// declines, and answers the typed ICQ messages of channel 4.
class IncomingMessageHandler {
  public:
    IncomingMessageHandler(RelayState& relay, const SettingsStore& settings, const ContactList& contacts,
                           ConsolePort& console, const Clock& clock, ChatEnginePort& engine,
                           MessageSender& sender, AddContactToServerList addContactToServerList);

    /// One whole 04,07 SNAC, its 10-byte header included. A message that cannot be read, or
    /// comes from a banned sender while banned messages are hidden, is dropped silently. A
    /// message with the relay cookie is shown as its bare text and goes no further. Afterwards
    /// relayEnabled is true, whatever the message was.
    void handle(std::span<const std::uint8_t> snac);

  private:
    void handleTyped(const std::string& senderUin, const TypedMessage& typed, const Settings& settings);
    /// A line typed by a user: console or history by its kind, then the chat engine, then the
    /// relay of what the engine declined.
    void handlePlainText(const std::string& senderUin, const std::string& text, const Settings& settings);
    void writeChatLine(const std::string& text, const Settings& settings);
    void writeSystemLine(const std::string& text, const Settings& settings);

    RelayState& m_relay;
    const SettingsStore& m_settings;
    const ContactList& m_contacts;
    ConsolePort& m_console;
    const Clock& m_clock;
    ChatEnginePort& m_engine;
    MessageSender& m_sender;
    AddContactToServerList m_addContactToServerList;
};

} // namespace velmora
