// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program_options.h"

#include <optional>

namespace velmora {
namespace {

/// The value of option `name` in `argument` ("NAME=VALUE") or in the argument after it
/// ("NAME", then VALUE, which `next` then points at); nothing when `argument` is another
/// option. `missing` is set when the value is absent or empty.
std::optional<std::string_view> optionValue(std::string_view name, int argc, const char* const* argv,
                                            int& next, bool& missing) {
    const std::string_view argument = argv[next];
    std::string_view value;
    if (argument == name) {
        if (next + 1 == argc) {
            missing = true;
            return std::string_view();
        }
        value = argv[++next];
    } else if (argument.starts_with(name) && argument.size() > name.size() && argument[name.size()] == '=') {
        value = argument.substr(name.size() + 1);
    } else {
        return std::nullopt;
    }
    missing = value.empty();
    return value;
}

/// Reads the program's own value option at `next`, if it is one: its value goes to
/// `parsed.values`, a missing one to `parsed.error`. False when it is none of them.
bool readValueOption(std::span<const std::string_view> names, int argc, const char* const* argv, int& next,
                     ProgramOptions& parsed) {
    for (std::string_view name : names) {
        bool missing = false;
        const auto value = optionValue(name, argc, argv, next, missing);
        if (!value) continue;
        if (missing)
            parsed.error = std::string(name) + " needs a value";
        else
            parsed.values.insert_or_assign(std::string(name), std::string(*value));
        return true;
    }
    return false;
}

} // namespace

ProgramOptions parseProgramOptions(int argc, const char* const* argv,
                                   std::span<const std::string_view> valueOptions) {
    constexpr std::string_view kDataDir = "--data-dir";
    ProgramOptions parsed;
    int next = 1;
    for (; next < argc; ++next) {
        const std::string_view argument = argv[next];
        if (argument == "--") {
            ++next;
            break;
        }
        if (!argument.starts_with('-') || argument == "-") break;
        bool missing = false;
        if (argument == "--help") {
            parsed.help = true;
        } else if (argument == "--version") {
            parsed.version = true;
        } else if (const auto folder = optionValue(kDataDir, argc, argv, next, missing)) {
            if (missing) {
                parsed.error = "--data-dir needs a folder";
                return parsed;
            }
            parsed.dataDir = std::filesystem::path(*folder);
        } else if (readValueOption(valueOptions, argc, argv, next, parsed)) {
            if (!parsed.error.empty()) return parsed;
        } else {
            parsed.options.emplace_back(argument);
        }
    }
    for (; next < argc; ++next)
        parsed.operands.emplace_back(argv[next]);
    return parsed;
}

std::string versionLine(std::string_view program) { return std::string(program) + " " + VELMORA_VERSION; }

} // namespace velmora
