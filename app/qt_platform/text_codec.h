// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace velmora {

/// Windows-1251 <-> Unicode at the screen and terminal edge. Characters that Windows-1251
/// lacks become '?'.
[[nodiscard]] QString fromCp1251(std::string_view bytes);
[[nodiscard]] std::string toCp1251(const QString& text);

[[nodiscard]] std::string cp1251ToUtf8(std::string_view bytes);
[[nodiscard]] std::string utf8ToCp1251(std::string_view utf8);

} // namespace velmora
