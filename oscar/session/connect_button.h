// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mutex>
#include <string>

namespace velmora {

class SessionWindowPort;

/// What the connect button offers, kept by the session: "ICQ" connects, "STOP" stops. The
/// connect action asks it, never the window; the window is told every change and only shows it.
/// Safe from any thread: a change and its notice are one step, so the window sees the changes
/// in the order they were made.
class ConnectButton {
  public:
    static constexpr const char* kConnectCaption = "ICQ";
    static constexpr const char* kStopCaption = "STOP";

    explicit ConnectButton(SessionWindowPort& window) : m_window(window) {}

    void offerConnect() { show(false); }
    void offerStop() { show(true); }
    [[nodiscard]] bool offersStop() const {
        std::lock_guard lock(m_mutex);
        return m_offersStop;
    }

  private:
    void show(bool stop);

    SessionWindowPort& m_window;
    mutable std::mutex m_mutex;
    bool m_offersStop = false;
};

} // namespace velmora
