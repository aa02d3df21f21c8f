// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace velmora {

/// The most text one outgoing message carries. A packet would hold about 9900 bytes, but
/// classic servers refuse message texts somewhat past 7-8 KB, so longer texts are sent as
/// several messages.
inline constexpr std::size_t kMaxMessageTextBytes = 7000;

/// Cuts `text` into pieces of at most `limit` bytes (0 counts as 1) whose concatenation is
/// `text`. A piece ends after the last line end (LF, or the LF of CR LF) that fits, so lines
/// stay whole; a line longer than `limit` is cut at the limit, never between CR and LF. A text
/// that fits, the empty one included, is one piece. The pieces view `text`.
[[nodiscard]] std::vector<std::string_view> splitMessageText(std::string_view text,
                                                             std::size_t limit = kMaxMessageTextBytes);

} // namespace velmora
