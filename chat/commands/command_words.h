// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace velmora {

/// The first three words of an incoming line. A word that is not there is empty.
struct CommandWords {
    std::string command; ///< the command word, compared with the command names
    std::string arg;     ///< the first argument
    std::string arg2;    ///< the second argument

    bool operator==(const CommandWords&) const = default;
};

/// Cuts `text` at spaces (a run of spaces is one separator, leading spaces are skipped) and
/// strips trailing CR and LF from each word; words after the third are ignored. A word made
/// of CR and LF alone ends up empty, as if it were not there.
[[nodiscard]] CommandWords cutWords(std::string_view text);

} // namespace velmora
