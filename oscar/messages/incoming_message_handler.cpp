// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/messages/incoming_message_handler.h"

#include "common/clock.h"
#include "common/console_port.h"
#include "common/cp1251.h"
#include "common/settings.h"
#include "common/system_line.h"
#include "contacts/contact_list.h"
#include "oscar/messages/incoming_message.h"
#include "oscar/messages/message_sender.h"
#include "oscar/session_ports.h"
#include "oscar/session_state.h"
#include "oscar/wire/icbm_format.h"
#include "oscar/wire/request_ids.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace velmora {
namespace {

/// Typed messages show their text without the first six characters.
constexpr std::size_t kTypedTextSkip = 6;

// The Russian literals in this file are UTF-8 source text; the console lines, nicks and message
// texts they are joined with are Windows-1251, so every literal goes through this first.
std::string ru(std::string_view utf8) { return cp1251::fromUtf8(utf8); }

/// The state word of an automatic reply, or nothing for any other type.
std::string_view autoReplyState(TypedMessageType type) {
    // An empty view marks a type with no state word, which the default branch of handleTyped uses
    // to ignore any unlisted type.
    switch (type) {
    case TypedMessageType::AutoReplyAway:
        return "отошёл";
    case TypedMessageType::AutoReplyOccupied:
        return "занят";
    case TypedMessageType::AutoReplyNotAvailable:
        return "недоступен";
    case TypedMessageType::AutoReplyDoNotDisturb:
        return "не беспокоить";
    case TypedMessageType::AutoReplyFreeForChat:
        return "готов поболтать";
    default:
        return {};
    }
}

/// Makes relayEnabled true again when a message's handling ends, on every path: the relay
/// cookie only holds back the message that carries it.
class RelayReenabler {
  public:
    explicit RelayReenabler(RelayState& relay) : m_relay(relay) {}
    // Runs on every way out of handle, the early returns for an unreadable or banned message
    // included.
    ~RelayReenabler() { m_relay.relayEnabled = true; }
    RelayReenabler(const RelayReenabler&) = delete;
    RelayReenabler& operator=(const RelayReenabler&) = delete;

  private:
    RelayState& m_relay;
};

} // namespace

IncomingMessageHandler::IncomingMessageHandler(RelayState& relay, const SettingsStore& settings,
                                               const ContactList& contacts, ConsolePort& console,
                                               const Clock& clock, ChatEnginePort& engine,
                                               MessageSender& sender,
                                               AddContactToServerList addContactToServerList)
    : m_relay(relay), m_settings(settings), m_contacts(contacts), m_console(console), m_clock(clock),
      m_engine(engine), m_sender(sender), m_addContactToServerList(std::move(addContactToServerList)) {}

void IncomingMessageHandler::handle(std::span<const std::uint8_t> snac) {
    // Constructed before parsing, so even a SNAC that fails to parse leaves relayEnabled true.
    const RelayReenabler reenabler(m_relay);
    const auto message = parseIncomingMessage(snac);
    if (!message) return;
    // Cleared only for this message: handlePlainText then shows the bare text and neither hands it
    // to the engine nor relays it.
    if (message->hasRelayCookie) m_relay.relayEnabled = false;

    // One snapshot serves every text of the message, so all its fragments are shown and relayed
    // under the same settings.
    const Settings settings = m_settings.snapshot();
    const std::string& uin = message->senderUin;
    // Checked after the cookie, but the reenabler still restores relayEnabled on this return.
    if (!settings.showBannedMessages && m_contacts.isBanned(uin)) return;

    switch (message->channel) {
    case kIcbmChannelPlainText:
        // Each TLV 2 fragment is handled as its own line, each with its own stamp and its own pass
        // through the engine; no fragments means nothing is shown.
        for (const std::string& text : message->texts)
            handlePlainText(uin, text, settings);
        break;
    case kIcbmChannelTyped:
        if (message->typed) handleTyped(uin, *message->typed, settings);
        break;
    default:
        // Any channel other than 1 and 4 gets these two system lines naming the sender and nick.
        writeSystemLine(ru("Невозможно обработать сообщение от:"), settings);
        writeSystemLine(uin + " (" + m_contacts.nickOf(uin) + ru("), т.к. формат не поддерживается"),
                        settings);
        break;
    }
}

void IncomingMessageHandler::handleTyped(const std::string& senderUin, const TypedMessage& typed,
                                         const Settings& settings) {
    const std::string from = senderUin + " (" + m_contacts.nickOf(senderUin) + ")";
    // The min keeps substr in range: a 4-character text gives substr(4), an empty string, rather
    // than a throw.
    const std::string text = typed.text.substr(std::min(kTypedTextSkip, typed.text.size()));
    const auto type = static_cast<TypedMessageType>(typed.type);
    switch (type) {
    case TypedMessageType::Plain:
        // Plain messages use the whole text, not the six-character skip, and go through the same
        // path as channel 1.
        handlePlainText(senderUin, typed.text, settings);
        break;
    case TypedMessageType::Url:
        writeChatLine(ru("Сообщение от: ") + from, settings);
        writeChatLine(ru("Тип - URL. Текст сообщения: ") + text, settings);
        break;
    case TypedMessageType::AuthorizationRequest:
        writeChatLine(ru("Запрос авторизации от: ") + from, settings);
        writeChatLine(ru("Текст запроса: ") + text, settings);
        if (settings.authorizeOnRequest) {
            m_sender.sendAuthorizationGrant(senderUin, kRequestId_13_1A_GrantOnRequest);
            // Written even when the grant was skipped, since sendAuthorizationGrant reports
            // nothing back.
            writeSystemLine(ru("Произведена авторизация по требованию"), settings);
        }
        break;
    case TypedMessageType::AuthorizationDenied:
        writeChatLine(ru("Пользователь отклонил Ваш запрос авторизации: ") + from, settings);
        break;
    case TypedMessageType::AuthorizationGranted:
        writeChatLine(ru("Вы авторизованы пользователем: ") + from, settings);
        // Only the sender's UIN is passed; whether it is added is up to the callback.
        m_addContactToServerList(senderUin);
        break;
    case TypedMessageType::YouWereAdded:
        writeChatLine(ru("Вас добавили: ") + from, settings);
        break;
    default: {
        const std::string_view state = autoReplyState(type);
        // Unknown types end here without any output.
        if (state.empty()) break;
        writeChatLine(ru("Автосообщение от: ") + from, settings);
        writeChatLine(ru("Состояние - ") + ru(state) + ru(". Текст сообщения: ") + text, settings);
        break;
    }
    }
}

void IncomingMessageHandler::handlePlainText(const std::string& senderUin, const std::string& text,
                                             const Settings& settings) {
    const std::string stamp = chatTimeStamp(m_clock.localTime());
    const std::string nick = m_contacts.nickOf(senderUin);
    // A contact with no nick is named by UIN, e.g. "123456: ".
    const std::string name = (nick.empty() ? senderUin : nick) + ": ";
    const bool relayEnabled = m_relay.relayEnabled;
    // Only a leading '/' makes a command; an empty text never is one.
    const bool isCommand = !text.empty() && text.front() == '/';

    // Hidden commands reach only the history, and only when command history is kept.
    if (isCommand && !settings.showIncomingCommands) {
        if (settings.saveCommandHistory) m_console.writeHistory(stamp + name + text);
    } else if (isCommand && !settings.saveCommandHistory) {
        // Shown commands go to the console without history when command history is off; with it on
        // they fall through to the chat line below.
        m_console.writeConsole(stamp + name + text, false);
    } else {
        // A relayed line already starts with its original sender's stamp and name.
        writeChatLine(relayEnabled ? stamp + name + text : text, settings);
    }

    if (!relayEnabled) return;
    // The engine sees the line first; when it takes the line as its own, nothing is relayed.
    if (m_engine.handleIncomingMessage(senderUin, text)) return;
    // The relayed line always carries the name, and the stamp only when timestamps are shown.
    m_engine.relayToChat(senderUin, (settings.showTimestamps ? stamp : std::string()) + name + text);
}

void IncomingMessageHandler::writeChatLine(const std::string& text, const Settings& settings) {
    // Chat lines enter the history by saveChatHistory, unlike the command cases above.
    m_console.writeConsole(text, settings.saveChatHistory);
}

void IncomingMessageHandler::writeSystemLine(const std::string& text, const Settings& settings) {
    velmora::writeSystemLine(m_console, settings, text);
}

} // namespace velmora
