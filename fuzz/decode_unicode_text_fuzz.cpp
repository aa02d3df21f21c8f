// SPDX-License-Identifier: GPL-3.0-or-later
// decodeUnicodeText over arbitrary bytes: one output byte per unit, so never longer than
// the input, and a text without the three lead bytes comes back unchanged.
#include "oscar/wire/unicode_text.h"

#include "fuzz_support.h"

#include <algorithm>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string decoded = velmora::decodeUnicodeText(text);
    velmora::fuzz::require(decoded.size() <= text.size(), "decoded text is never longer");
    const bool hasLead = std::any_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b == 0x00 || b == 0xD0 || b == 0xD1;
    });
    if (!hasLead) velmora::fuzz::require(decoded == text, "text without lead bytes is unchanged");
    return 0;
}
