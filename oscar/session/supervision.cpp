// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/session/supervision.h"

#include "common/console_port.h"
#include "common/cp1251.h"
#include "common/settings.h"
#include "common/system_line.h"
#include "common/timer.h"
#include "oscar/packet_builder.h"
#include "oscar/session_state.h"
#include "oscar/wire/request_ids.h"
#include "oscar/wire/snac_ids.h"

#include <algorithm>

namespace velmora {

namespace {

// Time from scheduleStartupConnect to the single start-up tick.
constexpr std::uint32_t kStartupConnectDelayMs = 3000;
// Settings hold seconds and timers take milliseconds: 30 s becomes 30000 ms.
constexpr std::uint32_t kMsPerSecond = 1000;
/// A login takes the 5 s pause after the login reply and several 1 s dispatcher ticks: a
/// ping time-out shorter than that would end every login before it could complete.
constexpr std::uint32_t kMinLoginWaitSec = 60;

} // namespace

// Russian texts are converted from UTF-8 to Windows-1251 for the console; the Accept text is plain
// ASCII and is returned unconverted.
std::string socketErrorKindText(SocketErrorKind kind) {
    switch (kind) {
    case SocketErrorKind::General:
        return cp1251::fromUtf8("Ошибка сокета: получен ошибочный пакет.");
    case SocketErrorKind::Send:
        return cp1251::fromUtf8("Ошибка при записи в сокет.");
    case SocketErrorKind::Receive:
        return cp1251::fromUtf8("Ошибка при чтении из сокета.");
    case SocketErrorKind::Connect:
        return cp1251::fromUtf8("Ошибка: нет ответа от сервера. Проверьте соединение с интернет.");
    case SocketErrorKind::Disconnect:
        return cp1251::fromUtf8("Ошибка сокета: неверно завершено отключение.");
    case SocketErrorKind::Accept:
        return "A problem occurred when trying to accept a client connection request.";
    }
    // Reached only for a value outside the listed kinds, which gets no text.
    return {};
}

// The views point at string literals, so they stay valid; an empty view tells onSocketError to
// print no second line.
std::string_view socketErrorCodeText(int code) {
    switch (code) {
    case 10024:
        return "No more socket descriptors are available.";
    case 10036:
        return "A blocking Windows Sockets 1.1 call is in progress, or the service provider is still "
               "processing a "
               "callback function.";
    case 10041:
        return "The specified protocol is the wrong type for this socket.";
    case 10043:
        return "The specified protocol is not supported.";
    case 10044:
        return "The specified socket type is not supported in this address family.";
    case 10047:
        return "The specified address family is not supported.";
    case 10050:
        return "The network subsystem or the associated service provider has failed.";
    case 10055:
        return "No buffer space is available. The socket cannot be created.";
    case 10093:
        return "A successful WSAStartup must occur before using this function.";
    default:
        return {};
    }
}

// Timer3 to Timer5 belong to this object from here on; Timer1 and Timer2 are only stopped, by
// onSocketError.
Supervision::Supervision(SessionTimers timers, Connection& connection, PacketBuilder& builder,
                         const SettingsStore& settings, ConsolePort& console, SessionState& state,
                         SessionControl& control)
    : m_timers(timers), m_connection(connection), m_builder(builder), m_settings(settings),
      m_console(console), m_state(state), m_control(control) {
    m_timers.startup.setHandler([this] { onStartupTick(); });
    m_timers.keepAlive.setHandler([this] { onKeepAliveTick(); });
    m_timers.timeout.setHandler([this] { onTimeoutTick(); });
}

// Clearing the handlers means a timer that outlives this object cannot call into it through the
// captured this.
Supervision::~Supervision() {
    m_timers.startup.setHandler({});
    m_timers.keepAlive.setHandler({});
    m_timers.timeout.setHandler({});
}

// The timer is not one-shot by itself: onStartupTick stops it on its first tick.
void Supervision::scheduleStartupConnect() {
    m_timers.startup.setInterval(kStartupConnectDelayMs);
    m_timers.startup.start();
}

void Supervision::onLoginStarted() {
    const auto [reconnect, timeoutSec] = m_settings.read([](const Settings& s) {
        return std::pair{s.reconnectOnLoss, s.pingTimeoutSec};
    });
    // With reconnectOnLoss off no login wait is armed at all. With a ping time-out of 20 s,
    // max(20, 60) arms 60 s, that is 60000 ms.
    if (reconnect) armTimeout(Wait::Login, std::max<std::uint32_t>(timeoutSec, kMinLoginWaitSec));
}

void Supervision::onSignedOn() {
    {
        std::lock_guard lock(m_timeoutMutex);
        // Only a login wait ends here; a probe wait or a reconnect delay already armed keeps
        // running.
        if (m_wait == Wait::Login) {
            m_timers.timeout.stop();
            m_wait = Wait::None;
        }
    }
    const std::uint16_t periodSec = m_settings.read([](const Settings& s) { return s.pingPeriodSec; });
    m_timers.keepAlive.setInterval(periodSec * kMsPerSecond);
    m_timers.keepAlive.start();
}

// A refusal while Timer5 times anything else changes nothing.
void Supervision::onLoginRefused() {
    std::lock_guard lock(m_timeoutMutex);
    if (m_wait != Wait::Login) return;
    m_timers.timeout.stop();
    m_wait = Wait::None;
}

// Timer4 stops first, so no probe is sent over the lost connection while the reconnect delay runs.
void Supervision::onConnectionLost() {
    m_timers.keepAlive.stop();
    const auto [reconnect, periodSec] = m_settings.read([](const Settings& s) {
        return std::pair{s.reconnectOnLoss, s.reconnectPeriodSec};
    });
    if (reconnect) armTimeout(Wait::Reconnect, periodSec);
}

// Called for every answer frame, so the check against ProbeAnswer keeps stale frames from
// cancelling a login or reconnect wait.
void Supervision::onServerAnswer() {
    std::lock_guard lock(m_timeoutMutex);
    if (m_wait != Wait::ProbeAnswer) return;
    m_timers.timeout.stop();
    m_wait = Wait::None;
}

void Supervision::cancel() {
    m_timers.keepAlive.stop();
    // Timer5 and m_wait change together under the mutex, so an onTimeoutTick racing with this call
    // finds the timer stopped and returns.
    std::lock_guard lock(m_timeoutMutex);
    m_timers.timeout.stop();
    m_wait = Wait::None;
}

void Supervision::cancelStartupConnect() { m_timers.startup.stop(); }

void Supervision::onStartupTick() {
    // A tick already queued when cancelStartupConnect stopped the timer finds it disabled and does
    // nothing.
    const bool wasEnabled = m_timers.startup.isEnabled();
    // At most once per program run, whatever the setting.
    m_timers.startup.stop();
    if (!wasEnabled || !m_settings.read([](const Settings& s) { return s.connectOnStart; })) return;
    // Interrupt first moves any active stage to Interrupted; from Offline it changes nothing.
    m_state.apply(SessionEvent::Interrupt);
    m_control.startSession();
}

void Supervision::onKeepAliveTick() {
    const auto [reconnect, timeoutSec] = m_settings.read([](const Settings& s) {
        return std::pair{s.reconnectOnLoss, s.pingTimeoutSec};
    });
    // No probe during a login (any stage but Offline and Online, Interrupted included) and none
    // with reconnectOnLoss off; no time-out is armed then either.
    if (m_state.signOnInProgress() || !reconnect) return;
    if (auto packet = m_builder.beginPacket(FlapChannel::SnacData)) {
        packet.putSnacHeader(kSnac_02_02_KeepAliveProbe, kRequestIdDefault);
        (void)packet.sendPacket(&m_connection);
    }
    // Armed even when the probe could not be built: a builder that stays busy for that long
    // is as good as a dead connection.
    armTimeout(Wait::ProbeAnswer, timeoutSec);
}

void Supervision::onTimeoutTick() {
    {
        std::lock_guard lock(m_timeoutMutex);
        // A tick that was pending when cancel or onServerAnswer stopped Timer5 is dropped here,
        // under the same mutex they use.
        if (!m_timers.timeout.isEnabled()) return;
        m_timers.keepAlive.stop();
        m_timers.timeout.stop();
        m_wait = Wait::None;
    }
    // Every kind of wait ends the same way, by a restart. The lock is released first, so that
    // these calls can take the same non-recursive mutex through cancel without deadlock.
    m_control.stopSession();
    m_control.startSession();
}

// The tray and Timer4 are reset for every error; the console lines, the roster and the reconnect
// only follow for an active session.
void Supervision::onSocketError(SocketErrorKind kind, int code) {
    m_console.setTrayOnline(false);
    m_timers.keepAlive.stop();
    // The socket layer reports nothing of its own: the error ends here either way.
    if (!m_state.sessionActive()) return;
    m_console.setConsoleScheme(false);
    writeSystemLine(cp1251::fromUtf8("Ошибка сокета. Проверьте, есть ли соединение с интернет."));
    writeSystemLine(cp1251::fromUtf8("Отключение..."));
    // The server-side contact list is dropped before the kind and code lines are written.
    m_control.discardRoster();
    writeSystemLine(socketErrorKindText(kind));
    const std::string_view codeText = socketErrorCodeText(code);
    if (!codeText.empty()) writeSystemLine(std::string(codeText));
    const auto [reconnect, periodSec] = m_settings.read([](const Settings& s) {
        return std::pair{s.reconnectOnLoss, s.reconnectPeriodSec};
    });
    // A Reconnect wait is one that onServerAnswer cannot end, so frames still queued from the old
    // connection leave the delay running.
    if (reconnect) {
        armTimeout(Wait::Reconnect, periodSec);
    } else {
        // Without a reconnect the dispatcher and sender timers stop and the socket closes, so
        // nothing runs until the operator connects again.
        m_timers.dispatcher.stop();
        m_timers.sender.stop();
        m_connection.close();
    }
    // Last step: the stage becomes Interrupted, which still counts as sessionActive, and the
    // button offers to connect.
    m_state.apply(SessionEvent::Interrupt);
}

// Rearming replaces whatever wait Timer5 was timing before, and restarts it with the new interval.
void Supervision::armTimeout(Wait wait, std::uint32_t seconds) {
    std::lock_guard lock(m_timeoutMutex);
    m_wait = wait;
    m_timers.timeout.setInterval(seconds * kMsPerSecond);
    m_timers.timeout.start();
}

// Forwards to the shared helper together with the console and settings this object holds.
void Supervision::writeSystemLine(const std::string& text) {
    velmora::writeSystemLine(m_console, m_settings, text);
}

} // namespace velmora
