// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace velmora {

/// Turns a received text that may carry Cyrillic as UTF-8 (lead bytes 0xD0, 0xD1) or as
/// UCS-2 big-endian units (lead byte 0x00) into Windows-1251. A text with neither lead byte
/// comes back unchanged. 0xD0 or 0xD1 counts as a lead only before a UTF-8 continuation byte
/// (0x80..0xBF); otherwise it is the Windows-1251 letter "Р" or "С" and is kept, as is a lead
/// byte in the last position, so nothing is read past the text.
[[nodiscard]] std::string decodeUnicodeText(std::string_view text);

} // namespace velmora
