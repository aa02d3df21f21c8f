// SPDX-License-Identifier: GPL-3.0-or-later
// "Список чата": ticks set who is in the chat at once, the member panel and the sending pace
// follow, and contacts the filter hides keep their state.
#include "dialog_window_rig.h"

#include <QCheckBox>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace velmora {
namespace {

class ChatListWindowTest : public test::DialogWindowTest {
  protected:
    QDialog* chatList() const { return dialog("chatListDialog"); }
    QListWidget* nicks() const { return chatList()->findChild<QListWidget*>("nickList"); }
    /// The list as "nick" or "nick+" for a ticked one.
    QStringList listed() const {
        QStringList shown;
        for (int row = 0; row < nicks()->count(); ++row)
            shown.push_back(nicks()->item(row)->text() +
                            (nicks()->item(row)->checkState() == Qt::Checked ? "+" : ""));
        return shown;
    }
    void tick(const QString& nick, bool ticked) const {
        const auto found = nicks()->findItems(nick, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        found.front()->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        settle();
    }
};

TEST_F(ChatListWindowTest, TicksApplyAtOnceAndTheFilterLeavesOfflineMembersAlone) {
    storeContacts({"500=Dan", "200=Ann", "300=Bob", "400=Cy", "600=Eve"});
    start();
    for (const char* uin : {"200", "400", "600"})
        app().contacts().setOnline(uin, true);
    for (const char* uin : {"200", "300", "600"})
        ASSERT_TRUE(app().contacts().setInChatByUin(uin, true));
    // At slow speed the sender's pace follows the number of members: 1 s up to three, 2 s for four.
    app().settings().update([](Settings& s) { s.chatSpeedSlow = true; });
    app().pacing().recomputePacing();
    ASSERT_EQ(timer(2).interval(), 1000U);

    ui().item("chatListItem")->trigger();
    settle();
    ASSERT_TRUE(chatList()->isVisible());
    EXPECT_EQ(chatList()->windowTitle(), QStringLiteral("Список чата"));
    EXPECT_EQ(listed(), (QStringList{"Ann+", "Bob+", "Cy", "Dan", "Eve+"}));
    QTest::mouseClick(chatList()->findChild<QCheckBox*>("onlineOnlyBox"), Qt::LeftButton);
    settle();
    EXPECT_EQ(listed(), (QStringList{"Ann+", "Cy", "Eve+"}));

    tick("Cy", true);
    EXPECT_TRUE(app().contacts().isInChat("400"));
    EXPECT_EQ(ui().memberNicks(), (QStringList{"Ann", "Bob", "Cy", "Eve"}));
    EXPECT_EQ(timer(2).interval(), 2000U) << "re-paced for four members";
    tick("Ann", false);
    EXPECT_EQ(ui().memberNicks(), (QStringList{"Bob", "Cy", "Eve"}));
    EXPECT_EQ(timer(2).interval(), 1000U);

    QTest::keyClick(nicks(), Qt::Key_Escape);
    EXPECT_TRUE(chatList()->isVisible()) << "only OK closes it";
    QTest::mouseClick(button(chatList(), "okButton"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(chatList()->isVisible());
    EXPECT_TRUE(app().contacts().isInChat("300")) << "Bob, offline and not listed, stays a member";
    EXPECT_FALSE(app().contacts().isInChat("500"));
    EXPECT_FALSE(app().contacts().isInChat("200"));

    // Enter in the list acts as OK.
    ui().item("chatListItem")->trigger();
    settle();
    EXPECT_EQ(listed(), (QStringList{"Ann", "Cy+", "Eve+"}));
    QTest::keyClick(nicks(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(chatList()->isVisible());
}

} // namespace
} // namespace velmora
