// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// Exit statuses of the programs, so that a service manager can tell a stop from a fault.
namespace exit_status {
inline constexpr int kDone = 0;        ///< orderly stop, or the work is done
inline constexpr int kFailure = 1;     ///< files could not be written
inline constexpr int kAccountData = 2; ///< account data missing or refused
inline constexpr int kNoDisplay = 2;   ///< velmora: no window system to show the window on
inline constexpr int kDataFolder = 3;  ///< the data folder is missing, not a folder or not writable
inline constexpr int kUsage = 64;      ///< the command line is wrong
} // namespace exit_status

/// The options every program takes: --data-dir DIR (or --data-dir=DIR), --help, --version.
/// Options end at "--" (dropped) or at the first operand; the options a program handles
/// itself are kept in `options` (those that take a value in `values`), everything from the
/// first operand on in `operands`.
struct ProgramOptions {
    std::filesystem::path dataDir; ///< empty: the current directory
    bool help = false;
    bool version = false;
    std::vector<std::string> options;
    /// The program's own options that take a value ("--NAME VALUE" or "--NAME=VALUE"), by
    /// name; given twice, the later value counts.
    std::map<std::string, std::string, std::less<>> values;
    std::vector<std::string> operands;
    std::string error; ///< not empty: the command line is wrong
};

/// `valueOptions` are the names of the program's own options that take a value; an empty
/// or missing value is an error.
[[nodiscard]] ProgramOptions parseProgramOptions(int argc, const char* const* argv,
                                                 std::span<const std::string_view> valueOptions = {});

/// "NAME VERSION", the line --version prints.
[[nodiscard]] std::string versionLine(std::string_view program);

} // namespace velmora
