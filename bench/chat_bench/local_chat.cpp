// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/chat_bench/local_chat.h"

#include "app/settings_file.h"
#include "bench/chat_bench/event_wait.h"
#include "common/atomic_file.h"
#include "common/console_port.h"
#include "contacts/contact_list.h"

#include <QStringList>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace velmora {
namespace {

// The bot's password and nick go both into the server's account list in startServer and to
// velmora-account in prepareBotFolder, so the two always agree.
constexpr const char* kBotPassword = "botpass";
constexpr const char* kBotNick = "Bot";
// One bound in milliseconds for a process to start, to finish, or to stop after terminate and
// again after kill; startServer also allows this long for the login port to appear.
constexpr int kProcessWaitMs = 10'000;
// Each appearance of this text in bot.log marks one sign-on: start waits for the first, and
// botSignOns counts every one.
constexpr std::string_view kSignedOnLine = "Добро пожаловать в ICQ чат!!!"; // the console is UTF-8

/// Where saving the settings reports a failure: the bench's standard error.
class StderrConsole : public ConsolePort {
  public:
    // Console text and message boxes both end up on standard error; the other console calls have
    // nothing to show here and do nothing.
    void writeConsole(const std::string& text, bool) override { report(text); }
    void writeHistory(const std::string&) override {}
    void refreshMemberPanel() override {}
    void setConsoleScheme(bool) override {}
    void setTrayOnline(bool) override {}
    void showMessage(const std::string& text, const std::string& caption, MessageIcon) override {
        report(caption + ": " + text);
    }

  private:
    static void report(const std::string& text) { std::fprintf(stderr, "chat_bench: %s\n", text.c_str()); }
};

QString qs(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// Graceful first: terminate, wait up to kProcessWaitMs, and only then kill and wait once more; a
// process that is not running is left alone.
void stopProcess(QProcess& process, const char* name) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (process.waitForFinished(kProcessWaitMs)) return;
    std::fprintf(stderr, "chat_bench: %s did not stop within %d ms; killing it\n", name, kProcessWaitMs);
    process.kill();
    static_cast<void>(process.waitForFinished(kProcessWaitMs));
}

/// The port of the first "login-port N" line of the server's output, or 0.
std::uint16_t loginPortIn(const std::string& output) {
    constexpr std::string_view kPrefix = "login-port ";
    // Only the first occurrence is looked at. Example: "login-port 5190\n" yields the digits
    // "5190" and port 5190; without the newline yet the result is 0 and the caller polls again.
    const std::size_t at = output.find(kPrefix);
    if (at == std::string::npos) return 0;
    const std::size_t end = output.find('\n', at);
    if (end == std::string::npos) return 0; // the line is not complete yet
    const std::string digits = output.substr(at + kPrefix.size(), end - at - kPrefix.size());
    // Text that is not a number parses as 0, and a value above 65535 also gives 0; both read as
    // "not found yet".
    const unsigned long port = std::strtoul(digits.c_str(), nullptr, 10);
    return port <= 0xFFFF ? static_cast<std::uint16_t>(port) : 0;
}

} // namespace

std::vector<LocalAccount> memberAccounts(std::size_t count) {
    std::vector<LocalAccount> accounts;
    // UINs follow kBotUin 300001 directly: a count of 2 gives 300002 with "member1" and 300003
    // with "member2".
    for (std::size_t i = 0; i < count; ++i)
        accounts.push_back({std::to_string(300002 + i), "member" + std::to_string(i + 1)});
    return accounts;
}

LocalChat::LocalChat() = default;

LocalChat::~LocalChat() {
    // The bot first, so that it signs off from a server that is still there.
    stopProcess(m_bot, "velmora-bot");
    stopProcess(m_server, "oscar-server");
}

std::filesystem::path LocalChat::path(const char* name) const {
    // Every file of a run lives in the temporary folder, which QTemporaryDir removes when the
    // LocalChat goes.
    return std::filesystem::path(m_folder.path().toStdString()) / name;
}

std::optional<std::string> LocalChat::start(const std::vector<LocalAccount>& members, ChatSpeed speed,
                                            std::chrono::milliseconds signOnTimeout) {
    if (!m_folder.isValid()) return "no scratch folder: " + m_folder.errorString().toStdString();
    // The server comes first because prepareBotFolder writes the login port it printed into
    // Server.ini.
    if (auto problem = startServer(members)) return problem;
    std::error_code error;
    std::filesystem::create_directory(path("bot"), error);
    if (error) return "cannot create the bot's folder: " + error.message();
    if (auto problem = prepareBotFolder(speed)) return problem;

    m_bot.setWorkingDirectory(qs(path("bot")));
    // Standard error is merged into bot.log, so botLogTail shows both streams; standard input is
    // the null device so the bot never waits on a console.
    m_bot.setProcessChannelMode(QProcess::MergedChannels);
    m_bot.setStandardOutputFile(qs(path("bot.log")));
    m_bot.setStandardInputFile(QProcess::nullDevice());
    m_bot.start(VELMORA_BOT_BINARY, {});
    if (!m_bot.waitForStarted(kProcessWaitMs))
        return "velmora-bot did not start: " + m_bot.errorString().toStdString();
    // The check also ends when the bot has exited, so a crashed bot does not cost the whole
    // timeout; the two tests below then tell which case ended the wait.
    const bool signedOn = runEventsUntil(
        [this] {
            if (!botRunning()) return true;
            // The whole log is read again on every poll, which comes at least every 10 ms.
            const auto log = readWholeFile(path("bot.log"));
            return log && log->find(kSignedOnLine) != std::string::npos;
        },
        signOnTimeout);
    if (!botRunning()) return "velmora-bot ended before it signed on";
    if (!signedOn)
        return "velmora-bot did not sign on within " + std::to_string(signOnTimeout.count()) + " ms";
    return std::nullopt;
}

std::optional<std::string> LocalChat::startServer(const std::vector<LocalAccount>& members) {
    // The bot's account carries uin:password:nick, while the members' accounts carry only
    // uin:password.
    QStringList args{"--account", QString("%1:%2:%3").arg(kBotUin, kBotPassword, kBotNick)};
    for (const LocalAccount& member : members)
        args << "--account" << QString::fromStdString(member.uin + ":" + member.password);
    // Its one line per event goes to a file: a pipe nobody empties would stall it.
    m_server.setStandardOutputFile(qs(path("server.log")));
    m_server.start(VELMORA_OSCAR_SERVER_BINARY, args);
    if (!m_server.waitForStarted(kProcessWaitMs))
        return "oscar-server did not start: " + m_server.errorString().toStdString();
    const bool listening = runEventsUntil(
        [this] {
            const auto log = readWholeFile(path("server.log"));
            // Stored on every poll, so the port is kept as soon as its line is complete; a server
            // that stops ends the wait early with the port still 0.
            m_loginPort = log ? loginPortIn(*log) : 0;
            return m_loginPort != 0 || m_server.state() != QProcess::Running;
        },
        std::chrono::milliseconds(kProcessWaitMs));
    if (!listening || m_loginPort == 0) return std::string("oscar-server did not print its login port");
    return std::nullopt;
}

std::optional<std::string> LocalChat::prepareBotFolder(ChatSpeed speed) const {
    const std::filesystem::path folder = path("bot");
    QProcess account;
    account.setWorkingDirectory(qs(folder));
    account.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // velmora-account writes the bot's account into the bot's folder; a timeout, a crash or a
    // non-zero exit all fail start.
    account.start(VELMORA_ACCOUNT_BINARY, {"--bot-on", kBotUin, kBotPassword, kBotNick});
    if (!account.waitForFinished(kProcessWaitMs) || account.exitStatus() != QProcess::NormalExit ||
        account.exitCode() != 0)
        return std::string("velmora-account could not write the bot's account");

    const std::string serverIni =
        "[Server]\r\nHost=127.0.0.1\r\nPort=" + std::to_string(m_loginPort) + "\r\n";
    if (!writeFileAtomically(folder / "Server.ini", serverIni)) return std::string("cannot write Server.ini");

    LoadedSettings loaded = loadSettings(folder);
    // Exactly one of the three speed flags ends up set; the other loaded settings are saved back
    // unchanged.
    loaded.settings.chatSpeedSlow = speed == ChatSpeed::Slow;
    loaded.settings.chatSpeedMedium = speed == ChatSpeed::Medium;
    loaded.settings.chatSpeedFast = speed == ChatSpeed::Fast;
    StderrConsole console;
    // When the loaded files lack them, the default password attempt limit and a default window
    // geometry are written instead.
    if (!saveSettings(folder, loaded.settings, kBotPassword,
                      loaded.passwordAttemptLimit.value_or(ContactList::kDefaultPasswordAttemptLimit),
                      loaded.geometry.value_or(WindowGeometry{}), console))
        return std::string("cannot write options.dat");
    return std::nullopt;
}

std::string LocalChat::botLogTail() const {
    constexpr std::size_t kTailBytes = 2000;
    const std::string log = readWholeFile(path("bot.log")).value_or("");
    // The cut counts bytes rather than characters.
    return log.size() > kTailBytes ? log.substr(log.size() - kTailBytes) : log;
}

std::size_t LocalChat::botSignOns() {
    std::ifstream log(path("bot.log"), std::ios::binary);
    // A log that cannot be opened reads as empty, and the count stays as it was.
    log.seekg(static_cast<std::streamoff>(m_logReadUpTo));
    std::string fresh((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // Only whole lines count; a line still being written is read again next time.
    const std::size_t end = fresh.rfind('\n');
    if (end == std::string::npos) return m_signOns;
    fresh.resize(end + 1);
    // Each search resumes past the previous match, so every occurrence is counted once.
    for (std::size_t at = fresh.find(kSignedOnLine); at != std::string::npos;
         at = fresh.find(kSignedOnLine, at + kSignedOnLine.size()))
        ++m_signOns;
    // Only the whole lines are marked as consumed. Example: 100 new bytes whose last newline is at
    // offset 79 advance the mark by 80, and the next call starts reading at the partial line.
    m_logReadUpTo += fresh.size();
    return m_signOns;
}

void LocalChat::controlServer(const std::string& line) {
    // The newline ends the control line for the server, and QProcess buffers the bytes for the
    // server's standard input.
    const std::string withEnd = line + "\n";
    m_server.write(withEnd.data(), static_cast<qint64>(withEnd.size()));
}

} // namespace velmora
