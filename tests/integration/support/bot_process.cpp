// SPDX-License-Identifier: GPL-3.0-or-later
#include "integration/support/bot_process.h"

#include "app/settings_file.h"
#include "common/atomic_file.h"
#include "contacts/contact_list.h"
#include "support/fake_console.h"

#include <cctype>

namespace velmora::test {
namespace {

using namespace std::chrono_literals;
// Bounds each start of velmora-account and velmora-bot, and the wait for velmora-account to end.
constexpr auto kToolWait = 10s;
/// "HH:MM:SS " before every console line.
constexpr std::size_t kStampSize = 9;

// Checks only the shape of the first nine characters: digits at 0, 1, 3, 4, 6 and 7, colons at 2
// and 5, a space at 8. Digit values are not range-checked, so "99:99:99 x" also passes, while
// "1:23:45 x" fails at index 1.
bool isStamp(const std::string& line) {
    // The length guard keeps the loop and the final index inside the string.
    if (line.size() < kStampSize) return false;
    for (std::size_t i = 0; i < kStampSize - 1; ++i) {
        const bool colon = i == 2 || i == 5;
        if (colon ? line[i] != ':' : !std::isdigit(static_cast<unsigned char>(line[i]))) return false;
    }
    return line[kStampSize - 1] == ' ';
}

} // namespace

::testing::AssertionResult prepareBotFolder(const std::filesystem::path& folder, const BotAccount& account,
                                            std::uint16_t loginPort,
                                            const std::function<void(Settings&)>& adjust) {
    // Server.ini is written before velmora-account runs in the folder, with CRLF line ends.
    if (!writeFileAtomically(folder / "Server.ini",
                             "[Server]\r\nHost=127.0.0.1\r\nPort=" + std::to_string(loginPort) + "\r\n"))
        return ::testing::AssertionFailure() << "Server.ini could not be written";

    // The tool runs with `folder` as its working folder, which is where it stores the account.
    ChildProcess tool;
    if (auto started =
            tool.start(VELMORA_ACCOUNT_BINARY, {"--bot-on", account.uin, account.password, account.nick},
                       folder, kToolWait);
        !started)
        return started;
    // The exit code is read only after the end, because it means nothing while the tool runs.
    if (auto ended = tool.waitForExit(kToolWait); !ended) return ended;
    // An end by a signal counts as failure even when the reported code is 0.
    if (!tool.exitedNormally() || tool.exitCode() != 0)
        return ::testing::AssertionFailure() << "velmora-account exited with " << tool.exitCode() << "\n"
                                             << tool.transcript();
    // Without `adjust`, the settings stay exactly as velmora-account stored them.
    if (!adjust) return ::testing::AssertionSuccess();

    // The stored attempt limit and geometry are carried over, with defaults when absent, so the
    // save changes only what `adjust` touches.
    LoadedSettings loaded = loadSettings(folder);
    adjust(loaded.settings);
    FakeConsole console;
    // The account password is passed again because saveSettings writes the whole file anew.
    if (!saveSettings(folder, loaded.settings, account.password,
                      loaded.passwordAttemptLimit.value_or(ContactList::kDefaultPasswordAttemptLimit),
                      loaded.geometry.value_or(WindowGeometry{}), console))
        return ::testing::AssertionFailure() << "options.dat could not be adjusted";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult startBot(ChildProcess& bot, const std::filesystem::path& folder) {
    // Takes no arguments; it relies on the folder that prepareBotFolder set up.
    return bot.start(VELMORA_BOT_BINARY, {}, folder, kToolWait);
}

// For example, "12:00:01 Started" gives "Started", and "Started" alone gives nothing.
std::optional<std::string> consoleText(const std::string& stdoutLine) {
    if (!isStamp(stdoutLine)) return std::nullopt;
    return stdoutLine.substr(kStampSize);
}

::testing::AssertionResult readConsoleLine(ChildProcess& bot, const std::string& textUtf8,
                                           std::chrono::milliseconds timeout) {
    // An unstamped line yields nullopt, which never equals a string, so such lines are skipped. A
    // matching line that an earlier read already consumed is not found again.
    return bot.readUntil([&textUtf8](const std::string& line) { return consoleText(line) == textUtf8; },
                         "the console line \"" + textUtf8 + "\"", timeout);
}

::testing::AssertionResult noSanitizerReport(const ChildProcess& program) {
    // "WARNING: ThreadSanitizer", "ERROR: AddressSanitizer", "runtime error:" of UBSan.
    for (const char* mark : {"Sanitizer", "runtime error:"})
        if (program.errorOutput().find(mark) != std::string::npos)
            return ::testing::AssertionFailure() << "a sanitizer report on standard error:\n"
                                                 << program.errorOutput();
    // Only standard error collected so far is searched; call this after waitForExit to see all of
    // it.
    return ::testing::AssertionSuccess();
}

} // namespace velmora::test
