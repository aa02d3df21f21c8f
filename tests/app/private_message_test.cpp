// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/private_message.h"

#include "dialogs_rig.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace velmora {

// gtest finds this overload through argument-dependent lookup. A failing EXPECT_EQ on an outcome
// then prints the action as its integer value and each log line in quotes, instead of the object's
// raw bytes.
void PrintTo(const PrivateMessageOutcome& outcome, std::ostream* os) {
    *os << "{action " << static_cast<int>(outcome.action);
    for (const std::string& line : outcome.logLines)
        *os << ", \"" << line << "\"";
    *os << "}";
}

namespace {

using Action = PrivateMessageOutcome::Action;
using test::cp;
using test::DialogRig;
using test::SentMessage;

TEST(PrivateMessage, SendsDirectFromTheOwnUinAndLogsTheRecipientAndTheTime) {
    struct Case {
        ContactFields recipient;
        std::string text;
        TimeOfDay time;
        std::string header; ///< "-->(" recipient field ")" and the stamp, no space after it
    };
    const Case cases[] = {
        {{"123", "Bob"}, "hi", {9, 5, 7}, "-->(123 - Bob)[09:05:07]"},
        {{"7", cp("Вася")},
         cp("привет\r\nвторая строка"),
         {23, 59, 0},
         "-->(7 - " + cp("Вася") + ")[23:59:00]"},
        {{"123", "Bob"}, " ", {0, 0, 0}, "-->(123 - Bob)[00:00:00]"}, // a blank is a text
    };
    for (const Case& c : cases) {
        // Each case gets a fresh rig, so sent() holds only that case's one message.
        DialogRig rig;
        // The header's stamp comes from this clock, and each part is padded to two digits: {9, 5,
        // 7} gives "[09:05:07]".
        rig.clock.setLocalTime(c.time);
        PrivateMessage window{rig.services};
        window.setRecipient(c.recipient);
        EXPECT_EQ(window.recipientText(), c.recipient.uin + " - " + c.recipient.nick);
        // The outcome logs exactly two lines: the header, then the text as typed, CRLF included.
        // The recipient part of the header is the same "uin - nick" text that recipientText
        // returns.
        EXPECT_EQ(window.send(c.text), (PrivateMessageOutcome{Action::Sent, {c.header, c.text}})) << c.header;
        // The message goes out from the rig's own UIN to the recipient's UIN, with the text
        // unchanged and the two flags true and false.
        EXPECT_EQ(rig.session.sent(),
                  (std::vector<SentMessage>{{DialogRig::kBotUin, c.recipient.uin, c.text, true, false}}));
    }
}

TEST(PrivateMessage, EmptyInputDoesNothing) {
    DialogRig rig;
    PrivateMessage window{rig.services};
    // The empty text is checked first, so even with no recipient the result is Nothing, not
    // ChooseRecipient.
    EXPECT_EQ(window.send(""), (PrivateMessageOutcome{Action::Nothing, {}})) << "no recipient either";
    window.setRecipient({"123", "Bob"});
    EXPECT_EQ(window.send(""), (PrivateMessageOutcome{Action::Nothing, {}}));
    EXPECT_TRUE(rig.session.sent().empty());
}

TEST(PrivateMessage, WithoutARecipientNothingIsSentAndThePickerIsAskedFor) {
    DialogRig rig;
    PrivateMessage window{rig.services};
    EXPECT_EQ(window.recipientText(), "");
    EXPECT_EQ(window.send("hi"), (PrivateMessageOutcome{Action::ChooseRecipient, {}}));
    // A picker row with an empty UIN chooses nobody.
    window.setRecipient({"", "Bob"});
    // A recipient counts only through its UIN; a nick alone still asks for the picker.
    EXPECT_EQ(window.send("hi"), (PrivateMessageOutcome{Action::ChooseRecipient, {}}));
    EXPECT_TRUE(rig.session.sent().empty());
    // Once one is chosen the same text goes out.
    window.setRecipient({"123", "Bob"});
    // Only one message is in the log, which shows that the two refused tries sent nothing.
    EXPECT_EQ(window.send("hi").action, Action::Sent);
    EXPECT_EQ(rig.session.sent().size(), 1u);
}

TEST(PrivateMessage, ANewRecipientReplacesTheOld) {
    DialogRig rig;
    rig.clock.setLocalTime({12, 34, 56});
    PrivateMessage window{rig.services};
    window.setRecipient({"123", "Bob"});
    // The second call overwrites the first, and no earlier recipient is kept.
    window.setRecipient({"456", "Eve"});
    EXPECT_EQ(window.recipientUin(), "456");
    EXPECT_EQ(window.send("x").logLines.front(), "-->(456 - Eve)[12:34:56]");
    EXPECT_EQ(rig.session.sent().at(0).recipient, "456");
}

} // namespace
} // namespace velmora
