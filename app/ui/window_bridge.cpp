// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/window_bridge.h"

#include "app/qt_platform/text_codec.h"

namespace velmora {

// Order matters: CR LF pairs become LF first, then any CR left alone does; the other order would
// turn each CR LF into two breaks. "a\r\nb\rc" becomes "a\nb\nc".
QString screenText(const std::string& cp1251) {
    QString text = fromCp1251(cp1251);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    return text;
}

WindowBridge::WindowBridge(QObject* parent) : QObject(parent) {}

void WindowBridge::appendLine(const std::string& text) {
    // The text is decoded on the caller's thread before queueing; the closure holds its own
    // QString, so the caller's string need not outlive the call.
    queue([this, line = screenText(text)] { emit lineAppended(line); });
}

// Every nick is decoded before the hand-over, and the finished list is moved into the closure.
void WindowBridge::showMembers(const std::vector<std::string>& nicks) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(nicks.size()));
    for (const std::string& nick : nicks)
        list.push_back(fromCp1251(nick));
    queue([this, list = std::move(list)] { emit membersShown(list); });
}

// Plain bools are captured by value; as with the text calls, the signal fires later on the window
// thread.
void WindowBridge::setScheme(bool online) {
    queue([this, online] { emit schemeChanged(online); });
}

void WindowBridge::setTrayOnline(bool online) {
    queue([this, online] { emit trayOnlineChanged(online); });
}

void WindowBridge::showMessage(const std::string& text, const std::string& caption, MessageIcon icon) {
    queue([this, text = screenText(text), caption = fromCp1251(caption), icon] {
        emit messageRequested(text, caption, icon);
    });
}

void WindowBridge::setButtonCaption(const std::string& caption) {
    queue([this, caption = fromCp1251(caption)] { emit buttonCaptionChanged(caption); });
}

void WindowBridge::setWindowTitle(const std::string& title) {
    queue([this, title = fromCp1251(title)] { emit windowTitleChanged(title); });
}

void WindowBridge::refuseConnect(const std::string& text, const std::string& caption) {
    queue([this, text = screenText(text), caption = fromCp1251(caption)] {
        emit connectRefused(text, caption);
    });
}

} // namespace velmora
