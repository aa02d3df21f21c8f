// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace velmora {

inline constexpr std::string_view kChatHistoryFileName = "ChatHist.txt";

/// ChatHist.txt: opened once for appending, each entry followed by CR LF and handed to the
/// system at once, so a process that dies loses nothing it wrote. Safe from any thread.
class HistoryLog {
  public:
    HistoryLog() = default;
    ~HistoryLog();
    HistoryLog(const HistoryLog&) = delete;
    HistoryLog& operator=(const HistoryLog&) = delete;

    /// Opens (creating) the file for appending; false when it cannot be opened, after which
    /// entries are dropped silently.
    bool open(const std::filesystem::path& path);
    void close();
    [[nodiscard]] bool isOpen() const;
    /// Appends `text` and CR LF; a failed write is ignored.
    void append(std::string_view text);

  private:
    mutable std::mutex m_mutex;
    std::FILE* m_file = nullptr;
};

} // namespace velmora
