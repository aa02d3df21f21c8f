// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace velmora::cp1251 {

/// Windows-1251 text from a UTF-8 source literal. Covers ASCII, the Russian alphabet
/// (А..я, Ё, ё) and "№", which is every character the program's own texts use; anything
/// else becomes '?'. Screen and terminal text goes through the Qt codec instead.
[[nodiscard]] std::string fromUtf8(std::string_view utf8);

/// Lower case of one Windows-1251 byte as the Russian Windows locale folds it.
[[nodiscard]] char toLower(char c);
/// Upper case of one Windows-1251 byte as the Russian Windows locale folds it.
[[nodiscard]] char toUpper(char c);

[[nodiscard]] std::string toLower(std::string_view text);
[[nodiscard]] std::string toUpper(std::string_view text);

} // namespace velmora::cp1251
