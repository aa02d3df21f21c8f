// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/oscar_server/bos_session.h"
#include "tools/oscar_server/cookie_jar.h"
#include "tools/oscar_server/login_connection.h"
#include "tools/oscar_server/misbehaviour.h"
#include "tools/oscar_server/online_directory.h"
#include "tools/oscar_server/rate_notice.h"
#include "tools/oscar_server/server_accounts.h"
#include "tools/oscar_server/server_log.h"

#include <QObject>
#include <QTcpServer>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

class Clock;

/// Ports and timings of a server; port 0 takes a free one.
struct ServerOptions {
    std::uint16_t loginPort = 0;
    std::uint16_t bosPort = 0;
    std::chrono::milliseconds loginCloseDelay{10'000};
    /// How long a connection may stay before it sends its login frame or cookie.
    std::chrono::milliseconds idleTimeout{60'000};
};

/// A local OSCAR server on 127.0.0.1 for demos and tests: a login port that checks the roasted
/// password and hands out a cookie, and a BOS port that serves the sign-on, instant messages,
/// presence, stored server-side lists and rate classes. Runs on the thread that creates it.
class OscarServer {
  public:
    /// `clock` gives the ticks of the rate classes and must outlive the server.
    OscarServer(AccountBook accounts, Clock& clock, ServerLog log = {});
    ~OscarServer();
    OscarServer(const OscarServer&) = delete;
    OscarServer& operator=(const OscarServer&) = delete;

    /// Opens both ports. Returns the reason when a port cannot be opened.
    [[nodiscard]] std::optional<std::string> listen(const ServerOptions& options);
    [[nodiscard]] std::uint16_t loginPort() const;
    [[nodiscard]] std::uint16_t bosPort() const;

    /// The fault that connections accepted from now on act out.
    void setMisbehaviour(const MisbehaviourPlan& plan) { m_faults = plan; }
    /// Sends a rate-change notification in the given form to the session of `uin`, with the
    /// class's current level; false when the UIN has no session or the class is unknown.
    bool sendRateNotice(std::string_view uin, std::uint16_t code, RateNoticeForm form,
                        std::uint16_t classId = 3);
    /// Ends the BOS connection of `uin` as `how` says; false when the UIN has no session.
    bool dropConnection(std::string_view uin, ConnectionDrop how);
    /// True when `uin` has a BOS session that presented its cookie.
    [[nodiscard]] bool isOnline(std::string_view uin) const { return m_online.find(uin) != nullptr; }
    [[nodiscard]] AccountBook& accounts() { return m_accounts; }

  private:
    void acceptLogin();
    void acceptBos();
    void log(const std::string& line) const;

    AccountBook m_accounts;
    Clock& m_clock;
    ServerLog m_log;
    CookieJar m_cookies;
    OnlineDirectory m_online;
    MisbehaviourPlan m_faults;
    std::optional<LoginContext> m_loginContext;
    BosContext m_bosContext;
    QTcpServer m_loginServer;
    QTcpServer m_bosServer;
    /// Parent of every connection; declared last so connections go before what they use.
    QObject m_connections;
};

} // namespace velmora
