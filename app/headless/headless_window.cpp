// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/headless/headless_window.h"

#include "app/headless/stdout_console_view.h"

#include <cstdio>

namespace velmora {

// The callback is kept for refuseConnect, which calls it only when one was given.
HeadlessWindow::HeadlessWindow(std::function<void()> onRefused) : m_onRefused(std::move(onRefused)) {}

// The caption has nothing to show it; the session keeps what it offers itself.
void HeadlessWindow::setButtonCaption(const std::string&) {}

void HeadlessWindow::setWindowTitle(const std::string& title) {
    // The title goes to standard error as a single UTF-8 line, because line breaks become spaces,
    // so standard output carries only the console lines.
    std::fprintf(stderr, "%s\n", consoleLineToUtf8(title).c_str());
}

void HeadlessWindow::refuseConnect(const std::string& text, const std::string& caption) {
    std::fprintf(stderr, "%s: %s\n%s\n", consoleLineToUtf8(caption).c_str(), consoleLineToUtf8(text).c_str(),
                 accountHint().c_str());
    // The callback runs only after the message and the hint are printed; without one, the refusal
    // is only reported.
    if (m_onRefused) m_onRefused();
}

std::string accountHint() {
    // The text is returned and printed as it stands, with no code-page conversion, unlike the
    // console texts printed beside it.
    return "UIN и ник бота берутся из секции [User] файла AccList.ini (ключи UIN и Name), "
           "пароль - из options.dat в рабочей папке; `velmora-account UIN ПАРОЛЬ НИК` записывает их.";
}

} // namespace velmora
