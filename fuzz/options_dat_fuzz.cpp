// SPDX-License-Identifier: GPL-3.0-or-later
// options.dat of any content: the repaired periods keep the timeout below a non-zero
// period, the folder name stays Latin letters, the passwords fit their fields.
#include "app/settings_file.h"

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    fuzz::writeInput("options.dat", data, size);
    const LoadedSettings loaded = loadSettings(fuzz::workFolder());
    const Settings& s = loaded.settings;
    fuzz::require(s.pingPeriodSec > 0 && s.reconnectPeriodSec > 0 && s.pingTimeoutSec > 0,
                  "no period is zero");
    fuzz::require(s.pingTimeoutSec < s.pingPeriodSec, "timeout below the ping period");
    fuzz::require(!s.contactFolderName.empty() && s.contactFolderName.size() <= 32, "folder name length");
    for (char c : s.contactFolderName)
        fuzz::require((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'), "folder name is Latin letters");
    fuzz::require(s.adminPassword.size() <= 31 && s.moderatorPassword.size() <= 31, "passwords fit");
    fuzz::require(s.chatSpeedSlow || s.chatSpeedMedium || s.chatSpeedFast, "a chat speed is set");
    const StoredIcqPassword stored = readStoredIcqPassword(fuzz::workFolder());
    fuzz::require(stored.password.size() <= 31, "stored password fits");
    return 0;
}
