// SPDX-License-Identifier: GPL-3.0-or-later
#include "chat/commands_file.h"

#include "chat/default_commands.h"
#include "contacts/ini_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmora {
namespace {

constexpr std::string_view kMetaSection = "Meta";
constexpr std::string_view kCountKey = "count";
constexpr std::string_view kNameSection = "Name";
constexpr std::string_view kParamSection = "Param";
constexpr std::string_view kAboutSection = "About";
constexpr std::string_view kRightsSection = "Rights";
constexpr std::string_view kTrue = "true";
constexpr std::string_view kFalse = "false";

// An entry as the file would leave it; `fromFile` marks texts taken from the file.
struct Overlay {
    CommandEntry entry;
    bool fromFile = false;
};

// Gives every entry whose file name clashes its old name, param and about back. The names
// are settled all at once rather than id by id, so that names the program itself wrote
// (unique, but perhaps swapped or passed on between commands) load back as they were.
// A name that another entry keeps from before wins; otherwise the first entry wins.
void dropClashingNames(std::span<const CommandEntry> before, std::vector<Overlay>& overlays) {
    const auto keepsOldName = [&](std::size_t i) { return overlays[i].entry.name == before[i].name; };
    bool changed = true;
    // A pass that changes anything gives an entry its old name for good, so this ends.
    while (changed) {
        changed = false;
        for (std::size_t i = 0; i < overlays.size(); ++i) {
            if (!overlays[i].fromFile || keepsOldName(i)) continue;
            bool loses = false;
            for (std::size_t j = 0; j < overlays.size() && !loses; ++j) {
                if (j == i || overlays[j].entry.name != overlays[i].entry.name) continue;
                loses = keepsOldName(j) || j < i;
            }
            if (loses) {
                overlays[i].entry.name = before[i].name;
                overlays[i].entry.param = before[i].param;
                overlays[i].entry.about = before[i].about;
                overlays[i].fromFile = false;
                changed = true;
            }
        }
    }
}

} // namespace

void loadCommandsFile(CommandTable& table, const std::filesystem::path& path) {
    IniFile ini;
    if (!ini.loadFile(path)) return;

    const auto before = table.entries();
    std::vector<Overlay> overlays;
    overlays.reserve(before.size());
    std::uint16_t largestId = 0;
    for (const auto& entry : before) {
        overlays.push_back(Overlay{entry, false});
        largestId = std::max(largestId, entry.id);
    }

    // Only ids the table holds can change anything, so a huge count reads no further.
    const long last = std::min<long>(ini.intValue(kMetaSection, kCountKey, 0), largestId);
    for (long k = 1; k <= last; ++k) {
        const auto it = std::ranges::find(before, static_cast<std::uint16_t>(k), &CommandEntry::id);
        if (it == before.end()) continue;
        auto& overlay = overlays[static_cast<std::size_t>(it - before.begin())];
        const std::string key = std::to_string(k);
        // Rights are taken even where the name is refused below.
        if (ini.value(kRightsSection, key) == kTrue) overlay.entry.rights = true;
        std::string name = ini.value(kNameSection, key);
        if (validateCommandName(name) != CommandResult::Done) continue;
        overlay.entry.name = std::move(name);
        overlay.entry.param = ini.value(kParamSection, key);
        overlay.entry.about = ini.value(kAboutSection, key);
        overlay.fromFile = true;
    }
    dropClashingNames(before, overlays);

    CommandTable loaded;
    for (const auto& overlay : overlays) {
        const auto& entry = overlay.entry;
        // Ids come from a valid table and names are valid and unique by now: both succeed.
        static_cast<void>(loaded.addCommand(entry.id, entry.name, entry.param, entry.about));
        static_cast<void>(loaded.setCommandRights(entry.id, entry.rights));
    }
    table = std::move(loaded);
}

bool saveCommandsFile(const CommandTable& table, const std::filesystem::path& path) {
    IniFile ini;
    // Other sections and keys stay as they are; a missing file starts empty.
    ini.loadFile(path);
    // Written first so that a new file starts with "Meta".
    ini.setValue(kMetaSection, kCountKey, "0");
    std::size_t count = 0;
    for (const auto& entry : table.entries()) {
        const std::string key = std::to_string(entry.id);
        ini.setValue(kNameSection, key, entry.name);
        ini.setValue(kParamSection, key, entry.param);
        ini.setValue(kAboutSection, key, entry.about);
        ini.setValue(kRightsSection, key, entry.rights ? kTrue : kFalse);
        ++count;
    }
    ini.setValue(kMetaSection, kCountKey, std::to_string(count));
    return ini.saveFile(path);
}

std::vector<StoredCommandText> readStoredCommandTexts(const std::filesystem::path& path,
                                                      std::uint16_t lastId) {
    std::vector<StoredCommandText> texts;
    IniFile ini;
    if (!ini.loadFile(path)) return texts;
    // A hand-edited count beyond the table reads no further than its last id.
    const long last = std::min<long>(ini.intValue(kMetaSection, kCountKey, 0), lastId);
    for (long k = 1; k <= last; ++k) {
        const std::string key = std::to_string(k);
        texts.push_back(StoredCommandText{static_cast<std::uint16_t>(k), ini.value(kNameSection, key),
                                          ini.value(kAboutSection, key)});
    }
    return texts;
}

CommandTable buildCommandTable(const std::filesystem::path& commandsFile) {
    CommandTable table = defaultCommandTable();
    loadCommandsFile(table, commandsFile);
    return table;
}

} // namespace velmora
