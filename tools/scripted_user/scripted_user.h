// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/wire/snac.h"
#include "rate/rate_class.h"
#include "tools/scripted_user/message_codec.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QEventLoop;

namespace velmora {

class FlapLink;
struct ReceivedFrame;
struct SnacHeader;

/// How a login ended.
enum class LoginStatus {
    SignedOn,         ///< both stages done; messages can go
    Refused,          ///< the login server answered with an error code (TLV 8)
    ConnectionFailed, ///< a connect did not succeed
    ConnectionClosed, ///< the server closed a connection before the sign-on was done
    OutOfStep,        ///< the server sent a frame with a bad start byte
    ProtocolError,    ///< an answer could not be read (no cookie, no BOS address, ...)
    TimedOut,         ///< the deadline passed first
};

struct LoginResult {
    LoginStatus status = LoginStatus::TimedOut;
    std::uint16_t errorCode = 0; ///< the TLV 8 code when Refused
    std::string detail;          ///< what happened, for a failure message
};

/// A 04,01 error for a message this user sent.
struct MessageError {
    std::uint32_t requestId = 0;
    std::uint16_t code = 0;
};

/// A rate-change notification (01,0A) as received.
struct ReceivedRateChange {
    std::uint16_t code = 0; ///< read past the prefixed block when there is one
    bool prefixed = false;  ///< flags had 0x8000
    RateClassRecord record;
    std::vector<std::uint8_t> snac; ///< the whole payload, header included
};

/// A SNAC the user has no handling for, kept for whoever scripts the user.
struct ReceivedSnac {
    SnacId id;
    std::uint16_t flags = 0;
    std::uint32_t requestId = 0;
    std::vector<std::uint8_t> data; ///< after the SNAC header
};

/// A contact that signed on (03,0B) or off (03,0C).
struct PresenceChange {
    std::string uin;
    bool online = false;
};

/// A scriptable ICQ user for demos and tests: logs in through both stages, sends lines as
/// instant messages and collects what arrives. Runs on the thread's Qt event loop; the wait
/// functions run that loop (so other objects on the thread, a local server included, keep
/// working) until what they wait for arrives or their time is up.
class ScriptedUser {
  public:
    /// `password` as Windows-1251 bytes.
    ScriptedUser(std::string uin, std::string password);
    ~ScriptedUser();
    ScriptedUser(const ScriptedUser&) = delete;
    ScriptedUser& operator=(const ScriptedUser&) = delete;

    [[nodiscard]] const std::string& uin() const { return m_uin; }

    /// Starts the login at the login server; `loginResult` is set when it ends.
    void startLogin(const std::string& host, std::uint16_t port);
    /// Logs in and waits for the result at most `timeout`; a timed-out login is abandoned.
    [[nodiscard]] LoginResult login(const std::string& host, std::uint16_t port,
                                    std::chrono::milliseconds timeout);
    [[nodiscard]] const std::optional<LoginResult>& loginResult() const { return m_loginResult; }
    [[nodiscard]] bool isSignedOn() const;
    /// Still connected to a server (either stage).
    [[nodiscard]] bool isConnected() const;

    /// Sends `text` (Windows-1251) to `recipient`. Returns the request id, or nothing when not
    /// signed on or the message cannot be built (see `encodeOutgoingMessage`).
    std::optional<std::uint32_t> sendMessage(std::string_view recipient, std::string_view text,
                                             TextEncoding encoding = TextEncoding::Cp1251);
    /// Answers an authorization request of `recipient` (13,1A).
    bool sendAuthorizationReply(std::string_view recipient, bool granted, std::string_view reason);
    /// Sends the keep-alive probe 02,02.
    bool sendKeepAliveProbe();
    /// Sends any SNAC, for exchanges the user has no function for; false when not signed on.
    bool sendSnac(SnacId id, std::uint32_t requestId, std::span<const std::uint8_t> data);
    /// Signs off and closes the connection.
    void signOff();

    /// When set, received messages go to `handler` instead of the queue `waitForMessage` reads.
    void setMessageHandler(std::function<void(const ReceivedMessage&)> handler);
    /// Called once when the connection is lost after the sign-on.
    void setDisconnectHandler(std::function<void()> handler);

    // Each wait takes the oldest item of its kind, or fails when `timeout` passes first.
    [[nodiscard]] std::optional<ReceivedMessage> waitForMessage(std::chrono::milliseconds timeout);
    [[nodiscard]] std::optional<MessageError> waitForMessageError(std::chrono::milliseconds timeout);
    [[nodiscard]] std::optional<ReceivedRateChange> waitForRateChange(std::chrono::milliseconds timeout);
    [[nodiscard]] std::optional<PresenceChange> waitForPresence(std::chrono::milliseconds timeout);
    /// SNACs after the sign-on that none of the waits above takes.
    [[nodiscard]] std::optional<ReceivedSnac> waitForOtherSnac(std::chrono::milliseconds timeout);
    [[nodiscard]] bool waitForKeepAliveAnswer(std::chrono::milliseconds timeout);
    /// True once the connection is closed.
    [[nodiscard]] bool waitForDisconnect(std::chrono::milliseconds timeout);
    /// Runs the event loop until `done` holds or `timeout` passes; true when `done` holds.
    [[nodiscard]] bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    /// Empty keep-alive frames (channel 5) received so far.
    [[nodiscard]] std::size_t keepAliveFrames() const { return m_keepAliveFrames; }
    /// The disconnect reason of a channel-4 frame after the sign-on (1: signed on elsewhere).
    [[nodiscard]] std::optional<std::uint16_t> disconnectReason() const { return m_disconnectReason; }

  private:
    enum class Stage {
        Idle,
        LoginHello, ///< connecting to the login server, or waiting for its hello
        LoginReply, ///< the login frame is sent
        BosHello,   ///< connecting to the BOS server, or waiting for its hello
        Families,   ///< the cookie is sent; waiting for 01,03
        RateInfo,   ///< waiting for 01,07
        ServerList, ///< waiting for 13,06
        SignedOn,
        Ended, ///< the login failed or the signed-on connection is gone
    };

    void connectTo(const std::string& host, std::uint16_t port, Stage stage);
    void onFrame(const FlapLink* link, const ReceivedFrame& frame);
    void onSignOnFrame(const ReceivedFrame& frame);
    void onLoginReply(const ReceivedFrame& frame);
    void onSnac(const SnacHeader& header, std::span<const std::uint8_t> data);
    void onSignOnSnac(const SnacHeader& header, std::span<const std::uint8_t> data);
    void onClosed(const FlapLink* link);
    void sendPayload(std::span<const std::uint8_t> payload);
    void finishLogin(LoginStatus status, std::string detail, std::uint16_t errorCode = 0);
    /// Drops the current link; it is destroyed once its own handler has returned.
    void retireLink();
    void wake();
    template <typename T> std::optional<T> takeFirst(std::deque<T>& queue, std::chrono::milliseconds timeout);

    std::string m_uin;
    std::string m_password;
    Stage m_stage = Stage::Idle;
    std::unique_ptr<FlapLink> m_link;
    bool m_linkConnected = false;                     ///< the current link's connect succeeded
    std::vector<std::unique_ptr<FlapLink>> m_retired; ///< closed links waiting to be destroyed
    std::vector<std::uint8_t> m_cookie;
    std::optional<LoginResult> m_loginResult;
    std::uint32_t m_nextRequestId = 1;

    std::function<void(const ReceivedMessage&)> m_messageHandler;
    std::function<void()> m_disconnectHandler;
    std::deque<ReceivedMessage> m_messages;
    std::deque<MessageError> m_messageErrors;
    std::deque<ReceivedRateChange> m_rateChanges;
    std::deque<PresenceChange> m_presence;
    std::deque<ReceivedSnac> m_otherSnacs;
    std::size_t m_keepAliveAnswers = 0;
    std::size_t m_keepAliveFrames = 0;
    std::optional<std::uint16_t> m_disconnectReason;

    QEventLoop* m_waitLoop = nullptr; ///< the loop of the wait in progress, woken by every event
    QObject m_context;                ///< ends deferred calls together with the user
};

} // namespace velmora
