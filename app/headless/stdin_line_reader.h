// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace velmora {

/// Reads standard input line by line on the Qt event loop, without blocking it. Lines are
/// handed over without their line end (LF or CR LF); a line longer than kMaxLineBytes is handed
/// over in pieces of that size. At end of input the last unterminated line, if any, is handed
/// over, then `onEnd` is called once.
class StdinLineReader {
  public:
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;

    StdinLineReader(std::function<void(const std::string&)> onLine, std::function<void()> onEnd);
    ~StdinLineReader();
    StdinLineReader(const StdinLineReader&) = delete;
    StdinLineReader& operator=(const StdinLineReader&) = delete;

  private:
    void readAvailable();
    void finish();

    std::function<void(const std::string&)> m_onLine;
    std::function<void()> m_onEnd;
    std::string m_partial;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QObject m_context; ///< ends queued calls together with the reader
};

} // namespace velmora
