// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

namespace velmora {

/// The data folder a program is to work in, or why it cannot.
struct DataDirCheck {
    std::filesystem::path folder; ///< absolute, when usable
    std::string problem;          ///< empty when usable, else a short reason ("does not exist", ...)

    [[nodiscard]] bool usable() const { return problem.empty(); }
};

/// Checks that `requested` (empty: the current directory) is an existing folder the program may
/// read and write, without creating or changing anything in it.
[[nodiscard]] DataDirCheck checkDataDir(const std::filesystem::path& requested);

} // namespace velmora
