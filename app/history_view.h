// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace velmora {

inline constexpr std::string_view kProgramHistoryFileName = "history.txt";

/// A file of this size or more is shown only from its last kChatHistoryTailBytes on.
inline constexpr std::size_t kChatHistoryWholeBelow = 10240;
inline constexpr std::size_t kChatHistoryTailBytes = 10239;

/// What the chat history view shows of ChatHist.txt: a file under 10240 bytes whole; of a
/// larger one the last 10239 bytes, from just after their first LF so that the view starts at
/// a line (whole when they hold no LF). Nothing when the file cannot be read.
[[nodiscard]] std::optional<std::string> chatHistoryViewText(const std::filesystem::path& path);

} // namespace velmora
