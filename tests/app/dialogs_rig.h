// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/dialogs/dialog_outcome.h"
#include "app/dialogs/dialog_services.h"
#include "common/settings.h"
#include "contacts/contact_list.h"
#include "support/cp1251_literal.h"
#include "support/fake_console.h"
#include "support/fixed_own_account.h"
#include "support/manual_clock.h"
#include "support/recording_session.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

inline void PrintTo(const DialogOutcome& outcome, std::ostream* os) {
    *os << (outcome.close ? "close" : "stay open");
    if (outcome.message)
        *os << " with \"" << outcome.message->text << "\" / \"" << outcome.message->caption << "\" / icon "
            << static_cast<int>(outcome.message->icon);
}

namespace test {

/// The dialogs' services over fakes: a contact list whose AccList.ini lives in a fresh
/// folder (with a short lock wait, so a busy file costs milliseconds), a console, the
/// settings, a session that records what it is asked, the own account 100 and a clock.
struct DialogRig {
    static constexpr const char* kBotUin = "100";

    TempDir dir;
    ContactList contacts{dir.file("AccList.ini"), std::chrono::milliseconds(20)};
    FakeConsole console;
    SettingsStore settings;
    RecordingSession session{contacts};
    FixedOwnAccount ownAccount{kBotUin};
    ManualClock clock;
    /// For each call of recomputePacing, how many panel refreshes had happened before it.
    std::vector<int> pacingAfterRefreshes;
    DialogServices services{contacts, console, settings, session, ownAccount, clock, [this] {
                                pacingAfterRefreshes.push_back(console.panelRefreshes());
                            }};

    void listed(const std::string& uin, std::string_view utf8Nick) {
        ASSERT_EQ(contacts.add(uin, cp(utf8Nick)), AddResult::Added) << uin;
    }
    void member(const std::string& uin, std::string_view utf8Nick) {
        listed(uin, utf8Nick);
        ASSERT_TRUE(contacts.setInChatByUin(uin, true)) << uin;
    }
    /// Writes AccList.ini with these lines under [Accounts].
    void storeFile(const std::vector<std::string>& accountLines) const {
        std::string text = "[Accounts]\r\n";
        for (const std::string& line : accountLines)
            text += line + "\r\n";
        dir.write("AccList.ini", text);
    }
    [[nodiscard]] std::string file() const { return dir.read("AccList.ini"); }
    /// "uin=nick" of every contact in list order.
    [[nodiscard]] std::vector<std::string> pairs() const {
        std::vector<std::string> out;
        for (const Contact& c : contacts.snapshot())
            out.push_back(c.uin + "=" + c.nick);
        return out;
    }
    /// True when the member panel was refreshed exactly once and the pace followed it once.
    [[nodiscard]] bool refreshedThenRepaced() const {
        return console.panelRefreshes() == 1 && pacingAfterRefreshes == std::vector<int>{1};
    }
};

/// A message box as the dialogs build it, from UTF-8 literals.
inline DialogMessage box(std::string_view utf8Text, std::string_view utf8Caption, MessageIcon icon) {
    return {cp(utf8Text), cp(utf8Caption), icon};
}

} // namespace test
} // namespace velmora
