// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/session/connect_button.h"

#include "oscar/session_ports.h"

namespace velmora {

// offersStop waits on this same mutex, so it never reports a flag the window wasn't told.
void ConnectButton::show(bool stop) {
    std::lock_guard lock(m_mutex);
    m_offersStop = stop;
    m_window.setButtonCaption(stop ? kStopCaption : kConnectCaption);
}

} // namespace velmora
