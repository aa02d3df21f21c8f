// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/contact_list.h"

#include "contacts/ini_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

namespace velmora {
namespace {

// The window thread and the dispatcher thread use the list at once. Run under
// ThreadSanitizer this finds unguarded state; anywhere it checks that the list and the file
// stay consistent.
TEST(ContactListThreads, TwoThreadsChangeWalkAndStoreAtOnce) {
    test::TempDir dir;
    ContactList list(dir.file("AccList.ini"));
    constexpr int kRounds = 300;

    auto work = [&list](int thread) {
        for (int i = 0; i < kRounds; ++i) {
            // The UINs of both threads overlap so they fight over the same contacts.
            const std::string uin = std::to_string(1000 + (i % 40));
            const std::string nick = "n" + std::to_string(thread) + "_" + std::to_string(i % 25);
            static_cast<void>(list.addOrRename(uin, nick));
            static_cast<void>(list.rename(uin, nick + "r"));
            static_cast<void>(list.setInChatByUin(uin, i % 2 == 0));
            static_cast<void>(list.setBannedByNick(nick, i % 7 == 0));
            static_cast<void>(list.registerBadPassword(uin));
            static_cast<void>(list.snapshot());
            if (i % 10 == 0) static_cast<void>(list.storeContact(uin, nick));
            if (i % 50 == 25) static_cast<void>(list.eraseContact(uin, ""));
            if (i % 60 == 30) list.sortByNick();
            if (i % 100 == 99) list.storeAll();
        }
    };
    std::thread other(work, 1);
    work(0);
    other.join();

    // UINs and nicks stay unique, and a banned contact is never in the chat.
    std::set<std::string> uins;
    std::set<std::string> nicks;
    for (const Contact& contact : list.snapshot()) {
        EXPECT_TRUE(uins.insert(contact.uin).second) << contact.uin;
        EXPECT_TRUE(nicks.insert(contact.nick).second) << contact.nick;
        EXPECT_FALSE(contact.flags.banned && contact.flags.inChat) << contact.uin;
        EXPECT_EQ(list.findByUin(contact.uin)->nick, contact.nick);
    }
    // The file's count matches its entries.
    IniFile ini;
    ASSERT_TRUE(ini.loadFile(dir.file("AccList.ini")));
    const long count = ini.intValue("Accounts", "count", -1);
    EXPECT_EQ(static_cast<long>(ini.keys("Accounts").size()), 1 + 2 * count);
    for (long i = 0; i < count; ++i)
        EXPECT_TRUE(ini.hasKey("Accounts", "UIN" + std::to_string(i))) << i;
}

} // namespace
} // namespace velmora
