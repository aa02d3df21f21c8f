// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/desktop_rig/bot_folder.h"

#include "app/settings_file.h"
#include "common/atomic_file.h"
#include "common/console_port.h"
#include "contacts/contact_list.h"

namespace velmora {
namespace {

/// A fresh folder gives the settings file nothing to complain about; were it to, the write's
/// result says so.
class SilentConsole : public ConsolePort {
  public:
    // Each console output is discarded here, so a problem saveSettings meets can only come back
    // through its bool result, which writeBotFolder returns.
    void writeConsole(const std::string&, bool) override {}
    void writeHistory(const std::string&) override {}
    void refreshMemberPanel() override {}
    void setConsoleScheme(bool) override {}
    void setTrayOnline(bool) override {}
    void showMessage(const std::string&, const std::string&, MessageIcon) override {}
};

} // namespace

// The copy leaves the caller's BotFolder untouched while savePassword is forced on, so
// bot.password is stored with the settings whatever the caller set.
bool writeBotFolder(const std::filesystem::path& folder, const BotFolder& bot) {
    Settings settings = bot.settings;
    settings.savePassword = true;
    WindowGeometry geometry;
    geometry.left = bot.windowLeft;
    geometry.top = bot.windowTop;
    SilentConsole console;
    // The && chain stops at the first failure: if the settings fail, neither ini file is written,
    // and a later failure leaves the earlier files in place. Both ini files use CRLF line ends; a
    // loginPort of 5190 gives the line "Port=5190".
    return saveSettings(folder, settings, bot.password, ContactList::kDefaultPasswordAttemptLimit, geometry,
                        console) &&
           writeFileAtomically(folder / "AccList.ini",
                               "[User]\r\nUIN=" + bot.uin + "\r\nName=" + bot.nick + "\r\n") &&
           writeFileAtomically(folder / "Server.ini", "[Server]\r\nHost=127.0.0.1\r\nPort=" +
                                                          std::to_string(bot.loginPort) + "\r\n");
}

} // namespace velmora
