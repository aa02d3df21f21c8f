// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/dialogs/contact_fields.h"
#include "app/dialogs/dialog_services.h"

#include <string>
#include <vector>

namespace velmora {

/// What "Отправить" of the private-message window decided.
struct PrivateMessageOutcome {
    enum class Action {
        Nothing,         ///< the input is empty: nothing happened
        ChooseRecipient, ///< no recipient yet: nothing sent or logged; open the picker in its
                         ///< private-message mode
        Sent,            ///< sent: append `logLines` to the log and empty the input
    };
    Action action = Action::Nothing;
    /// For Sent: "-->(recipient)[hh:mm:ss]", then the message text.
    std::vector<std::string> logLines;

    bool operator==(const PrivateMessageOutcome&) const = default;
};

/// The private-message window ("Сообщения"): one instant message at a time to the contact
/// chosen in the picker, outside the chat. Replies arrive as ordinary incoming messages.
/// Used by one thread.
class PrivateMessage {
  public:
    explicit PrivateMessage(DialogServices services);

    /// The picker delivered a row: it becomes the recipient.
    void setRecipient(const ContactFields& row);
    /// The read-only recipient field: the UIN, " - " and the nick; empty until one is chosen.
    [[nodiscard]] const std::string& recipientText() const { return m_recipientText; }
    [[nodiscard]] const std::string& recipientUin() const { return m_recipientUin; }

    /// "Отправить" with the input's `text`: sends it from the bot's own UIN as a direct,
    /// unrelayed message to the recipient.
    [[nodiscard]] PrivateMessageOutcome send(const std::string& text) const;

  private:
    DialogServices m_services;
    std::string m_recipientUin;
    std::string m_recipientText;
};

} // namespace velmora
