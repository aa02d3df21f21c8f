// SPDX-License-Identifier: GPL-3.0-or-later
#include "integration/support/oscar_server_process.h"

#include <chrono>

namespace velmora::test {
namespace {

using namespace std::chrono_literals;
// Also bounds the wait after kill.
constexpr auto kStartWait = 10s;

/// The port of a "login-port N" or "bos-port N" line, 0 when it is none.
std::uint16_t portOf(const std::string& line, const std::string& prefix) {
    // rfind with position 0 tests only whether the line starts with the prefix.
    if (line.rfind(prefix, 0) != 0) return 0;
    try {
        // stoul throws when no number follows the prefix, and it ignores trailing text, so
        // "login-port 12 x" gives 12.
        const unsigned long port = std::stoul(line.substr(prefix.size()));
        // Values above 65535 map to 0, the same as no port, and so does a port of 0 itself.
        return port <= 0xFFFF ? static_cast<std::uint16_t>(port) : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

OscarServerProcess::OscarServerProcess(std::vector<std::string> accounts, std::filesystem::path workingFolder)
    : m_accounts(std::move(accounts)), m_workingFolder(std::move(workingFolder)) {}

::testing::AssertionResult OscarServerProcess::start() {
    std::vector<std::string> args;
    for (const std::string& account : m_accounts) {
        // Each account is passed as its own --account pair.
        args.push_back("--account");
        args.push_back(account);
    }
    // When the login port is already known, for example after an earlier start read it, the same
    // ports are requested again so clients can reach the server where they expect it.
    if (m_loginPort != 0) {
        args.insert(args.end(),
                    {"--login-port", std::to_string(m_loginPort), "--bos-port", std::to_string(m_bosPort)});
    }
    // Each start makes a new ChildProcess. Replacing the old one destroys it, which kills it if it
    // still runs.
    m_process = std::make_unique<ChildProcess>();
    if (auto started = m_process->start(VELMORA_OSCAR_SERVER_BINARY, args, m_workingFolder, kStartWait);
        !started)
        return started;
    std::string line;
    // The login-port line is read first. Since readUntil consumes up to its match, the bos-port
    // line must come after it in the output.
    if (auto read = m_process->readUntil([](const std::string& l) { return portOf(l, "login-port ") != 0; },
                                         "\"login-port N\"", kStartWait, &line);
        !read)
        return read;
    m_loginPort = portOf(line, "login-port ");
    if (auto read = m_process->readUntil([](const std::string& l) { return portOf(l, "bos-port ") != 0; },
                                         "\"bos-port N\"", kStartWait, &line);
        !read)
        return read;
    m_bosPort = portOf(line, "bos-port ");
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult OscarServerProcess::kill() {
    // start must have been called first, because m_process is null until then.
    m_process->kill();
    return m_process->waitForExit(kStartWait);
}

} // namespace velmora::test
