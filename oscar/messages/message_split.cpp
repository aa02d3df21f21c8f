// SPDX-License-Identifier: GPL-3.0-or-later
#include "oscar/messages/message_split.h"

#include <algorithm>

namespace velmora {

std::vector<std::string_view> splitMessageText(std::string_view text, std::size_t limit) {
    limit = std::max<std::size_t>(limit, 1); // a zero limit would never get through the text
    std::vector<std::string_view> pieces;
    while (text.size() > limit) {
        std::size_t cut = text.rfind('\n', limit - 1);
        if (cut != std::string_view::npos) {
            ++cut; // the line end stays with the line it ends
        } else {
            cut = limit;
            // A CR whose LF would start the next message would show as a stray line break.
            if (cut > 1 && text[cut - 1] == '\r' && text[cut] == '\n') --cut;
        }
        pieces.push_back(text.substr(0, cut));
        text.remove_prefix(cut);
    }
    pieces.push_back(text);
    return pieces;
}

} // namespace velmora
