// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class SessionWindowPort;

/// Where the session stands. Every stage change goes through `SessionState::apply`, and the
/// flags the other parts ask about are read off the stage.
enum class SessionStage : std::uint8_t {
    Offline,            ///< no session: never started, or stopped
    ConnectingToLogin,  ///< the connect action was accepted; the login server's connect is pending
    AwaitingLoginReply, ///< connected to the login server: hello, login frame, login reply
    ConnectingToBos,    ///< the login reply carried a cookie; the BOS server's connect is pending
    SigningOn,          ///< connected to the BOS server, until its first server contact list
    Online,             ///< signed on
    /// Still active, but the connect button offers to connect again: the login server refused
    /// the account, or a socket error hit the session. Supervision or the operator go on.
    Interrupted,
};

/// What moves the session from one stage to another.
enum class SessionEvent : std::uint8_t {
    Start,          ///< the connect action passed its account checks
    Stop,           ///< the stop action
    Connected,      ///< the socket's connect event
    CookieAccepted, ///< the login reply carried a cookie and a BOS address
    SignedOn,       ///< the first server contact list of a login
    Interrupt,      ///< the connect button is set back to connecting while a session may be active
};

/// The stage `event` leads to from `from`; nothing when the event does not apply there.
[[nodiscard]] std::optional<SessionStage> nextStage(SessionStage from, SessionEvent event);

/// The connect button's caption for `stage`: it offers to stop while a login runs or the
/// session is online, and to connect otherwise.
[[nodiscard]] std::string_view connectButtonCaption(SessionStage stage);

/// The session's stage, shared by the operator's thread, the socket's thread and the
/// dispatcher's worker thread. Reads never wait. A change and the caption it shows are one
/// step, so the window sees the captions in the order of the changes.
class SessionState {
  public:
    explicit SessionState(SessionWindowPort& window, SessionStage initial = SessionStage::Offline)
        : m_window(window), m_stage(initial) {}

    /// Moves to the stage `event` leads to; false, changing nothing, when it does not apply.
    bool apply(SessionEvent event);

    [[nodiscard]] SessionStage stage() const { return m_stage.load(); }
    /// The operator started a session that has not been stopped.
    [[nodiscard]] bool sessionActive() const { return stage() != SessionStage::Offline; }
    /// The socket talks to the BOS server, not the login server.
    [[nodiscard]] bool bosStage() const;
    /// The session is active and has not signed on since the connect action: no instant
    /// message goes out, and a server families SNAC asks for the sign-on data.
    [[nodiscard]] bool signOnInProgress() const;
    /// The connect button offers to stop: what the connect action and "Коннект" ask.
    [[nodiscard]] bool offersStop() const;

  private:
    SessionWindowPort& m_window;
    std::mutex m_changeMutex; ///< makes a change and its caption one step
    std::atomic<SessionStage> m_stage;
};

/// Whether incoming lines may be interpreted and relayed: false only while a line that carries
/// the relay cookie is processed, and until the first server families SNAC. Dispatcher thread.
struct RelayState {
    std::atomic<bool> relayEnabled{false};
};

/// The login data of the session: own UIN and password as the connect action copied them,
/// and what the login server answered. Guarded, since the main thread writes what the
/// dispatcher thread reads.
class SessionCredentials {
  public:
    void setOwn(std::string uin, std::string password) {
        std::lock_guard lock(m_mutex);
        m_ownUin = std::move(uin);
        m_ownPassword = std::move(password);
    }
    [[nodiscard]] std::string ownUin() const {
        std::lock_guard lock(m_mutex);
        return m_ownUin;
    }
    [[nodiscard]] std::string ownPassword() const {
        std::lock_guard lock(m_mutex);
        return m_ownPassword;
    }
    void setAuthCookie(std::vector<std::uint8_t> cookie) {
        std::lock_guard lock(m_mutex);
        m_authCookie = std::move(cookie);
    }
    [[nodiscard]] std::vector<std::uint8_t> authCookie() const {
        std::lock_guard lock(m_mutex);
        return m_authCookie;
    }

  private:
    mutable std::mutex m_mutex;
    std::string m_ownUin;      ///< at most 31 characters
    std::string m_ownPassword; ///< at most 31 characters
    std::vector<std::uint8_t> m_authCookie;
};

} // namespace velmora
