// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/session_state.h"

#include "oscar/session_ports.h"

namespace velmora {

std::optional<SessionStage> nextStage(SessionStage from, SessionEvent event) {
    using Stage = SessionStage;
    switch (event) {
    case SessionEvent::Start:
        return Stage::ConnectingToLogin;
    case SessionEvent::Stop:
        return Stage::Offline;
    case SessionEvent::Connected:
        // After a stop, or on behalf of a connection the session gave up, the caller closes
        // the socket again.
        if (from == Stage::ConnectingToLogin) return Stage::AwaitingLoginReply;
        if (from == Stage::ConnectingToBos) return Stage::SigningOn;
        return std::nullopt;
    case SessionEvent::CookieAccepted:
        // A reply still queued from a connection that was stopped or replaced leads nowhere.
        if (from == Stage::AwaitingLoginReply) return Stage::ConnectingToBos;
        return std::nullopt;
    case SessionEvent::SignedOn:
        // Only the first server list of a running login completes the sign-on: not one still
        // queued when the session was stopped or interrupted.
        if (from == Stage::AwaitingLoginReply || from == Stage::ConnectingToBos || from == Stage::SigningOn)
            return Stage::Online;
        return std::nullopt;
    case SessionEvent::Interrupt:
        if (from == Stage::Offline) return std::nullopt;
        return Stage::Interrupted;
    }
    return std::nullopt;
}

std::string_view connectButtonCaption(SessionStage stage) {
    switch (stage) {
    case SessionStage::Offline:
    case SessionStage::Interrupted:
        return kConnectCaption;
    case SessionStage::ConnectingToLogin:
    case SessionStage::AwaitingLoginReply:
    case SessionStage::ConnectingToBos:
    case SessionStage::SigningOn:
    case SessionStage::Online:
        return kStopCaption;
    }
    return kConnectCaption;
}

bool SessionState::apply(SessionEvent event) {
    std::lock_guard lock(m_changeMutex);
    const SessionStage from = m_stage.load();
    const std::optional<SessionStage> to = nextStage(from, event);
    if (!to) return false;
    m_stage = *to;
    const std::string_view caption = connectButtonCaption(*to);
    if (caption != connectButtonCaption(from)) m_window.setButtonCaption(std::string(caption));
    return true;
}

bool SessionState::bosStage() const {
    switch (stage()) {
    case SessionStage::ConnectingToBos:
    case SessionStage::SigningOn:
    case SessionStage::Online:
        return true;
    default:
        return false;
    }
}

bool SessionState::signOnInProgress() const {
    const SessionStage now = stage();
    return now != SessionStage::Offline && now != SessionStage::Online;
}

bool SessionState::offersStop() const { return connectButtonCaption(stage()) == kStopCaption; }

} // namespace velmora
