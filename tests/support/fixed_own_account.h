// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "oscar/session_ports.h"

#include <string>
#include <utility>

namespace velmora::test {

/// The bot's own account with a fixed UIN and the nick "Bot".
class FixedOwnAccount : public OwnAccountPort {
  public:
    explicit FixedOwnAccount(std::string uin) : m_uin(std::move(uin)) {}
    std::string uin() const override { return m_uin; }
    std::string password() const override { return {}; }
    std::string nick() const override { return "Bot"; }
    void setNick(const std::string&) override {}

  private:
    std::string m_uin;
};

} // namespace velmora::test
