// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QProcess>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora::test {

/// A program the test starts and talks to through its standard streams: standard output is
/// collected line by line and read like a stream (`readUntil` consumes up to the line it
/// finds), standard error is kept whole. Waits run the Qt event loop. The destructor kills a
/// program that is still running, so a failed test leaves nothing behind. Programs built with
/// ThreadSanitizer get the suppressions in tsan_suppressions.txt.
class ChildProcess {
  public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// Starts `program` in `workingFolder`; fails when it does not start within `timeout`.
    [[nodiscard]] ::testing::AssertionResult start(const std::string& program,
                                                   const std::vector<std::string>& args,
                                                   const std::filesystem::path& workingFolder,
                                                   std::chrono::milliseconds timeout);

    /// Reads on from the last line taken until a line satisfies `matches`; that line is
    /// taken and returned in `found` when given. The failure names `awaited` and shows the
    /// output so far.
    [[nodiscard]] ::testing::AssertionResult readUntil(const std::function<bool(const std::string&)>& matches,
                                                       const std::string& awaited,
                                                       std::chrono::milliseconds timeout,
                                                       std::string* found = nullptr);

    /// Writes one line (UTF-8) to the program's standard input.
    void writeLine(const std::string& line);

    /// SIGTERM, SIGKILL.
    void terminate();
    void kill();
    /// Waits for the end; fails when the program still runs at the deadline.
    [[nodiscard]] ::testing::AssertionResult waitForExit(std::chrono::milliseconds timeout);
    [[nodiscard]] bool isRunning() const;
    /// Exit code and whether the program ended normally (not by a signal); after `waitForExit`.
    [[nodiscard]] int exitCode() const { return m_process.exitCode(); }
    [[nodiscard]] bool exitedNormally() const { return m_process.exitStatus() == QProcess::NormalExit; }

    /// Every complete standard output line so far, without its line end.
    [[nodiscard]] const std::vector<std::string>& lines() const { return m_lines; }
    [[nodiscard]] const std::string& errorOutput() const { return m_errorOutput; }
    /// The output so far, for failure messages.
    [[nodiscard]] std::string transcript() const;

  private:
    void collectOutput();

    QProcess m_process;
    std::string m_program;
    std::string m_partialLine;
    std::vector<std::string> m_lines;
    std::size_t m_nextLine = 0; ///< where `readUntil` goes on reading
    std::string m_errorOutput;
};

} // namespace velmora::test
