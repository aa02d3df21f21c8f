// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-account [--bot-on] [--connect-on-start] UIN PASSWORD NICK: stores the bot's own
// account in the working folder (section User of AccList.ini, the password in options.dat with
// savePassword on), for the program without windows, which has no account dialog, and for
// prepared folders such as the demo's. --bot-on also switches the chat bot on;
// --connect-on-start makes the desktop program connect three seconds after it starts.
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
    bool botOn = false;
    bool connectOnStart = false;
    int first = 1;
    for (; first < argc && std::string_view(argv[first]).starts_with("--"); ++first) {
        const std::string_view option = argv[first];
        if (option == "--bot-on") {
            botOn = true;
        } else if (option == "--connect-on-start") {
            connectOnStart = true;
        } else {
            first = argc; // unknown: the usage below
        }
    }
    if (argc - first != 3) {
        std::fprintf(stderr, "usage: velmora-account [--bot-on] [--connect-on-start] UIN PASSWORD NICK\n");
        return 2;
    }
    char** args = argv + first;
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
    if (connectOnStart) loaded.settings.connectOnStart = true;
    const bool saved = saveSettings(folder, loaded.settings, password,
                                    loaded.passwordAttemptLimit.value_or(ContactList::kDefaultPasswordAttemptLimit),
                                    loaded.geometry.value_or(WindowGeometry{}), console);
    return saved ? 0 : 1;
}
