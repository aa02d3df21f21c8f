// SPDX-License-Identifier: GPL-3.0-or-later
#include "chat/commands/command_words.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace velmora {
namespace {

// Only the end is trimmed: "ok\r\n" gives "ok", "\r\n" gives an empty word, and a CR inside a word
// stays.
std::string withoutLineEnds(std::string_view word) {
    while (!word.empty() && (word.back() == '\r' || word.back() == '\n'))
        word.remove_suffix(1);
    return std::string(word);
}

} // namespace

CommandWords cutWords(std::string_view text) {
    CommandWords words;
    const std::array<std::string*, 3> slots{&words.command, &words.arg, &words.arg2};
    std::size_t pos = 0;
    for (std::string* slot : slots) {
        pos = text.find_first_not_of(' ', pos);
        if (pos == std::string_view::npos) break;
        // find gives npos after the last space; min turns that into the end of the text, so "/add
        // 123" yields "/add" and "123".
        const std::size_t end = std::min(text.find(' ', pos), text.size());
        *slot = withoutLineEnds(text.substr(pos, end - pos));
        pos = end;
    }
    return words;
}

} // namespace velmora
