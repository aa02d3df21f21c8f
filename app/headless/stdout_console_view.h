// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/console.h"

#include <cstdio>
#include <mutex>

namespace velmora {

class Clock;

/// The console of the program without windows: every console line goes to standard output
/// as one UTF-8 line, prefixed with the time, flushed at once (the output is usually a pipe
/// or a journal). Member lists and message boxes go to standard error. Safe from any thread.
class StdoutConsoleView : public ConsoleView {
  public:
    StdoutConsoleView(const Clock& clock, std::FILE* out = stdout, std::FILE* diagnostics = stderr);

    void appendLine(const std::string& text) override;
    void showMembers(const std::vector<std::string>& nicks) override;
    void setScheme(bool online) override;
    void setTrayOnline(bool online) override;
    void showMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;

  private:
    void writeLine(std::FILE* stream, const std::string& utf8);

    const Clock& m_clock;
    std::FILE* m_out;
    std::FILE* m_diagnostics;
    std::mutex m_mutex;
};

/// One UTF-8 line of a Windows-1251 console text: line breaks inside it become spaces.
[[nodiscard]] std::string consoleLineToUtf8(const std::string& text);

} // namespace velmora
