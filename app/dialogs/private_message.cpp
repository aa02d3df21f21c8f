// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/private_message.h"

#include "common/clock.h"
#include "oscar/session_ports.h"

#include <utility>

namespace velmora {

PrivateMessage::PrivateMessage(DialogServices services) : m_services(std::move(services)) {}

void PrivateMessage::setRecipient(const ContactFields& row) {
    m_recipientUin = row.uin;
    // For example, UIN 123456 and nick Ann give "123456 - Ann". That text fills the recipient
    // field and the log header line.
    m_recipientText = row.uin + " - " + row.nick;
}

PrivateMessageOutcome PrivateMessage::send(const std::string& text) const {
    using Action = PrivateMessageOutcome::Action;
    // The empty input is checked first, so pressing the button with nothing typed never asks for a
    // recipient.
    if (text.empty()) return {Action::Nothing, {}};
    // A message to an empty UIN would reach nobody: ask for a recipient instead.
    if (m_recipientUin.empty()) return {Action::ChooseRecipient, {}};
    // The stamp is formatted from the local time when the message is sent, before it is handed to
    // the session.
    const std::string stamp = timeStamp(m_services.clock.localTime());
    m_services.session.sendInstantMessage(m_services.ownAccount.uin(), m_recipientUin, text, true, false);
    // The log gets two lines: the arrow with the recipient and stamp, then the message text as
    // typed.
    return {Action::Sent, {"-->(" + m_recipientText + ")" + stamp, text}};
}

} // namespace velmora
