// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/headless/stdin_line_reader.h"

#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

namespace velmora {

StdinLineReader::StdinLineReader(std::function<void(const std::string&)> onLine, std::function<void()> onEnd)
    : m_onLine(std::move(onLine)), m_onEnd(std::move(onEnd)) {
    // F_GETFD fails when descriptor 0 is not open at all.
    if (::fcntl(STDIN_FILENO, F_GETFD) == -1) {
        // No standard input at all: that is an input that has already ended.
        QTimer::singleShot(0, &m_context, [this] { finish(); });
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { readAvailable(); });
}

StdinLineReader::~StdinLineReader() = default;

void StdinLineReader::readAvailable() {
    char chunk[4096];
    // The notifier said there is something, so this read does not block.
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    // 0 means end of input and a negative value a read error; both end reading.
    if (got <= 0) {
        finish();
        return;
    }
    for (ssize_t i = 0; i < got; ++i) {
        const char c = chunk[i];
        if (c == '\n') {
            // A CR is dropped only right before LF: "ab\r\n" gives "ab", while a lone CR stays in
            // the line.
            if (!m_partial.empty() && m_partial.back() == '\r') m_partial.pop_back();
            m_onLine(m_partial);
            m_partial.clear();
            continue;
        }
        m_partial.push_back(c);
        // At 65536 bytes the piece goes out and the line continues in a new piece; a LF right
        // after it hands over an empty line.
        if (m_partial.size() == kMaxLineBytes) {
            m_onLine(m_partial);
            m_partial.clear();
        }
    }
}

void StdinLineReader::finish() {
    if (m_notifier) m_notifier->setEnabled(false);
    if (!m_partial.empty()) m_onLine(m_partial);
    m_partial.clear();
    if (m_onEnd) m_onEnd();
    // Cleared so that onEnd runs at most once even if finish is reached again.
    m_onEnd = nullptr;
}

} // namespace velmora
