// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/cp1251.h"

#include <string>
#include <string_view>

namespace velmora::test {

/// Windows-1251 bytes of a UTF-8 literal: how every expected text is written.
inline std::string cp(std::string_view utf8) { return cp1251::fromUtf8(utf8); }

} // namespace velmora::test
