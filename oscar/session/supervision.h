// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/connection.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace velmora {

class ConsolePort;
class PacketBuilder;
class SettingsStore;
class Timer;
class SessionState;

/// The session steps that supervision drives.
class SessionControl {
  public:
    virtual ~SessionControl() = default;
    virtual void startSession() = 0;
    virtual void stopSession() = 0;
    /// Forgets the server-side contact list; a socket error does so.
    virtual void discardRoster() = 0;
};

/// The five timers of the session, each with one duty.
struct SessionTimers {
    Timer& dispatcher; ///< Timer1: dispatcher runs, while connected
    Timer& sender;     ///< Timer2: sender runs, while connected
    Timer& startup;    ///< Timer3: the one connect shortly after start-up
    Timer& keepAlive;  ///< Timer4: the keep-alive probe, once signed on
    Timer& timeout;    ///< Timer5: probe time-out, login time-out or reconnect delay
};

/// Keeps the session alive and brings it back: the start-up connect, the keep-alive probe
/// (02,02) with its time-out, a login that never completes, and socket errors with their
/// delayed reconnect. Every reconnect is stopSession followed by startSession.
///
/// Timer5 serves three waits; it remembers which one it times, so that an answer from the
/// server ends only a probe's wait: frames still queued from a lost connection cannot cancel
/// the reconnect that the error armed, nor a server that answers probes during a login that
/// never completes cancel the login time-out.
///
/// Ticks and socket errors arrive on the main thread; `onServerAnswer` comes from the
/// dispatcher thread and `onSignedOn`, `onLoginStarted` and `cancel` from whichever thread runs
/// the login or the stop.
class Supervision {
  public:
    /// Installs the tick handlers of Timer3, Timer4 and Timer5.
    Supervision(SessionTimers timers, Connection& connection, PacketBuilder& builder,
                const SettingsStore& settings, ConsolePort& console, SessionState& state,
                SessionControl& control);
    ~Supervision();
    Supervision(const Supervision&) = delete;
    Supervision& operator=(const Supervision&) = delete;

    /// Start-up: Timer3 fires once after 3000 ms and connects when `connectOnStart` is on.
    void scheduleStartupConnect();

    /// A connect action was accepted: while `reconnectOnLoss` is on, a login that has not
    /// completed within `pingTimeoutSec`, and never within less than 60 s, is retried as an
    /// unanswered probe would be.
    void onLoginStarted();
    /// The first server contact list arrived: the login wait ends and the keep-alive probe
    /// runs every `pingPeriodSec`.
    void onSignedOn();
    /// The login server refused the account: retrying the same data cannot succeed, so the
    /// login wait ends; the next attempt is the operator's.
    void onLoginRefused();
    /// The server closed or reset the connection of an active session: with `reconnectOnLoss`
    /// on, the session starts again `reconnectPeriodSec` later, as after a socket error.
    void onConnectionLost();
    /// 02,03, 01,07 or 04,07 arrived: the server is alive, so a probe's wait ends. A login
    /// wait or a reconnect delay goes on.
    void onServerAnswer();
    /// The session starts or stops: Timer4 and Timer5 stop, whatever Timer5 timed.
    void cancel();
    /// The operator connected: the start-up connect is no longer wanted.
    void cancelStartupConnect();

    /// The socket's error event (main thread).
    void onSocketError(SocketErrorKind kind, int code);

    void onStartupTick();
    void onKeepAliveTick();
    void onTimeoutTick();

  private:
    /// What Timer5 is timing.
    enum class Wait {
        None,
        ProbeAnswer, ///< the answer to a keep-alive probe
        Login,       ///< the end of a login
        Reconnect,   ///< the delay after a socket error
    };

    void armTimeout(Wait wait, std::uint32_t seconds);
    void writeSystemLine(const std::string& text);

    SessionTimers m_timers;
    Connection& m_connection;
    PacketBuilder& m_builder;
    const SettingsStore& m_settings;
    ConsolePort& m_console;
    SessionState& m_state;
    SessionControl& m_control;

    /// Guards m_wait together with Timer5's state; held only for the timer calls, which
    /// never block.
    std::mutex m_timeoutMutex;
    Wait m_wait = Wait::None;
};

/// The console text of a socket error kind (Windows-1251).
[[nodiscard]] std::string socketErrorKindText(SocketErrorKind kind);
/// The console text of a Windows Sockets error code; empty for codes the console does not
/// explain.
[[nodiscard]] std::string_view socketErrorCodeText(int code);

} // namespace velmora
