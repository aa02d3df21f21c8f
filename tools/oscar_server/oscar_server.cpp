// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/oscar_server/oscar_server.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace velmora {
namespace {

/// Takes a pending socket away from its server, so that the connection owns it.
std::unique_ptr<QTcpSocket> takePending(QTcpServer& server) {
    QTcpSocket* socket = server.nextPendingConnection();
    // Clearing the parent takes the socket out of the QTcpServer's object tree so that only the
    // unique_ptr owns it. A null socket means nothing is pending and ends the accept loops.
    if (socket != nullptr) socket->setParent(nullptr);
    return std::unique_ptr<QTcpSocket>(socket);
}

} // namespace

OscarServer::OscarServer(AccountBook accounts, Clock& clock, ServerLog log)
    : m_accounts(std::move(accounts)), m_clock(clock),
      m_log(std::move(log)), m_bosContext{m_accounts, m_cookies, m_online, m_clock, m_log} {
    // Using m_connections as the context object cuts these connections when it is destroyed, so
    // the lambdas never run on a dying server.
    QObject::connect(&m_loginServer, &QTcpServer::newConnection, &m_connections, [this] { acceptLogin(); });
    QObject::connect(&m_bosServer, &QTcpServer::newConnection, &m_connections, [this] { acceptBos(); });
}

OscarServer::~OscarServer() {
    // Stops accepting before the members that the accept handlers use are destroyed.
    m_loginServer.close();
    m_bosServer.close();
}

std::optional<std::string> OscarServer::listen(const ServerOptions& options) {
    // The BOS port is opened first because the login context needs its actual port for the address
    // it hands out. A failed login port closes BOS again, so a failed listen leaves neither port
    // open.
    if (!m_bosServer.listen(QHostAddress::LocalHost, options.bosPort))
        return "BOS port: " + m_bosServer.errorString().toStdString();
    if (!m_loginServer.listen(QHostAddress::LocalHost, options.loginPort)) {
        m_bosServer.close();
        return "login port: " + m_loginServer.errorString().toStdString();
    }
    m_bosContext.cookieTimeout = options.idleTimeout;
    // The login context exists only after a successful listen; acceptLogin dereferences it.
    m_loginContext.emplace(LoginContext{m_accounts, m_cookies, m_log,
                                        "127.0.0.1:" + std::to_string(bosPort()), options.loginCloseDelay,
                                        options.idleTimeout});
    log("listening: login port " + std::to_string(loginPort()) + ", BOS port " + std::to_string(bosPort()) +
        ", " + std::to_string(m_accounts.size()) + " accounts");
    return std::nullopt;
}

std::uint16_t OscarServer::loginPort() const { return m_loginServer.serverPort(); }

std::uint16_t OscarServer::bosPort() const { return m_bosServer.serverPort(); }

bool OscarServer::sendRateNotice(std::string_view uin, std::uint16_t code, RateNoticeForm form,
                                 std::uint16_t classId) {
    BosSession* session = m_online.find(uin);
    // The short-circuit means a UIN without a session never reaches the session's own checks.
    return session != nullptr && session->sendRateNotice(code, form, classId);
}

bool OscarServer::dropConnection(std::string_view uin, ConnectionDrop how) {
    BosSession* session = m_online.find(uin);
    if (session == nullptr) return false;
    session->drop(how);
    return true;
}

void OscarServer::acceptLogin() {
    while (auto socket = takePending(m_loginServer)) {
        // Each connection is owned through its Qt parent m_connections and is deleted with it at
        // the latest. The loop drains every socket that is pending.
        new LoginConnection(std::move(socket), *m_loginContext, m_faults, &m_connections);
    }
}

void OscarServer::acceptBos() {
    while (auto socket = takePending(m_bosServer)) {
        new BosSession(std::move(socket), m_bosContext, m_faults, &m_connections);
    }
}

void OscarServer::log(const std::string& line) const {
    // An empty log function makes the server silent.
    if (m_log) m_log(line);
}

} // namespace velmora
