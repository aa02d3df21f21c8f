// SPDX-License-Identifier: GPL-3.0-or-later
// "Сообщения": a private message reaches the wire as a direct, unrelayed message to the
// recipient chosen in the picker, and the window logs it.
#include "dialog_window_rig.h"

#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace velmora {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

bool contains(const Bytes& haystack, const Bytes& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

class PrivateMessageWindowTest : public test::DialogWindowTest {
  protected:
    QDialog* messages() const { return dialog("privateMessageWindow"); }
    QDialog* picker() const { return dialog("contactPicker"); }
    QPlainTextEdit* input() const { return messages()->findChild<QPlainTextEdit*>("messageInput"); }
    QStringList logLines() const {
        return messages()->findChild<QPlainTextEdit*>("sentLog")->toPlainText().split('\n',
                                                                                      Qt::SkipEmptyParts);
    }
    void chooseFirstRow() const {
        auto* grid = picker()->findChild<QTableWidget*>("contactGrid");
        test::doubleClick(grid, grid->model()->index(0, 0));
        settle();
    }
    /// The session connected and got its server list: signed on, the sender timer running.
    void signOn() {
        ASSERT_NE(app().confirmOwnAccount("100", "pw", "Bot"), OwnAccount::Confirmed::LockTimedOut);
        app().session().startSession();
        m_connection->events()->onConnected();
        // FLAP channel 2: SNAC 13,06 with list version 0, no items, change time 0.
        const Bytes serverList{0x2A, 0x02, 0x00, 0x01, 0x00, 0x11, 0x00, 0x13, 0x00, 0x06, 0x00, 0x00,
                               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
        m_connection->queueIncoming(serverList);
        m_connection->events()->onReadable();
        app().session().dispatchQueuedFrames();
        settle();
        ASSERT_TRUE(ui().logLines().contains(QStringLiteral("Добро пожаловать в ICQ чат!!!")));
        ASSERT_TRUE(timer(2).isEnabled());
    }
};

TEST_F(PrivateMessageWindowTest, GoesOutDirectToThePickedRecipientAndIsLogged) {
    storeContacts({"123=Bob"});
    start();
    signOn();
    ui().item("privateMessageItem")->trigger();
    settle();
    ASSERT_TRUE(picker()->isVisible());
    EXPECT_FALSE(messages()->isVisible());
    chooseFirstRow();
    ASSERT_TRUE(messages()->isVisible());
    EXPECT_EQ(messages()->windowTitle(), QStringLiteral("Сообщения"));
    EXPECT_EQ(messages()->size(), QSize(385, 354));
    EXPECT_EQ(field(messages(), "recipientField")->text(), "123 - Bob");
    EXPECT_TRUE(field(messages(), "recipientField")->isReadOnly());

    QTest::keyClicks(input(), "hi");
    QTest::mouseClick(button(messages(), "sendButton"), Qt::LeftButton);
    settle();
    EXPECT_EQ(logLines(), (QStringList{"-->(123 - Bob)[09:05:07]", "hi"}));
    EXPECT_TRUE(input()->toPlainText().isEmpty());

    // SNAC 04,06 from the direct cookie on: channel 1, "123", TLV 2 of 2 + 13 bytes, the
    // capabilities fragment, the text fragment of 2 + 4 bytes in charset 0, "hi".
    const Bytes message{0x81, 0x50, 0xD4, 0xA0, 0xBC, 0x66, 0x4A, 0xAA, 0x00, 0x01, 0x03,
                        '1',  '2',  '3',  0x00, 0x02, 0x00, 0x0F, 0x05, 0x01, 0x00, 0x01,
                        0x01, 0x01, 0x01, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 'h',  'i'};
    const Bytes relayCookie{0x40, 0x14, 0xD2, 0xE0, 0xEA, 0x09, 0x7E, 0xEB};
    EXPECT_FALSE(contains(m_connection->written(), message)) << "queued until the sender's tick";
    EXPECT_TRUE(test::waitUntil(
        [&] {
            if (contains(m_connection->written(), message)) return true;
            timer(2).fire();
            return false;
        },
        5s));
    EXPECT_FALSE(contains(m_connection->written(), relayCookie));

    // "Отправить ЛС" with the window open brings it to the front instead of the picker.
    ui().item("privateMessageItem")->trigger();
    settle();
    EXPECT_FALSE(picker()->isVisible());
    EXPECT_TRUE(messages()->isVisible());
}

TEST_F(PrivateMessageWindowTest, WithoutARecipientNothingIsSentOrLoggedAndThePickerOpens) {
    storeContacts({"123=Bob"});
    start();
    messages()->show(); // only a program can show it before a recipient is chosen
    QTest::mouseClick(button(messages(), "sendButton"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(picker()->isVisible()) << "an empty input does nothing";

    QTest::keyClicks(input(), "hi");
    QTest::mouseClick(button(messages(), "sendButton"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(logLines().isEmpty());
    EXPECT_EQ(input()->toPlainText(), "hi");
    ASSERT_TRUE(picker()->isVisible());
    EXPECT_TRUE(m_connection->written().empty());

    chooseFirstRow();
    EXPECT_EQ(field(messages(), "recipientField")->text(), "123 - Bob");
    QTest::mouseClick(button(messages(), "cancelButton"), Qt::LeftButton);
    EXPECT_FALSE(messages()->isVisible());
    EXPECT_EQ(input()->toPlainText(), "hi") << "closing keeps the texts";
}

} // namespace
} // namespace velmora
