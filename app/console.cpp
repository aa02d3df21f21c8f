// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/console.h"

#include "app/history_log.h"
#include "contacts/contact_list.h"

namespace velmora {

// Forwards each console call to the view. writeConsole also appends to the history log when asked,
// and writeHistory appends without showing anything. The member panel is rebuilt on each refresh
// from a contacts snapshot, keeping list order and listing only contacts whose inChat flag is set.
Console::Console(ConsoleView& view, HistoryLog& history, const ContactList& contacts)
    : m_view(view), m_history(history), m_contacts(contacts) {}

void Console::writeConsole(const std::string& text, bool toHistory) {
    m_view.appendLine(text);
    // The line reaches the view first and the history only when toHistory is true.
    if (toHistory) m_history.append(text);
}

void Console::writeHistory(const std::string& text) { m_history.append(text); }

void Console::refreshMemberPanel() {
    std::vector<std::string> nicks;
    for (const Contact& contact : m_contacts.snapshot())
        if (contact.flags.inChat) nicks.push_back(contact.nick);
    m_view.showMembers(nicks);
}

void Console::setConsoleScheme(bool online) { m_view.setScheme(online); }

void Console::setTrayOnline(bool online) { m_view.setTrayOnline(online); }

void Console::showMessage(const std::string& text, const std::string& caption, MessageIcon icon) {
    m_view.showMessage(text, caption, icon);
}

} // namespace velmora
