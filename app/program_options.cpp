// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program_options.h"

namespace velmora {

ProgramOptions parseProgramOptions(int argc, const char* const* argv) {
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
        if (argument == "--help") {
            parsed.help = true;
        } else if (argument == "--version") {
            parsed.version = true;
        } else if (argument == kDataDir || argument.starts_with("--data-dir=")) {
            std::string_view value;
            if (argument == kDataDir) {
                if (++next == argc) {
                    parsed.error = "--data-dir needs a folder";
                    return parsed;
                }
                value = argv[next];
            } else {
                value = argument.substr(kDataDir.size() + 1);
            }
            if (value.empty()) {
                parsed.error = "--data-dir needs a folder";
                return parsed;
            }
            parsed.dataDir = std::filesystem::path(value);
        } else {
            parsed.options.emplace_back(argument);
        }
    }
    for (; next < argc; ++next) parsed.operands.emplace_back(argv[next]);
    return parsed;
}

std::string versionLine(std::string_view program) {
    return std::string(program) + " " + VELMORA_VERSION;
}

} // namespace velmora
