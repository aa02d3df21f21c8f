// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace velmora {

/// The session's flags, shared by the main thread, the frame reader and the dispatcher.
/// Each flag is written by one step of the login or supervision and read anywhere.
struct SessionFlags {
    std::atomic<bool> bosStage{false};         ///< the socket talks to the BOS server, not the login server
    std::atomic<bool> signOnInProgress{false}; ///< from the connect event to the first server list reply
    std::atomic<bool> sessionActive{false};    ///< the operator started a session and has not stopped it
    std::atomic<bool> stoppedByUser{false};    ///< a connect event after the stop closes the socket again
    /// Incoming lines may be interpreted and relayed; false only while a line that carries
    /// the relay cookie is processed, and until the first server families SNAC.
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
