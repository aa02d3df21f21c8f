// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/session_ports.h"

#include <functional>

namespace velmora {

/// The session's window side for the program without windows: there is no button to show, and
/// a refused connect cannot open an account dialog, so it reports what to fill in and asks the
/// program to end.
class HeadlessWindow : public SessionWindowPort {
  public:
    /// `onRefused` runs after the refusal was printed; the runner ends the program there.
    explicit HeadlessWindow(std::function<void()> onRefused);

    void setButtonCaption(const std::string& caption) override;
    void setWindowTitle(const std::string& title) override;
    void refuseConnect(const std::string& text, const std::string& caption) override;

  private:
    std::function<void()> m_onRefused;
};

/// Where the bot's account is kept, for a person who has to fill it in.
[[nodiscard]] std::string accountHint();

} // namespace velmora
