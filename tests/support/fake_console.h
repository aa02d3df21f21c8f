// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/console_port.h"

#include <mutex>
#include <string>
#include <vector>

namespace velmora::test {

/// Records every console call; safe to call from several threads.
class FakeConsole : public ConsolePort {
  public:
    // One writeConsole call, holding its text and the toHistory flag as passed.
    struct Line {
        std::string text;
        bool toHistory;
    };
    // One showMessage call, with its text, caption and icon.
    struct Message {
        std::string text;
        std::string caption;
        MessageIcon icon;
    };

    // Lines are kept whatever the toHistory flag says. Text that goes only to history is kept
    // apart, in m_historyOnly.
    void writeConsole(const std::string& text, bool toHistory) override {
        std::lock_guard lock(m_mutex);
        m_lines.push_back({text, toHistory});
    }
    void writeHistory(const std::string& text) override {
        std::lock_guard lock(m_mutex);
        m_historyOnly.push_back(text);
    }
    // The count and the calls list grow together. This is the only method here that appends to
    // m_calls.
    void refreshMemberPanel() override {
        std::lock_guard lock(m_mutex);
        ++m_panelRefreshes;
        m_calls.emplace_back("refreshMemberPanel");
    }
    // The scheme and tray calls keep only the latest value and are not added to the calls list.
    void setConsoleScheme(bool online) override {
        std::lock_guard lock(m_mutex);
        m_online = online;
    }
    void setTrayOnline(bool online) override {
        std::lock_guard lock(m_mutex);
        m_trayOnline = online;
    }
    void showMessage(const std::string& text, const std::string& caption, MessageIcon icon) override {
        std::lock_guard lock(m_mutex);
        m_messages.push_back({text, caption, icon});
    }

    std::vector<Line> lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // Drops the toHistory flags, for tests that check only what was shown.
    std::vector<std::string> texts() const {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> out;
        for (const auto& l : m_lines)
            out.push_back(l.text);
        return out;
    }
    /// Lines that went to the history file without being shown.
    std::vector<std::string> historyOnly() const {
        std::lock_guard lock(m_mutex);
        return m_historyOnly;
    }
    std::vector<Message> messages() const {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    int panelRefreshes() const {
        std::lock_guard lock(m_mutex);
        return m_panelRefreshes;
    }
    /// Names of ordering-sensitive calls, for tests that check call order with other ports.
    std::vector<std::string> calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    bool online() const { return m_online; }
    bool trayOnline() const { return m_trayOnline; }
    // Empties every recording and the refresh count, but leaves the online and tray states as they
    // were.
    void clear() {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
        m_historyOnly.clear();
        m_messages.clear();
        m_calls.clear();
        m_panelRefreshes = 0;
    }

  private:
    // Mutable so that the const getters can lock it.
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
    std::vector<std::string> m_historyOnly;
    std::vector<Message> m_messages;
    std::vector<std::string> m_calls;
    int m_panelRefreshes = 0;
    bool m_online = false;
    bool m_trayOnline = false;
};

} // namespace velmora::test
