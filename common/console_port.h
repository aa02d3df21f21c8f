// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace velmora {

enum class MessageIcon { Information, Warning, Error };

/// The window side as the logic sees it. All texts are Windows-1251 bytes. Calls may come
/// from any thread; an implementation hands them to the window thread in call order.
class ConsolePort {
  public:
    virtual ~ConsolePort() = default;
    /// Appends one line to the message log; `toHistory` also appends it to the history file.
    virtual void writeConsole(const std::string& text, bool toHistory) = 0;
    /// Appends one line to the history file only (incoming commands that are not shown).
    virtual void writeHistory(const std::string& text) = 0;
    /// Lists the nicks of the chat members again.
    virtual void refreshMemberPanel() = 0;
    /// Online or offline colours of the console.
    virtual void setConsoleScheme(bool online) = 0;
    /// Online or offline image of the tray icon.
    virtual void setTrayOnline(bool online) = 0;
    /// A message box. Returns at once: the window shows it later on its own thread, and nothing
    /// that calls this waits for the operator.
    virtual void showMessage(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
};

} // namespace velmora
