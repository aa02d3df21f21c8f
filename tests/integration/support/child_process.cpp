// SPDX-License-Identifier: GPL-3.0-or-later
#include "integration/support/child_process.h"

#include "integration/support/event_loop_wait.h"

#include <QProcessEnvironment>
#include <QStringList>

namespace velmora::test {
namespace {

// Bounds only the destructor's wait after it kills a program that is still running.
constexpr std::chrono::milliseconds kKillWait{5000};

} // namespace

ChildProcess::~ChildProcess() {
    // A program that has already ended needs no kill.
    if (m_process.state() == QProcess::NotRunning) return;
    // Killing and then waiting keeps the program from outliving the QProcess object. The wait is
    // at most 5000 ms.
    m_process.kill();
    m_process.waitForFinished(static_cast<int>(kKillWait.count()));
}

::testing::AssertionResult ChildProcess::start(const std::string& program,
                                               const std::vector<std::string>& args,
                                               const std::filesystem::path& workingFolder,
                                               std::chrono::milliseconds timeout) {
    // Only the file name is kept, for failure messages and transcripts.
    m_program = std::filesystem::path(program).filename().string();
    QStringList arguments;
    for (const std::string& arg : args)
        arguments << QString::fromStdString(arg);
    m_process.setWorkingDirectory(QString::fromStdString(workingFolder.string()));
    // Only read by programs built with ThreadSanitizer.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The suppressions are appended to any existing TSAN_OPTIONS, separated by a space, so options
    // from the caller's environment are kept. For example, "halt_on_error=1" becomes
    // "halt_on_error=1 suppressions=...".
    const QString tsanOptions = environment.value("TSAN_OPTIONS");
    environment.insert("TSAN_OPTIONS", tsanOptions + (tsanOptions.isEmpty() ? "" : " ") +
                                           "suppressions=" VELMORA_TSAN_SUPPRESSIONS);
    m_process.setProcessEnvironment(environment);
    // The connections are made before start so no early output is missed. With m_process as
    // context, they go away when m_process is destroyed.
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] { collectOutput(); });
    QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                     [this] { m_errorOutput += m_process.readAllStandardError().toStdString(); });
    m_process.start(QString::fromStdString(program), arguments);
    // waitForStarted waits only for the launch, not for any output.
    if (!m_process.waitForStarted(static_cast<int>(timeout.count())))
        return ::testing::AssertionFailure()
               << "awaited the start of " << program << ": " << m_process.errorString().toStdString();
    return ::testing::AssertionSuccess();
}

// Appends the new bytes, splits them at '\n' and keeps the unfinished tail for the next call. For
// example, "a\nb\nc" gives the lines "a" and "b" and leaves "c" pending. A '\r' before the '\n'
// stays in the line.
void ChildProcess::collectOutput() {
    m_partialLine += m_process.readAllStandardOutput().toStdString();
    std::size_t begin = 0;
    for (std::size_t end = m_partialLine.find('\n'); end != std::string::npos;
         end = m_partialLine.find('\n', begin)) {
        m_lines.push_back(m_partialLine.substr(begin, end - begin));
        begin = end + 1;
    }
    // Only the consumed part is erased, so a line split across reads is joined on the next call.
    m_partialLine.erase(0, begin);
}

::testing::AssertionResult ChildProcess::readUntil(const std::function<bool(const std::string&)>& matches,
                                                   const std::string& awaited,
                                                   std::chrono::milliseconds timeout, std::string* found) {
    std::optional<std::size_t> hit;
    const bool seen = runEventLoopUntil(
        [&] {
            // Each poll scans again from m_nextLine, so all unread lines are checked, including
            // ones that arrived while waiting.
            for (std::size_t i = m_nextLine; i < m_lines.size(); ++i) {
                if (!matches(m_lines[i])) continue;
                hit = i;
                return true;
            }
            return false;
        },
        timeout);
    // hit is set only when the predicate matched. On a timeout, `seen` is false and the transcript
    // shows what did arrive.
    if (!seen || !hit)
        return ::testing::AssertionFailure()
               << m_program << ": awaited " << awaited << " within " << timeout.count() << " ms\n"
               << transcript();
    // Every line up to and including the hit counts as read. Earlier non-matching lines are
    // skipped for all later reads.
    m_nextLine = *hit + 1;
    if (found) *found = m_lines[*hit];
    return ::testing::AssertionSuccess();
}

void ChildProcess::writeLine(const std::string& line) {
    const std::string withEnd = line + "\n";
    // QProcess buffers the write; the bytes reach the program once the event loop or a wait runs.
    m_process.write(withEnd.data(), static_cast<qint64>(withEnd.size()));
}

void ChildProcess::terminate() { m_process.terminate(); }

void ChildProcess::kill() { m_process.kill(); }

::testing::AssertionResult ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    const bool ended =
        runEventLoopUntil([this] { return m_process.state() == QProcess::NotRunning; }, timeout);
    // Output that arrived just before the end may not have been signalled yet, so both streams are
    // drained here.
    collectOutput();
    m_errorOutput += m_process.readAllStandardError().toStdString();
    if (!ended)
        return ::testing::AssertionFailure()
               << m_program << ": awaited the end within " << timeout.count() << " ms\n"
               << transcript();
    return ::testing::AssertionSuccess();
}

bool ChildProcess::isRunning() const { return m_process.state() != QProcess::NotRunning; }

// The transcript includes every line, including those already consumed by readUntil.
std::string ChildProcess::transcript() const {
    std::string text = "--- stdout of " + m_program + ":\n";
    for (const std::string& line : m_lines)
        text += line + "\n";
    // An unfinished last line is shown and marked, so output without a final newline is not lost
    // from reports.
    if (!m_partialLine.empty()) text += m_partialLine + " (no line end yet)\n";
    text += "--- stderr:\n" + m_errorOutput;
    return text;
}

} // namespace velmora::test
