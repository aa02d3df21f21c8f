// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/connection.h"
#include "oscar/dispatcher_runner.h"
#include "oscar/frame_reader.h"
#include "oscar/messages/incoming_message_handler.h"
#include "oscar/messages/message_sender.h"
#include "oscar/roster/roster_holder.h"
#include "oscar/session/login.h"
#include "oscar/session/snac_dispatch.h"
#include "oscar/session/supervision.h"
#include "oscar/session_ports.h"
#include "oscar/session_state.h"

#include <cstdint>
#include <mutex>
#include <span>
#include <string>

namespace velmora {

class ChatEnginePort;
class Clock;
class ConsolePort;
class ContactList;
class OwnAccountPort;
class Pacing;
class PacketBuilder;
class RateLimiter;
class ReceivedFrameQueue;
class SendQueue;
class SessionWindowPort;
class SettingsStore;
struct ReceivedFrame;

/// The platform and window ports the session talks through.
struct SessionPorts {
    Connection& connection;
    ConsolePort& console;
    SessionWindowPort& window;
    OwnAccountPort& ownAccount;
    ChatEnginePort& chatEngine;
    Clock& clock;
};

/// The program's one-of-a-kind objects the session works with; their owner creates them
/// before the session and destroys them after it. The sender that drains `sendQueue` runs on
/// the sender timer of SessionTimers, which the session starts and stops.
struct SessionServices {
    ContactList& contacts;
    SettingsStore& settings;
    RateLimiter& rateLimiter;
    SendQueue& sendQueue;
    Pacing& pacing;
    PacketBuilder& packetBuilder;
    ReceivedFrameQueue& frameQueue;
};

/// The OSCAR session of the bot account: the connect and stop actions, the two-stage login,
/// the receive path from the socket's read event through the dispatcher thread to the SNAC
/// handlers, the sign-on, instant messages in both directions, the server-side contact list
/// and the supervision that keeps the connection alive.
///
/// Threads: socket events and timer ticks arrive on the main thread; frames are handled on
/// the dispatcher's worker thread, which may also connect to the BOS server and stop the
/// session. The stage (SessionState) changes only through its transition table;
/// `startSession` and `stopSession` each run as one step under a lock that is never held
/// across a wait without bound (the account dialog is opened outside it).
class OscarSession : public ConnectionEvents,
                     public SessionActions,
                     public SessionControl,
                     private SnacSessionHandlers {
  public:
    /// Registers itself for the connection's events and installs the handlers of the five
    /// timers but the sender's, which belongs to the sender.
    OscarSession(SessionPorts ports, SessionServices services, SessionTimers timers, LoginServer loginServer);
    ~OscarSession() override;
    OscarSession(const OscarSession&) = delete;
    OscarSession& operator=(const OscarSession&) = delete;

    /// The connect action: checks the own account (refusing through the window when the UIN,
    /// the password or, for an unknown UIN, the nick is missing), starts the session and
    /// connects to the login server. While a session is active it stops it instead.
    void startSession() override;
    /// The stop action: stops every timer, empties the outgoing queue, closes the connection
    /// and forgets the server-side list.
    void stopSession() override;
    void discardRoster() override;

    /// The own-account dialog was confirmed: when a refused connect opened it, the connect
    /// action runs again.
    void accountConfirmed();
    /// The own-account dialog was cancelled: a refused connect is not retried.
    void accountDialogCancelled();
    /// Whether the connect button offers to stop: what the connect action and "Коннект" ask.
    [[nodiscard]] bool offersStop() const { return m_state.offersStop(); }

    /// Start-up: the session starts by itself three seconds later when `connectOnStart` is on.
    void scheduleStartupConnect();

    /// Acts on one received frame by channel: 1 the server hello or a login reply, 2 a SNAC,
    /// 4 a login reply; others are ignored. The dispatcher calls it for every frame.
    void handleFrame(const ReceivedFrame& frame);
    /// One dispatcher run on the calling thread: every queued frame is handled.
    void dispatchQueuedFrames();

    [[nodiscard]] const SessionState& state() const { return m_state; }
    [[nodiscard]] const RelayState& relay() const { return m_relay; }

    // ConnectionEvents (main thread).
    void onConnected() override;
    void onDisconnected() override;
    void onError(SocketErrorKind kind, int code) override;
    void onReadable() override;

    // SessionActions.
    void sendInstantMessage(const std::string& senderUin, const std::string& recipientUin,
                            const std::string& text, bool direct, bool relayed) override;
    void sendAuthorizationGrant(const std::string& uin) override;
    void addContactToServerList(const std::string& uin) override;

  private:
    // SnacSessionHandlers (dispatcher thread).
    void onServerFamilies(std::span<const std::uint8_t> families) override;
    void onServerList(std::span<const std::uint8_t> list) override;
    void onIncomingMessage(std::span<const std::uint8_t> snac) override;
    void grantAuthorizationOnRequest(const std::string& uin) override;

    void onServerHello(std::uint32_t version);
    void handleLoginReply(std::span<const std::uint8_t> payload);
    /// The stop action's steps; the caller holds m_controlMutex.
    void stopLocked();
    /// Closes an open connection and connects to `host` (a name or a numeric address).
    void connectToServer(const std::string& host, std::uint16_t port);
    void writeSystemLine(const std::string& text);
    void writeChatLine(const std::string& text);

    Connection& m_connection;
    ConsolePort& m_console;
    SessionWindowPort& m_window;
    OwnAccountPort& m_ownAccount;
    ContactList& m_contacts;
    SettingsStore& m_settings;
    SendQueue& m_sendQueue;
    Pacing& m_pacing;
    PacketBuilder& m_builder;
    SessionTimers m_timers;
    const LoginServer m_loginServer;

    SessionState m_state;
    RelayState m_relay;
    /// Set when connecting was refused for want of account data and the account dialog opened.
    std::atomic<bool> m_connectAfterAccountDialog{false};
    SessionCredentials m_credentials;
    RosterHolder m_roster;
    /// Makes each of startSession and stopSession one step for the other threads.
    std::mutex m_controlMutex;

    MessageSender m_messageSender;
    IncomingMessageHandler m_incomingMessages;
    Supervision m_supervision;
    SnacDispatcher m_snacDispatcher;
    FrameReader m_frameReader;
    DispatcherRunner m_dispatcher; ///< last member: its thread stops before the others go
};

} // namespace velmora
