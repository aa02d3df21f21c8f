// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings_file.h"

#include "support/fake_console.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace velmora {
namespace {

// 413 bytes, because the last field, the attempt limit, is two bytes at offset 411.
constexpr std::size_t kFileSize = 413;

// Little helpers that write the file layout by hand, independently of the code under test.
void putU16(std::string& bytes, std::size_t offset, std::uint16_t value) {
    // Little-endian, low byte first: 300 (0x012C) becomes 0x2C, then 0x01.
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}
void putText(std::string& bytes, std::size_t offset, const std::string& text) {
    // Overwrites text.size() bytes in place, so the string keeps its length; the caller writes the
    // length field itself.
    bytes.replace(offset, text.size(), text);
}

/// The first offset where two files differ, so a failed layout check names the byte.
std::string firstDifference(const std::string& actual, const std::string& expected) {
    // Bytes are compared over the shorter length first, so a changed byte is named before a size
    // difference.
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i)
        if (actual[i] != expected[i])
            return "offset " + std::to_string(i) + ": got " +
                   std::to_string(static_cast<std::uint8_t>(actual[i])) + ", want " +
                   std::to_string(static_cast<std::uint8_t>(expected[i]));
    if (actual.size() != expected.size())
        return "size " + std::to_string(actual.size()) + ", want " + std::to_string(expected.size());
    return "equal";
}

/// A full, valid file whose every field differs from its default:
/// switches 0xFF (all on, slow and fast too), admin "adm", periods 30/300/200,
/// geometry -8,-3,800,600,810,610, maximised, moderator "mod", folder "Friends", limit 3.
std::string fullFile() {
    // Offsets used here: signature 'P','T' at 1 and 2; switch bytes 3 to 6; admin length at 40 and
    // text from 41; the three periods as 16-bit values at 326, 328 and 330; six geometry values
    // from 332; the maximised flag at 344; moderator length at 346 and text from 347; the folder's
    // 16-bit length at 378 and text from 380; the attempt limit at 411. Every other byte stays
    // zero.
    std::string f(kFileSize, '\0');
    f[1] = 'P';
    f[2] = 'T';
    f[3] = f[4] = f[5] = '\xFF';
    f[6] = '\xFE';
    f[7] = '\xFF';
    f[40] = 3;
    putText(f, 41, "adm");
    putU16(f, 326, 30);
    putU16(f, 328, 300);
    putU16(f, 330, 200);
    // Negative positions are stored as 16-bit two's complement: -8 becomes 0xFFF8, written F8 FF.
    putU16(f, 332, static_cast<std::uint16_t>(-8));
    putU16(f, 334, static_cast<std::uint16_t>(-3));
    putU16(f, 336, 800);
    putU16(f, 338, 600);
    putU16(f, 340, 810);
    putU16(f, 342, 610);
    putU16(f, 344, 1);
    f[346] = 3;
    putText(f, 347, "mod");
    putU16(f, 378, 7);
    putText(f, 380, "Friends");
    putU16(f, 411, 3);
    return f;
}

// The geometry fullFile stores, to compare with what loading returns.
const WindowGeometry kGeometry{-8, -3, 800, 600, 810, 610, true};

TEST(SettingsFile, NoFileGivesEveryDefaultAndSavingCreatesAWholeFile) {
    test::TempDir dir;
    const LoadedSettings loaded = loadSettings(dir.path());
    const Settings& s = loaded.settings;
    EXPECT_EQ(s.adminPassword, "tulpen");
    EXPECT_EQ(s.moderatorPassword, "tulpen");
    // The default periods already keep the timeout below the ping period, so loading leaves them
    // as they are.
    EXPECT_EQ(std::tie(s.reconnectPeriodSec, s.pingPeriodSec, s.pingTimeoutSec),
              std::make_tuple(60, 600, 540));
    EXPECT_EQ(s.contactFolderName, "ChatList");
    EXPECT_EQ(s.botInfoText, cp1251::fromUtf8("На этом UIN действует ICQ чат."));
    EXPECT_EQ(s.botHelloText, cp1251::fromUtf8("Добро пожаловать в ICQ чат."));
    // Without a file, both optionals stay empty.
    EXPECT_FALSE(loaded.geometry.has_value());
    EXPECT_FALSE(loaded.passwordAttemptLimit.has_value());
    // A missing file does not reach the password field that starts at offset 8.
    EXPECT_FALSE(readStoredIcqPassword(dir.path()).fileReachesPasswordField);

    test::FakeConsole console;
    // Saves with an empty account password, attempt limit 10 and a default geometry.
    ASSERT_TRUE(saveSettings(dir.path(), s, "", 10, WindowGeometry{}, console));
    const std::string file = dir.read("options.dat");
    // Saving writes the whole 413-byte layout even when no file existed.
    ASSERT_EQ(file.size(), kFileSize);
    // The default switches as bit patterns, bit 7 first:
    // 0110 0011  savePassword off, reconnect, chat history, no system history, not slow, bot off,
    //            notifyExit, showBanned
    // 1110 1110  notifyAdmin, fill list, relay pseudo, no auto-connect, show incoming, command
    //            history, restore size, no tray start
    // 0110 1000  no sendOnEnter, relay when off, moderator logout, no moderation when off, drop
    //            unreachable, no auto-authorise, no authorise on request, no server add
    // 1111 1000  login help, nick and commands, auto-ban, timestamps, medium, not fast, no rename
    EXPECT_EQ(file.substr(0, 8), std::string("\x00PT\x63\xEE\x68\xF8\xFF", 8));
    EXPECT_EQ(file.substr(72, 254), std::string(254, '\0')) << "unused range of a new file";
    // The two texts go to their own files, byte for byte as the settings hold them.
    EXPECT_EQ(dir.read("BotInfo.txt"), s.botInfoText);
    EXPECT_EQ(dir.read("BotHello.txt"), s.botHelloText);
    // A successful save writes nothing to the console.
    EXPECT_TRUE(console.messages().empty());
}

TEST(SettingsFile, SavesTheExactByteLayoutAndLoadsItBack) {
    test::TempDir dir;
    Settings s;
    s.savePassword = true;
    s.chatSpeedMedium = false;
    s.chatSpeedFast = true;
    s.adminPassword = "adm";
    s.moderatorPassword = "mod";
    s.reconnectPeriodSec = 30;
    s.pingPeriodSec = 300;
    s.pingTimeoutSec = 200;
    s.contactFolderName = "Friends";
    test::FakeConsole console;
    // Saves an account password with one high byte, attempt limit 3 and the maximised geometry.
    ASSERT_TRUE(saveSettings(dir.path(), s, "p\xE0ss", 3, kGeometry, console));

    std::string expected(kFileSize, '\0');
    expected[1] = 'P';
    expected[2] = 'T';
    expected[3] = '\xE3'; // 1110 0011: the defaults plus savePassword
    expected[4] = '\xEE';
    expected[5] = '\x68';
    expected[6] = '\xF4'; // 1111 0100: medium off, fast on
    expected[7] = '\xFF';
    expected[8] = 4; // "p\xE0ss", each byte XOR 0xC5
    putText(expected, 9, std::string{'\xB5', '\x25', '\xB6', '\xB6'});
    expected[40] = 3;
    putText(expected, 41, "adm");
    putU16(expected, 326, 30);
    putU16(expected, 328, 300);
    putU16(expected, 330, 200);
    putText(expected, 332, std::string("\xF8\xFF\xFD\xFF", 4)); // left -8, top -3
    putU16(expected, 336, 800);
    putU16(expected, 338, 600);
    putU16(expected, 340, 810);
    putU16(expected, 342, 610);
    putU16(expected, 344, 1);
    expected[346] = 3;
    putText(expected, 347, "mod");
    putU16(expected, 378, 7);
    putText(expected, 380, "Friends");
    putU16(expected, 411, 3);
    const std::string file = dir.read("options.dat");
    // firstDifference names the first wrong offset instead of dumping all 413 bytes.
    EXPECT_EQ(file, expected) << firstDifference(file, expected);

    const LoadedSettings loaded = loadSettings(dir.path());
    EXPECT_TRUE(loaded.settings.savePassword);
    // Of the three speed bits, only fast is stored, so chatSpeed reports Fast.
    EXPECT_EQ(loaded.settings.chatSpeed(), ChatSpeed::Fast);
    EXPECT_EQ(loaded.settings.adminPassword, "adm");
    EXPECT_EQ(loaded.settings.moderatorPassword, "mod");
    EXPECT_EQ(loaded.settings.contactFolderName, "Friends");
    EXPECT_EQ(loaded.geometry, kGeometry);
    EXPECT_EQ(loaded.passwordAttemptLimit, 3);
    // The password reads back as given, so storing and reading apply the same XOR.
    EXPECT_EQ(readStoredIcqPassword(dir.path()).password, "p\xE0ss");
}

TEST(SettingsFile, EachSwitchHasItsOwnBit) {
    // Each switch maps to one byte and one bit. In this list, the lowest bit of byte 6 belongs to
    // no switch.
    struct Row {
        bool Settings::*field;
        std::size_t offset;
        std::uint8_t mask;
    };
    const std::vector<Row> rows{
        {&Settings::savePassword, 3, 0x80},
        {&Settings::reconnectOnLoss, 3, 0x40},
        {&Settings::saveChatHistory, 3, 0x20},
        {&Settings::saveSystemHistory, 3, 0x10},
        {&Settings::chatSpeedSlow, 3, 0x08},
        {&Settings::botEnabled, 3, 0x04},
        {&Settings::notifyExit, 3, 0x02},
        {&Settings::showBannedMessages, 3, 0x01},
        {&Settings::notifyAdminOfCommands, 4, 0x80},
        {&Settings::fillLocalListFromServer, 4, 0x40},
        {&Settings::relayPseudoCommands, 4, 0x20},
        {&Settings::connectOnStart, 4, 0x10},
        {&Settings::showIncomingCommands, 4, 0x08},
        {&Settings::saveCommandHistory, 4, 0x04},
        {&Settings::restoreWindowSize, 4, 0x02},
        {&Settings::minimizeToTrayOnStart, 4, 0x01},
        {&Settings::sendOnEnter, 5, 0x80},
        {&Settings::relayCommandsWhenBotOff, 5, 0x40},
        {&Settings::moderatorMayAlwaysLogout, 5, 0x20},
        {&Settings::moderateWhenBotOff, 5, 0x10},
        {&Settings::dropUnreachableFromChat, 5, 0x08},
        {&Settings::autoAuthorizeNewContacts, 5, 0x04},
        {&Settings::authorizeOnRequest, 5, 0x02},
        {&Settings::addNewContactsToServer, 5, 0x01},
        {&Settings::appendLoginHelp, 6, 0x80},
        {&Settings::appendNickAndCommands, 6, 0x40},
        {&Settings::autoBanPasswordGuessing, 6, 0x20},
        {&Settings::showTimestamps, 6, 0x10},
        {&Settings::chatSpeedMedium, 6, 0x08},
        {&Settings::chatSpeedFast, 6, 0x04},
        {&Settings::renameExistingContacts, 6, 0x02},
    };
    test::FakeConsole console;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("switch " + std::to_string(i));
        test::TempDir dir;
        Settings only;
        // All switches are cleared first, so a default that is on cannot hide the bit under test.
        for (const Row& row : rows)
            only.*row.field = false;
        only.*rows[i].field = true;
        ASSERT_TRUE(saveSettings(dir.path(), only, "", 10, WindowGeometry{}, console));
        const std::string file = dir.read("options.dat");
        // Only the row's own bit may be set in bytes 3 to 6.
        for (std::size_t offset = 3; offset <= 6; ++offset)
            EXPECT_EQ(static_cast<std::uint8_t>(file[offset]), offset == rows[i].offset ? rows[i].mask : 0)
                << "byte " << offset;

        const Settings loaded = loadSettings(dir.path()).settings;
        for (std::size_t j = 0; j < rows.size(); ++j) {
            // With no speed flag stored, loading switches medium on.
            const bool mediumFilledIn =
                rows[j].field == &Settings::chatSpeedMedium && !only.chatSpeedSlow && !only.chatSpeedFast;
            // With only slow or only fast set, medium stays off after loading. For every other
            // switch on its own, medium comes back on.
            EXPECT_EQ(loaded.*rows[j].field, i == j || mediumFilledIn) << "switch " << j;
        }
    }
}

TEST(SettingsFile, ShortFilesYieldOnlyTheFieldsTheyHoldWhole) {
    struct Row {
        std::size_t size;
        bool switches, admin, periods, geometry, moderator, folder, limit;
    };
    // Fields need: switches 8 bytes (header 0..7), admin 73 (length at 40 + 32 bytes),
    // periods 332, geometry 346, moderator 379 (346 + 33), folder 387 (380 + 7 letters),
    // limit 413. 100000 is an oversized file whose extra bytes are ignored.
    const std::vector<Row> rows{
        {0, false, false, false, false, false, false, false},
        {1, false, false, false, false, false, false, false},
        {7, false, false, false, false, false, false, false},
        {8, true, false, false, false, false, false, false},
        {40, true, false, false, false, false, false, false},
        {72, true, false, false, false, false, false, false},
        {73, true, true, false, false, false, false, false},
        {331, true, true, false, false, false, false, false},
        {332, true, true, true, false, false, false, false},
        {345, true, true, true, false, false, false, false},
        {346, true, true, true, true, false, false, false},
        {379, true, true, true, true, true, false, false},
        {386, true, true, true, true, true, false, false},
        {387, true, true, true, true, true, true, false},
        {412, true, true, true, true, true, true, false},
        {413, true, true, true, true, true, true, true},
        {100000, true, true, true, true, true, true, true},
    };
    const std::string full = fullFile();
    for (const Row& row : rows) {
        SCOPED_TRACE("size " + std::to_string(row.size));
        test::TempDir dir;
        // For sizes up to 413 the prefix is used as is. Only the 100000-byte case is padded, with
        // 0xAB, past the full layout.
        std::string file = full.substr(0, row.size);
        file.resize(row.size, '\xAB');
        dir.write("options.dat", file);

        const LoadedSettings loaded = loadSettings(dir.path());
        const Settings& s = loaded.settings;
        EXPECT_EQ(s.botEnabled, row.switches); // off by default, on in the file
        // fullFile sets all three speed bits, and chatSpeed reports Slow for them. Without the
        // switch bytes, the default Medium stays.
        EXPECT_EQ(s.chatSpeed(), row.switches ? ChatSpeed::Slow : ChatSpeed::Medium);
        EXPECT_EQ(s.adminPassword, row.admin ? "adm" : "tulpen");
        EXPECT_EQ(s.pingPeriodSec, row.periods ? 300 : 600);
        EXPECT_EQ(s.pingTimeoutSec, row.periods ? 200 : 540);
        EXPECT_EQ(s.reconnectPeriodSec, row.periods ? 30 : 60);
        // Geometry is whole at 346 bytes: six values from 332, plus the flag at 344.
        EXPECT_EQ(loaded.geometry, row.geometry ? std::optional(kGeometry) : std::nullopt);
        EXPECT_EQ(s.moderatorPassword, row.moderator ? "mod" : "tulpen");
        EXPECT_EQ(s.contactFolderName, row.folder ? "Friends" : "ChatList");
        EXPECT_EQ(loaded.passwordAttemptLimit, row.limit ? std::optional<std::uint16_t>(3) : std::nullopt);
    }
}

TEST(SettingsFile, GeometryIsIgnoredWhenRestoringIsOffAndTheSignatureIsNeededForSwitches) {
    test::TempDir dir;
    std::string file = fullFile();
    file[4] = '\xFD'; // restoreWindowSize (byte 4, bit 1) off
    dir.write("options.dat", file);
    EXPECT_FALSE(loadSettings(dir.path()).geometry.has_value());

    file[2] = 'X'; // no signature: the switch bytes are not trusted, restoreWindowSize is on again
    dir.write("options.dat", file);
    const LoadedSettings loaded = loadSettings(dir.path());
    EXPECT_FALSE(loaded.settings.botEnabled);
    EXPECT_EQ(loaded.settings.chatSpeed(), ChatSpeed::Medium);
    // Without the signature the switches take their defaults, restoreWindowSize among them, so the
    // geometry is read again.
    EXPECT_EQ(loaded.geometry, kGeometry);
    // The admin password is read with or without the signature.
    EXPECT_EQ(loaded.settings.adminPassword, "adm");
}

TEST(SettingsFile, PeriodsAreRepairedInOrder) {
    struct Row {
        std::uint16_t reconnect, ping, timeout;
        std::uint16_t wantReconnect, wantPing, wantTimeout;
    };
    const std::vector<Row> rows{
        {0, 0, 0, 30, 180, 120},     // every zero replaced
        {60, 100, 100, 60, 100, 99}, // timeout kept below the period
        {60, 1, 0, 60, 2, 1},        // 1 s raised to 2 s; timeout 0 -> 120 -> 1
        {60, 1, 7, 60, 2, 1},        // 1 s raised to 2 s; timeout 7 -> 1
        {60, 600, 0, 60, 600, 120},  // zero timeout -> 120
        {60, 100, 0, 60, 100, 99},   // zero timeout -> 120, then below the period
        {60, 0, 5, 60, 180, 120},    // zero period replaces the timeout too
        {5, 65535, 65535, 5, 65535, 65534},
        {60, 600, 540, 60, 600, 540}, // valid values stay
    };
    // Repairs, in order: a zero reconnect becomes 30. A zero ping becomes 180, and then the
    // timeout becomes 120 whatever it was. A ping of 1 becomes 2. A zero timeout becomes 120.
    // Last, a timeout not below the ping becomes ping minus one. So {60, 1, 0} gives ping 2,
    // timeout 120, then 1.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.reconnect) + "/" + std::to_string(row.ping) + "/" +
                     std::to_string(row.timeout));
        test::TempDir dir;
        std::string file = fullFile();
        putU16(file, 326, row.reconnect);
        putU16(file, 328, row.ping);
        putU16(file, 330, row.timeout);
        dir.write("options.dat", file);
        const Settings s = loadSettings(dir.path()).settings;
        EXPECT_EQ(std::tie(s.reconnectPeriodSec, s.pingPeriodSec, s.pingTimeoutSec),
                  std::tie(row.wantReconnect, row.wantPing, row.wantTimeout));

        // Saving the raw values writes the same repaired ones, never a wrapped timeout.
        Settings raw;
        raw.reconnectPeriodSec = row.reconnect;
        raw.pingPeriodSec = row.ping;
        raw.pingTimeoutSec = row.timeout;
        test::FakeConsole console;
        // Saving repairs by the same rules, so the raw values come out as the repaired ones.
        ASSERT_TRUE(saveSettings(dir.path(), raw, "", 10, WindowGeometry{}, console));
        const std::string saved = dir.read("options.dat");
        std::string want(6, '\0');
        putU16(want, 0, row.wantReconnect);
        putU16(want, 2, row.wantPing);
        putU16(want, 4, row.wantTimeout);
        // The three periods fill bytes 326 to 331, each low byte first.
        EXPECT_EQ(saved.substr(326, 6), want);
    }
}

TEST(SettingsFile, StoredTextFieldsAreCheckedBeforeUse) {
    struct Row {
        const char* what;
        std::size_t lengthOffset;
        std::uint16_t length;
        std::string content;
        std::string wantAdmin, wantModerator, wantFolder;
    };
    const std::string letters31(31, 'Z');
    // A folder needs 1 to 31 letters with no digit or Cyrillic letter, and a length that fits, or
    // it falls back to "ChatList". A password length over 31 gives the default password, while a
    // zero length gives an empty one. Each bad field falls back alone, and the others keep
    // fullFile's values.
    const std::vector<Row> rows{
        {"folder with a digit", 378, 7, "Friend5", "adm", "mod", "ChatList"},
        {"folder with a Cyrillic letter", 378, 3, "\xC0\xC1\xC2", "adm", "mod", "ChatList"},
        {"empty folder", 378, 0, "", "adm", "mod", "ChatList"},
        {"31-letter folder", 378, 31, letters31, "adm", "mod", letters31},
        // The 32nd byte would be the attempt limit's, here 0x41 'A'.
        {"32-letter folder", 378, 32, letters31 + "A", "adm", "mod", "ChatList"},
        {"huge folder length", 378, 0xFFFF, letters31, "adm", "mod", "ChatList"},
        {"admin length 32", 40, 32, "", "tulpen", "mod", "Friends"},
        {"admin length 255", 40, 255, "", "tulpen", "mod", "Friends"},
        {"admin length 31", 40, 31, std::string(31, 'a'), std::string(31, 'a'), "mod", "Friends"},
        {"empty admin password", 40, 0, "", "", "mod", "Friends"},
        {"moderator length 32", 346, 32, "", "adm", "tulpen", "Friends"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        test::TempDir dir;
        std::string file = fullFile();
        // The limit's two bytes sit right after a 31-letter folder (380 + 31 = 411). Its low byte
        // 0x41 is what a 32-letter folder would read as its last letter.
        putU16(file, 411, 0x0041);
        // The folder's length is 16 bits at 378; the two password lengths are single bytes, at 40
        // and 346.
        if (row.lengthOffset == 378)
            putU16(file, 378, row.length);
        else
            file[row.lengthOffset] = static_cast<char>(row.length);
        // The content starts right after its length field.
        putText(file, row.lengthOffset + (row.lengthOffset == 378 ? 2 : 1), row.content);
        dir.write("options.dat", file);
        const Settings s = loadSettings(dir.path()).settings;
        EXPECT_EQ(s.adminPassword, row.wantAdmin);
        EXPECT_EQ(s.moderatorPassword, row.wantModerator);
        EXPECT_EQ(s.contactFolderName, row.wantFolder);
    }
}

TEST(SettingsFile, OversizedValuesAreKeptInsideTheirFields) {
    test::TempDir dir;
    Settings s;
    s.contactFolderName = std::string(31, 'F') + "G";
    s.adminPassword = std::string(40, 'a');
    s.moderatorPassword = std::string(40, 'm');
    test::FakeConsole console;
    // A limit whose two bytes differ, so their order in the file can be seen.
    ASSERT_TRUE(saveSettings(dir.path(), s, "", 0xBEEF, WindowGeometry{}, console));
    const std::string file = dir.read("options.dat");
    ASSERT_EQ(file.size(), kFileSize);
    EXPECT_EQ(file.substr(411, 2), "\xEF\xBE") << "the attempt limit survives a 32-letter folder";
    // The folder's length is written as 31 (0x1F), and only 31 letters follow, so byte 411 is left
    // to the limit.
    EXPECT_EQ(file.substr(378, 33), std::string("\x1F\x00", 2) + std::string(31, 'F'));
    // Passwords are cut to 31 bytes, with the length byte 0x1F first; the admin field spans bytes
    // 40 to 71.
    EXPECT_EQ(file.substr(40, 32), "\x1F" + std::string(31, 'a'));
    EXPECT_EQ(file.substr(346, 32), "\x1F" + std::string(31, 'm'));

    const LoadedSettings loaded = loadSettings(dir.path());
    EXPECT_EQ(loaded.settings.contactFolderName, std::string(31, 'F'));
    EXPECT_EQ(loaded.settings.adminPassword, std::string(31, 'a'));
    EXPECT_EQ(loaded.passwordAttemptLimit, 0xBEEF);
}

// The account password field is bytes 8 to 39, length byte first, and it is written only while
// savePassword is on.
TEST(SettingsFile, TheIcqPasswordIsStoredOnlyWhileSavingIsOn) {
    test::TempDir dir;
    test::FakeConsole console;
    Settings s;
    s.savePassword = true;
    ASSERT_TRUE(saveSettings(dir.path(), s, "longpassword", 10, WindowGeometry{}, console));
    // Saving the shorter password over the longer one rewrites the whole 32-byte field.
    ASSERT_TRUE(saveSettings(dir.path(), s, "abc", 10, WindowGeometry{}, console));
    std::string file = dir.read("options.dat");
    // 'a' ^ 0xC5 = 0xA4, 'b' ^ 0xC5 = 0xA7, 'c' ^ 0xC5 = 0xA6; no tail of the longer one stays.
    EXPECT_EQ(file.substr(8, 32), std::string("\x03\xA4\xA7\xA6") + std::string(28, '\0'));
    StoredIcqPassword stored = readStoredIcqPassword(dir.path());
    EXPECT_TRUE(stored.fileReachesPasswordField);
    EXPECT_EQ(stored.password, "abc");

    s.savePassword = false;
    ASSERT_TRUE(saveSettings(dir.path(), s, "abc", 10, WindowGeometry{}, console));
    file = dir.read("options.dat");
    EXPECT_EQ(file.substr(8, 32), std::string(32, '\0')) << "switching saving off erases it";
    // With the field all zero, the length byte is 0 and the password read is empty.
    EXPECT_EQ(readStoredIcqPassword(dir.path()).password, "");

    // A password the 31-byte field cannot hold is not stored cut short.
    s.savePassword = true;
    ASSERT_TRUE(saveSettings(dir.path(), s, std::string(32, 'x'), 10, WindowGeometry{}, console));
    // The whole field stays zero, rather than holding the first 31 bytes.
    EXPECT_EQ(dir.read("options.dat").substr(8, 32), std::string(32, '\0'));
}

TEST(SettingsFile, StoredIcqPasswordNeedsAWholeFieldAndAFittingLength) {
    struct Row {
        std::string file;
        bool reaches;
        std::string password;
    };
    // A header with the default switches, savePassword off, then length 3 and the stored bytes of
    // "abc".
    const std::string abc("\x00PT\x63\xEE\x68\xF8\xFF\x03\xA4\xA7\xA6", 12);
    const std::vector<Row> rows{
        {"", false, ""},
        {abc.substr(0, 8), false, ""},           // 8 bytes: savePassword goes off
        {abc.substr(0, 9), true, ""},            // length byte only
        {abc + std::string(27, '\0'), true, ""}, // 39 bytes: field not whole
        {abc + std::string(28, '\0'), true, "abc"},
        {abc.substr(0, 8) + '\x20' + std::string(31, 'x'), true, ""}, // length 32: none stored
    };
    // The field spans bytes 8 to 39, so a password needs a 40-byte file. Nine bytes reach the
    // field but give no password, and a length of 32 gives none even with the bytes present.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        test::TempDir dir;
        dir.write("options.dat", rows[i].file);
        const StoredIcqPassword stored = readStoredIcqPassword(dir.path());
        EXPECT_EQ(stored.fileReachesPasswordField, rows[i].reaches);
        EXPECT_EQ(stored.password, rows[i].password);
    }
}

TEST(SettingsFile, SavingKeepsBytesItDoesNotOwnAndCutsAnOversizedOldFile) {
    test::TempDir dir;
    std::string old = fullFile();
    // Fills the range that saving does not write with a marker byte.
    for (std::size_t i = 72; i < 326; ++i)
        old[i] = '\x5A';
    // Adds 5000 extra bytes past the layout, which saving must cut off.
    dir.write("options.dat", old + std::string(5000, '\x11'));
    test::FakeConsole console;
    ASSERT_TRUE(saveSettings(dir.path(), Settings{}, "", 10, WindowGeometry{}, console));
    const std::string file = dir.read("options.dat");
    ASSERT_EQ(file.size(), kFileSize);
    // The marker bytes survive a save of default settings, while everything past 413 is gone.
    EXPECT_EQ(file.substr(72, 254), std::string(254, '\x5A'));
}

TEST(SettingsFile, BotTextsAreReplacedWholeAndReadUpToAZeroByteOr1024Bytes) {
    test::TempDir dir;
    // A longer old text, so any part of it left behind after the save would show.
    dir.write("BotInfo.txt", "a much longer old info text\r\nwith a second line");
    Settings s;
    s.botInfoText = "new\r\n";
    test::FakeConsole console;
    ASSERT_TRUE(saveSettings(dir.path(), s, "", 10, WindowGeometry{}, console));
    EXPECT_EQ(dir.read("BotInfo.txt"), "new\r\n");
    EXPECT_EQ(loadSettings(dir.path()).settings.botInfoText, "new\r\n");

    // A zero byte ends the text read, and the rest of the file is ignored.
    dir.write("BotInfo.txt", std::string("before\0after", 12));
    // 3000 bytes are cut to the first 1024 on loading.
    dir.write("BotHello.txt", std::string(3000, '\xE0'));
    LoadedSettings loaded = loadSettings(dir.path());
    EXPECT_EQ(loaded.settings.botInfoText, "before");
    EXPECT_EQ(loaded.settings.botHelloText, std::string(1024, '\xE0'));

    dir.write("BotHello.txt", "");
    EXPECT_EQ(loadSettings(dir.path()).settings.botHelloText, "") << "an empty file is an empty text";
}

TEST(SettingsFile, AFailedSaveReportsItAndLeavesEveryOldFileWhole) {
    test::TempDir dir;
    const std::string old = fullFile();
    dir.write("options.dat", old);
    dir.write("BotInfo.txt", "old info");
    dir.write("BotHello.txt", "old hello");
    // A folder where the temporary file would go makes the write fail, also for root.
    std::filesystem::create_directory(dir.file("options.dat.tmp"));
    Settings s;
    s.botInfoText = "new info";
    s.botHelloText = "new hello";
    test::FakeConsole console;
    // The save returns false and reports the failure once.
    EXPECT_FALSE(saveSettings(dir.path(), s, "", 10, WindowGeometry{}, console));

    const auto messages = console.messages();
    ASSERT_EQ(messages.size(), 1u);
    // The one message has a fixed text and caption and is shown with the Error icon.
    EXPECT_EQ(messages[0].text, cp1251::fromUtf8("Невозможно сохранить настройки. Файл недоступен."));
    EXPECT_EQ(messages[0].caption, cp1251::fromUtf8("Ошибка"));
    EXPECT_EQ(messages[0].icon, MessageIcon::Error);
    // None of the three files changes, not even the texts, although the new ones differ.
    EXPECT_EQ(dir.read("options.dat"), old);
    EXPECT_EQ(dir.read("BotInfo.txt"), "old info");
    EXPECT_EQ(dir.read("BotHello.txt"), "old hello");
}

TEST(SettingsFile, GarbageFilesOfAnySizeLoadWithinTheLimits) {
    // A fixed seed makes every run read the same files.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    // The sizes sit on and around the field boundaries, plus one oversized file.
    for (std::size_t size : {1, 8, 40, 73, 200, 332, 346, 379, 395, 411, 412, 413, 2000}) {
        for (int round = 0; round < 20; ++round) {
            test::TempDir dir;
            std::string file(size, '\0');
            for (char& c : file)
                c = static_cast<char>(byte(random));
            // Even rounds carry the signature, so the random switch bytes are read too; odd rounds
            // load without it.
            if (round % 2 == 0 && size >= 3) file.replace(1, 2, "PT");
            dir.write("options.dat", file);
            const LoadedSettings loaded = loadSettings(dir.path());
            const Settings& s = loaded.settings;
            // Whatever the bytes, loading must keep these limits. Passwords and folder are at most
            // 31 bytes, and the folder is letters only and never empty. Periods are repaired so
            // the timeout lies between zero and the ping period. At least one speed flag is on.
            EXPECT_LE(s.adminPassword.size(), 31u);
            EXPECT_LE(s.moderatorPassword.size(), 31u);
            EXPECT_NE(s.reconnectPeriodSec, 0);
            EXPECT_GT(s.pingTimeoutSec, 0);
            EXPECT_LT(s.pingTimeoutSec, s.pingPeriodSec);
            EXPECT_TRUE(s.chatSpeedSlow || s.chatSpeedMedium || s.chatSpeedFast);
            EXPECT_FALSE(s.contactFolderName.empty());
            EXPECT_LE(s.contactFolderName.size(), 31u);
            for (char c : s.contactFolderName)
                EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << c;
            EXPECT_LE(readStoredIcqPassword(dir.path()).password.size(), 31u);
        }
    }
}

} // namespace
} // namespace velmora
