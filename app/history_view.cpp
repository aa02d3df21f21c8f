// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/history_view.h"

#include <fstream>

namespace velmora {

std::optional<std::string> chatHistoryViewText(const std::filesystem::path& path) {
    // Opened at the end, so tellg gives the file's size.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return std::nullopt;
    const std::streamoff size = file.tellg();
    if (size < 0) return std::nullopt;
    const bool whole = static_cast<std::size_t>(size) < kChatHistoryWholeBelow;
    // A 20000-byte file starts at 9761 and yields 10239 bytes; exactly 10240 bytes starts at 1,
    // dropping one byte.
    const std::streamoff start = whole ? 0 : size - static_cast<std::streamoff>(kChatHistoryTailBytes);
    std::string text(static_cast<std::size_t>(size - start), '\0');
    file.seekg(start);
    // The file stays open for appending elsewhere: take what could be read.
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // gcount trims the buffer when fewer bytes could be read than the size promised.
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (!whole) {
        // The first, likely cut, line is dropped; without any LF the tail is kept whole.
        const std::size_t lineFeed = text.find('\n');
        if (lineFeed != std::string::npos) text.erase(0, lineFeed + 1);
    }
    return text;
}

} // namespace velmora
