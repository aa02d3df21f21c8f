// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/headless/stdout_console_view.h"

#include "app/qt_platform/text_codec.h"
#include "common/clock.h"

namespace velmora {

StdoutConsoleView::StdoutConsoleView(const Clock& clock, std::FILE* out, std::FILE* diagnostics)
    : m_clock(clock), m_out(out), m_diagnostics(diagnostics) {}

std::string consoleLineToUtf8(const std::string& text) {
    std::string oneLine = text;
    // Every CR and LF becomes a space, so "a\r\nb" gives "a  b" and each call writes exactly one
    // output line.
    for (char& c : oneLine)
        if (c == '\r' || c == '\n') c = ' ';
    return cp1251ToUtf8(oneLine);
}

void StdoutConsoleView::appendLine(const std::string& text) {
    const TimeOfDay now = m_clock.localTime();
    char stamp[16];
    // Fixed "HH:MM:SS " with a trailing space: 9:05:07 becomes "09:05:07 ", well inside the 16
    // bytes.
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d ", now.hour, now.minute, now.second);
    writeLine(m_out, stamp + consoleLineToUtf8(text));
}

void StdoutConsoleView::showMembers(const std::vector<std::string>& nicks) {
    std::string list;
    for (const std::string& nick : nicks)
        list += (list.empty() ? "" : ", ") + nick;
    writeLine(m_diagnostics, "members: " + consoleLineToUtf8(list));
}

void StdoutConsoleView::setScheme(bool) {}

void StdoutConsoleView::setTrayOnline(bool online) {
    writeLine(m_diagnostics, online ? "online" : "offline");
}

void StdoutConsoleView::showMessage(const std::string& text, const std::string& caption, MessageIcon) {
    writeLine(m_diagnostics, consoleLineToUtf8(caption) + ": " + consoleLineToUtf8(text));
}

void StdoutConsoleView::writeLine(std::FILE* stream, const std::string& utf8) {
    // One mutex covers both streams, so lines written from different threads never interleave, and
    // each is flushed whole.
    std::lock_guard lock(m_mutex);
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace velmora
