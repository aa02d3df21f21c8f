// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/session_ports.h"

#include <string>

namespace velmora::test {

/// A main window that shows nothing, for parts of the session tested without one.
class StillSessionWindow : public SessionWindowPort {
  public:
    void setButtonCaption(const std::string&) override {}
    void setWindowTitle(const std::string&) override {}
    void refuseConnect(const std::string&, const std::string&) override {}
};

} // namespace velmora::test
