// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/oscar_server/misbehaviour.h"
#include "tools/oscar_server/server_log.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <string>

class QTcpSocket;

namespace velmora {

class AccountBook;
class CookieJar;
class FlapLink;
struct ReceivedFrame;

/// What every login connection shares; owned by the server, which outlives its connections.
struct LoginContext {
    const AccountBook& accounts;
    CookieJar& cookies;
    const ServerLog& log;
    std::string bosAddress; ///< "127.0.0.1:<bos port>", as TLV 5 carries it
    /// How long the connection stays open after the reply unless the client closes it first:
    /// a client may still be busy with the reply when the server's close would reach it.
    std::chrono::milliseconds closeDelay{10'000};
    /// How long a connection may stay without sending a login frame.
    std::chrono::milliseconds idleTimeout{60'000};
};

/// One client connection on the login port: hello, login frame, a channel-4 reply with the BOS
/// address and a cookie or with an error code, then the close. Deletes itself (later) when
/// the connection closes.
class LoginConnection : public QObject {
  public:
    LoginConnection(std::unique_ptr<QTcpSocket> socket, LoginContext& context, const MisbehaviourPlan& faults,
                    QObject* parent);
    ~LoginConnection() override;

  private:
    void onFrame(const ReceivedFrame& frame);
    void log(const std::string& line) const;

    LoginContext& m_context;
    std::unique_ptr<FlapLink> m_link;
    QTimer m_closeTimer;
    bool m_answered = false;
};

} // namespace velmora
