// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

namespace velmora {

class Clock;
class ConsolePort;
class ContactList;
class OwnAccountPort;
class SessionActions;
class SettingsStore;

/// The objects the operator's dialogs act on. They are owned by the application; each is
/// safe to call on its own from the thread that runs the dialogs' actions.
struct DialogServices {
    ContactList& contacts;
    ConsolePort& console;
    SettingsStore& settings;
    SessionActions& session;
    OwnAccountPort& ownAccount;
    const Clock& clock;
    /// Re-paces the outgoing queue for the new number of chat members.
    std::function<void()> recomputePacing;

    /// After the chat's members changed: the member panel lists them again, then the sending
    /// pace follows their number, in that order.
    void membershipChanged() const;
    /// A system line on the console, kept in the history file when saveSystemHistory is on.
    void writeSystemLine(const std::string& text) const;
};

} // namespace velmora
