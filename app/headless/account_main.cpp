// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-account [--bot-on] UIN PASSWORD NICK: stores the bot's own account in the working
// folder (section User of AccList.ini, the password in options.dat with savePassword on), for
// the program without windows, which has no account dialog. --bot-on also switches the chat
// bot on.
#include "app/console.h"
#include "app/headless/stdout_console_view.h"
#include "app/history_log.h"
#include "app/own_account.h"
#include "app/qt_platform/qt_clock.h"
#include "app/qt_platform/text_codec.h"
#include "app/settings_file.h"
#include "contacts/contact_list.h"

#include <cstdio>
#include <filesystem>
#include <string_view>

int main(int argc, char** argv) {
    using namespace velmora;
    const bool botOn = argc == 5 && std::string_view(argv[1]) == "--bot-on";
    if (argc != 4 && !botOn) {
        std::fprintf(stderr, "usage: velmora-account [--bot-on] UIN PASSWORD NICK\n");
        return 2;
    }
    char** args = argv + (botOn ? 2 : 1);
    const std::filesystem::path folder = std::filesystem::current_path();
    QtClock clock;
    StdoutConsoleView view(clock);
    HistoryLog noHistory;
    ContactList contacts(folder / kAccListFileName);
    contacts.load();
    Console console(view, noHistory, contacts);

    OwnAccount account(contacts, {});
    static_cast<void>(account.load(folder));
    const std::string uin = utf8ToCp1251(args[0]);
    const std::string password = utf8ToCp1251(args[1]);
    if (password.size() > 31) {
        std::fprintf(stderr, "the password field of options.dat holds at most 31 characters\n");
        return 2;
    }
    if (account.confirm(uin, password, utf8ToCp1251(args[2])) != OwnAccount::Confirmed::Done) {
        std::fprintf(stderr, "AccList.ini could not be written\n");
        return 1;
    }
    LoadedSettings loaded = loadSettings(folder);
    loaded.settings.savePassword = true;
    if (botOn) loaded.settings.botEnabled = true;
    const bool saved = saveSettings(folder, loaded.settings, password,
                                    loaded.passwordAttemptLimit.value_or(ContactList::kDefaultPasswordAttemptLimit),
                                    loaded.geometry.value_or(WindowGeometry{}), console);
    return saved ? 0 : 1;
}
