// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace velmora {

class ConsolePort;
class ContactList;
class Pacing;
class RateLimiter;
class SendQueue;
class SettingsStore;
class Supervision;
class SessionState;

/// The SNACs whose handling belongs to the login and the message layers.
class SnacSessionHandlers {
  public:
    virtual ~SnacSessionHandlers() = default;
    /// 01,03: the server's family list (the SNAC data, from payload offset 10).
    virtual void onServerFamilies(std::span<const std::uint8_t> families) = 0;
    /// 13,06: the server contact list (the SNAC data, from payload offset 10).
    virtual void onServerList(std::span<const std::uint8_t> list) = 0;
    /// 04,07: a whole incoming message SNAC, its header included.
    virtual void onIncomingMessage(std::span<const std::uint8_t> snac) = 0;
    /// 13,19 while `authorizeOnRequest` is on: grant `uin` what it asked for.
    virtual void grantAuthorizationOnRequest(const std::string& uin) = 0;
};

/// Acts on every channel-2 payload by SNAC family and subtype, on the dispatcher thread.
/// Every length inside a SNAC is read through bounds-checked readers: a field that runs past
/// the SNAC drops that SNAC (or the rest of it) and the dispatcher carries on with the next.
class SnacDispatcher {
  public:
    SnacDispatcher(const SessionState& state, const SettingsStore& settings, ContactList& contacts,
                   ConsolePort& console, RateLimiter& rateLimiter, Pacing& pacing, const SendQueue& sendQueue,
                   Supervision& supervision, SnacSessionHandlers& handlers);

    /// One received SNAC: the whole channel-2 payload.
    void dispatchSnac(std::span<const std::uint8_t> payload);

  private:
    void onServerError(std::span<const std::uint8_t> data);
    void onRateInfo(std::span<const std::uint8_t> data);
    void onRateChange(std::span<const std::uint8_t> data);
    void onContactArrived(std::span<const std::uint8_t> data);
    void onContactDeparted(std::span<const std::uint8_t> data);
    void onMessageError(std::uint32_t requestId, std::span<const std::uint8_t> data);
    void onMissedMessages(std::span<const std::uint8_t> data);
    void onListError(std::span<const std::uint8_t> data);
    void onListEditAck(std::uint32_t requestId, std::span<const std::uint8_t> data);
    void onAuthorizationRequest(std::span<const std::uint8_t> data);
    void onUnknownFamily(std::uint16_t family, std::uint16_t subtype);
    /// After a member left the chat: the panel first, then the pace that depends on it.
    void memberLeft();
    void writeSystemLine(const std::string& text);

    const SessionState& m_state;
    const SettingsStore& m_settings;
    ContactList& m_contacts;
    ConsolePort& m_console;
    RateLimiter& m_rateLimiter;
    Pacing& m_pacing;
    const SendQueue& m_sendQueue;
    Supervision& m_supervision;
    SnacSessionHandlers& m_handlers;
};

} // namespace velmora
