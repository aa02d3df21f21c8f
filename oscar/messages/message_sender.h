// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/binary_lock.h"
#include "oscar/wire/request_ids.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class Connection;
class ContactList;
class PacketBuilder;
class SessionState;

/// Builds the outgoing instant messages (04,06) and authorization grants (13,1A) and hands
/// them to the outgoing queue. Used from the window thread and the dispatcher thread at once.
class MessageSender {
  public:
    /// `connection` is only passed through to the queue with every packet.
    MessageSender(PacketBuilder& builder, const SessionState& state, const ContactList& contacts,
                  Connection* connection);
    MessageSender(const MessageSender&) = delete;
    MessageSender& operator=(const MessageSender&) = delete;

    /// Sends `text` (Windows-1251) to `recipientUin`, one call at a time across threads.
    /// `relayed` marks it with the relay cookie. Without `direct` the message is a chat line:
    /// it is sent only when `senderUin` is a contact with a nick, and the queue drops it if the
    /// recipient leaves the chat first. A text longer than one message carries goes out as
    /// several messages cut at line ends (see `splitMessageText`). Nothing is sent while
    /// signing on, to a recipient whose UIN does not fit the one-byte length field, or when
    /// packetLock cannot be had; a piece that cannot be built ends the text there.
    void sendInstantMessage(const std::string& senderUin, const std::string& recipientUin,
                            const std::string& text, bool direct, bool relayed);

    /// Grants `uin` the authorization it asked for: 13,1A with `requestId`
    /// (kRequestId_13_1A_Grant or kRequestId_13_1A_GrantOnRequest). Skipped silently when
    /// packetLock cannot be had or the UIN does not fit the one-byte length field.
    void sendAuthorizationGrant(const std::string& uin, std::uint32_t requestId);

  private:
    /// One 04,06 packet; false when nothing was handed to the queue.
    [[nodiscard]] bool sendOneMessage(std::string_view recipientUin, std::string_view text, bool direct,
                                      bool relayed);

    PacketBuilder& m_builder;
    const SessionState& m_state;
    const ContactList& m_contacts;
    Connection* m_connection;
    /// Taken before packetLock, so the pieces of one text are never interleaved with another's.
    BinaryLock m_messageSendLock;
    MessageRequestIdCounter m_requestIds;
};

} // namespace velmora
