// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/console_port.h"

#include <string>
#include <vector>

namespace velmora {

class ContactList;
class HistoryLog;

/// Where the console's lines and the member panel are shown: the main window, or standard
/// output for the program without windows. Calls come from any thread.
class ConsoleView {
  public:
    virtual ~ConsoleView() = default;
    virtual void appendLine(const std::string& text) = 0;
    virtual void showMembers(const std::vector<std::string>& nicks) = 0;
    virtual void setScheme(bool online) = 0;
    virtual void setTrayOnline(bool online) = 0;
    virtual void showMessage(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
};

/// The console as every other part reaches it: lines go to the view and, when asked, to
/// the history file; the member panel lists the nicks of the chat members in list order.
class Console : public ConsolePort {
  public:
    Console(ConsoleView& view, HistoryLog& history, const ContactList& contacts);

    void writeConsole(const std::string& text, bool toHistory) override;
    void writeHistory(const std::string& text) override;
    void refreshMemberPanel() override;
    void setConsoleScheme(bool online) override;
    void setTrayOnline(bool online) override;
    void showMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;

  private:
    ConsoleView& m_view;
    HistoryLog& m_history;
    const ContactList& m_contacts;
};

} // namespace velmora
