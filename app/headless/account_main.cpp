// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-account [--data-dir DIR] [--bot-on] [--connect-on-start] [--admin-password PW]
// [--moderator-password PW] [UIN PASSWORD NICK]: stores the bot's own account in the data
// folder (section User of AccList.ini, the password in options.dat with savePassword on), for
// the program without windows, which has no account dialog, and for prepared folders such as
// the demo's. --bot-on also switches the chat bot on; --connect-on-start makes the desktop
// program connect three seconds after it starts; the password options set the chat's
// administrator and moderator passwords, with or without the account.
#include "app/console.h"
#include "app/data_dir.h"
#include "app/headless/stdout_console_view.h"
#include "app/history_log.h"
#include "app/leftover_temporaries.h"
#include "app/own_account.h"
#include "app/program_options.h"
#include "app/qt_platform/qt_clock.h"
#include "app/qt_platform/text_codec.h"
#include "app/settings_file.h"
#include "contacts/contact_list.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: velmora-account [--data-dir DIR] [--bot-on] [--connect-on-start] UIN PASSWORD NICK\n"
    "       velmora-account [--data-dir DIR] [--admin-password PW] [--moderator-password PW]\n"
    "                       [--bot-on] [--connect-on-start] [UIN PASSWORD NICK]\n";
constexpr const char* kHelp =
    "Stores the bot's own account in DIR (default: the current directory): UIN and NICK in\n"
    "AccList.ini, PASSWORD (at most 31 characters) in options.dat. The account may be left\n"
    "out when a chat password is set.\n"
    "\n"
    "  --data-dir DIR             the bot's data folder\n"
    "  --admin-password PW        the chat's administrator password (/login PW)\n"
    "  --moderator-password PW    the chat's moderator password\n"
    "                             (one word, at most 31 characters each)\n"
    "  --bot-on                   also switch the chat bot on\n"
    "  --connect-on-start         the desktop program connects three seconds after it starts\n"
    "  --help                     this text\n"
    "  --version                  the version\n"
    "\n"
    "exit status: 0 stored, 1 the files could not be written, 2 wrong arguments or a refused\n"
    "password, 3 the data folder is missing, not a folder or not writable\n";

constexpr std::string_view kAdminPasswordOption = "--admin-password";
constexpr std::string_view kModeratorPasswordOption = "--moderator-password";
constexpr std::array<std::string_view, 2> kValueOptions{kAdminPasswordOption, kModeratorPasswordOption};

/// The chat password given with `option`, in Windows-1251; nothing when it was not given.
std::optional<std::string> chatPassword(const velmora::ProgramOptions& options, std::string_view option) {
    const auto found = options.values.find(option);
    if (found == options.values.end()) return std::nullopt;
    return velmora::utf8ToCp1251(found->second);
}

/// Why a chat password cannot be used; empty when it can. The chat takes the first word
/// after /login, so a password with a space or a line break could never be typed there.
std::string chatPasswordProblem(const std::string& password) {
    if (password.size() > velmora::kCredentialMaxLength) return "holds at most 31 characters";
    if (password.find_first_of(" \r\n") != std::string::npos) return "must be one word, without spaces";
    return {};
}

} // namespace

int main(int argc, char** argv) {
    using namespace velmora;
    const ProgramOptions options = parseProgramOptions(argc, argv, kValueOptions);
    bool botOn = false;
    bool connectOnStart = false;
    bool unknownOption = false;
    for (const std::string& option : options.options) {
        if (option == "--bot-on") {
            botOn = true;
        } else if (option == "--connect-on-start") {
            connectOnStart = true;
        } else {
            unknownOption = true;
        }
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return exit_status::kDone;
    }
    if (options.version) {
        std::printf("%s\n", versionLine("velmora-account").c_str());
        return exit_status::kDone;
    }
    const std::optional<std::string> adminPassword = chatPassword(options, kAdminPasswordOption);
    const std::optional<std::string> moderatorPassword = chatPassword(options, kModeratorPasswordOption);
    const bool storesAccount = options.operands.size() == 3;
    const bool setsChatPassword = adminPassword || moderatorPassword;
    if (!options.error.empty() || unknownOption ||
        !(storesAccount || (options.operands.empty() && setsChatPassword))) {
        if (!options.error.empty()) std::fprintf(stderr, "velmora-account: %s\n", options.error.c_str());
        std::fputs(kUsage, stderr);
        return exit_status::kAccountData;
    }
    for (const auto& [option, password] : {std::pair{kAdminPasswordOption, adminPassword},
                                           std::pair{kModeratorPasswordOption, moderatorPassword}}) {
        const std::string problem = password ? chatPasswordProblem(*password) : std::string();
        if (problem.empty()) continue;
        std::fprintf(stderr, "velmora-account: the password of %.*s %s\n", static_cast<int>(option.size()),
                     option.data(), problem.c_str());
        return exit_status::kAccountData;
    }
    const DataDirCheck dataDir = checkDataDir(options.dataDir);
    if (!dataDir.usable()) {
        std::fprintf(stderr, "velmora-account: data folder %s %s\n", dataDir.folder.string().c_str(),
                     dataDir.problem.c_str());
        return exit_status::kDataFolder;
    }
    const std::vector<std::string>& args = options.operands;
    const std::filesystem::path& folder = dataDir.folder;
    removeLeftoverTemporaries(folder);
    QtClock clock;
    StdoutConsoleView view(clock);
    HistoryLog noHistory;
    ContactList contacts(folder / kAccListFileName);
    contacts.load();
    Console console(view, noHistory, contacts);

    // Without UIN PASSWORD NICK the account stays as it is, the stored ICQ password too.
    std::optional<std::string> icqPassword;
    if (storesAccount) {
        OwnAccount account(contacts, {});
        static_cast<void>(account.load(folder));
        const std::string uin = utf8ToCp1251(args[0]);
        const std::string password = utf8ToCp1251(args[1]);
        if (password.size() > kCredentialMaxLength) {
            std::fprintf(stderr, "the password field of options.dat holds at most 31 characters\n");
            return exit_status::kAccountData;
        }
        if (account.confirm(uin, password, utf8ToCp1251(args[2])) != OwnAccount::Confirmed::Done) {
            std::fprintf(stderr, "AccList.ini could not be written\n");
            return exit_status::kFailure;
        }
        icqPassword = password;
    }
    LoadedSettings loaded = loadSettings(folder);
    if (icqPassword) loaded.settings.savePassword = true;
    if (botOn) loaded.settings.botEnabled = true;
    if (connectOnStart) loaded.settings.connectOnStart = true;
    if (adminPassword) loaded.settings.adminPassword = *adminPassword;
    if (moderatorPassword) loaded.settings.moderatorPassword = *moderatorPassword;
    const bool saved = saveSettings(
        folder, loaded.settings, icqPassword ? *icqPassword : readStoredIcqPassword(folder).password,
        loaded.passwordAttemptLimit.value_or(ContactList::kDefaultPasswordAttemptLimit),
        loaded.geometry.value_or(WindowGeometry{}), console);
    return saved ? exit_status::kDone : exit_status::kFailure;
}
