// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/wire/snac.h"
#include "tools/oscar_server/classic_rate_table.h"
#include "tools/oscar_server/misbehaviour.h"
#include "tools/oscar_server/rate_enforcer.h"
#include "tools/oscar_server/rate_notice.h"
#include "tools/oscar_server/server_log.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

class QTcpSocket;

namespace velmora {

class AccountBook;
class Clock;
class CookieJar;
class FlapLink;
class OnlineDirectory;
struct ReceivedFrame;
struct ServerAccount;

/// What every BOS session shares; owned by the server, which outlives its sessions.
struct BosContext {
    AccountBook& accounts;
    CookieJar& cookies;
    OnlineDirectory& online;
    Clock& clock;
    const ServerLog& log;
    /// How long a connection may stay without presenting a cookie.
    std::chrono::milliseconds cookieTimeout{60'000};
};

/// How the server ends a connection on demand.
enum class ConnectionDrop { Close, Reset };

/// One client connection on the BOS port: takes the cookie, walks the client through the
/// sign-on (01,03, 01,18, 01,07, 13,06), then serves messages, presence, the stored list and
/// keep-alive probes, with every packet counted against its rate class. Deletes itself (later)
/// when the connection closes.
class BosSession : public QObject {
  public:
    BosSession(std::unique_ptr<QTcpSocket> socket, BosContext& context, const MisbehaviourPlan& faults,
               QObject* parent);
    ~BosSession() override;

    /// Empty until a valid cookie was presented.
    [[nodiscard]] const std::string& uin() const { return m_uin; }
    /// True once the client reported ready (01,02); presence is exchanged from then on.
    [[nodiscard]] bool isReady() const { return m_ready; }
    [[nodiscard]] std::uint32_t signOnTime() const { return m_signOnTime; }

    /// Sends a SNAC payload (header included) on channel 2.
    void sendSnac(std::span<const std::uint8_t> payload);
    /// Closes the session because the same UIN signed on again elsewhere (TLV 9, reason 1).
    void signOffElsewhere();
    /// Ends the connection without a word: an orderly close, or a reset as after a crash.
    void drop(ConnectionDrop how);
    /// Sends a rate-change notification for `classId` with its current level; false when the
    /// class is unknown or the session is not signed on.
    bool sendRateNotice(std::uint16_t code, RateNoticeForm form, std::uint16_t classId);

  private:
    void onFrame(ReceivedFrame& frame);
    void onCookieFrame(const ReceivedFrame& frame);
    void onSnac(const ReceivedFrame& frame);
    void dispatch(const SnacHeader& header, std::span<const std::uint8_t> data);
    void onClientReady();
    void onMessage(const SnacHeader& header, std::span<const std::uint8_t> data);
    void onListEdit(const SnacHeader& header, std::span<const std::uint8_t> data);
    void onAuthorizationReply(std::span<const std::uint8_t> data);
    void onClosed();
    void log(const std::string& line) const;

    BosContext& m_context;
    MisbehaviourPlan m_faults;
    std::unique_ptr<FlapLink> m_link;
    QTimer m_cookieTimer;
    RateTable m_rateTable;
    std::optional<RateEnforcer> m_rates; ///< from the accepted cookie on
    ServerAccount* m_account = nullptr;
    std::string m_uin;
    std::uint32_t m_signOnTime = 0;
    bool m_ready = false;
};

} // namespace velmora
