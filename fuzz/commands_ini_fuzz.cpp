// SPDX-License-Identifier: GPL-3.0-or-later
// Commands.ini of any content: the table keeps its 30 ids in order, and every name stays
// unique, non-empty and without a space.
#include "chat/commands_file.h"

#include "fuzz_support.h"

#include <set>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const auto path = fuzz::writeInput("Commands.ini", data, size);
    const CommandTable table = buildCommandTable(path);
    fuzz::require(table.entries().size() == 30, "thirty commands");
    std::set<std::string> names;
    std::uint16_t id = 0;
    for (const CommandEntry& entry : table.entries()) {
        fuzz::require(entry.id == ++id, "ids 1 to 30 in order");
        fuzz::require(validateCommandName(entry.name) == CommandResult::Done, "valid name");
        fuzz::require(names.insert(entry.name).second, "unique names");
    }
    return 0;
}
