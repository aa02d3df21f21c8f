// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/history_log.h"

#include "common/open_file.h"

namespace velmora {

HistoryLog::~HistoryLog() { close(); }

bool HistoryLog::open(const std::filesystem::path& path) {
    std::lock_guard lock(m_mutex);
    if (m_file) std::fclose(m_file);
    // Binary mode: the entries carry their own CR LF on every system.
    m_file = openFile(path, "ab");
    return m_file != nullptr;
}

void HistoryLog::close() {
    std::lock_guard lock(m_mutex);
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

bool HistoryLog::isOpen() const {
    std::lock_guard lock(m_mutex);
    return m_file != nullptr;
}

void HistoryLog::append(std::string_view text) {
    std::lock_guard lock(m_mutex);
    if (!m_file) return;
    std::fwrite(text.data(), 1, text.size(), m_file);
    std::fwrite("\r\n", 1, 2, m_file);
    // Into the system's hands now: a killed process keeps every entry written before.
    std::fflush(m_file);
}

} // namespace velmora
