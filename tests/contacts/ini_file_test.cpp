// SPDX-License-Identifier: GPL-3.0-or-later
#include "contacts/ini_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(IniFile, WritesCrLfWithoutSpacesInInsertionOrder) {
    IniFile ini;
    ini.setValue("Meta", "count", "2");
    ini.setValue("Name", "2", "/out");
    ini.setValue("Name", "1", "/in");
    EXPECT_EQ(ini.toBytes(), "[Meta]\r\ncount=2\r\n[Name]\r\n2=/out\r\n1=/in\r\n");
}

TEST(IniFile, Windows1251BytesPassThroughAndLookupsIgnoreCase) {
    IniFile ini;
    ini.loadBytes("[accounts]\r\nCOUNT=1\r\nname0=\xC2\xE0\xF1\xFF\r\n");
    EXPECT_EQ(ini.intValue("Accounts", "count", 0), 1);
    EXPECT_EQ(ini.value("Accounts", "Name0"), "\xC2\xE0\xF1\xFF");
    ini.setValue("Accounts", "Name0", "\xFF\xFE");
    EXPECT_NE(ini.toBytes().find("name0=\xFF\xFE\r\n"), std::string::npos);
}

TEST(IniFile, MissingKeysAndBadNumbersGiveTheFallback) {
    IniFile ini;
    ini.loadBytes("[A]\nn=12x\nm=\nbig=99999999999999999999999\nneg=-3\n");
    EXPECT_EQ(ini.intValue("A", "n", 7), 7);
    EXPECT_EQ(ini.intValue("A", "m", 7), 7);
    EXPECT_EQ(ini.intValue("A", "big", 7), 7);
    EXPECT_EQ(ini.intValue("A", "neg", 7), -3);
    EXPECT_EQ(ini.intValue("B", "n", 5), 5);
    EXPECT_EQ(ini.value("A", "missing", "d"), "d");
    EXPECT_FALSE(ini.hasKey("A", "missing"));
}

TEST(IniFile, GarbageLoadsWhatIsValid) {
    IniFile ini;
    const std::string garbage("\x00\xFF[\n=\n[[x\nkey\n[S]\nk=v\n\x01\x02", 22);
    ini.loadBytes(garbage);
    EXPECT_EQ(ini.value("S", "k"), "v");
}

TEST(IniFile, AnUnclosedSectionLineIsNoHeader) {
    IniFile ini;
    for (const char* text : {"[User]\r\nUIN=5\r\n[Accounts\r\ncount=1\r\n",
                             "[Acco\r[User]\r\nUIN=5\r\n"}) { // a lone CR ends a line too
        ini.loadBytes(text);
        EXPECT_EQ(ini.value("User", "UIN"), "5") << text;
        const std::string written = ini.toBytes();
        IniFile reread;
        reread.loadBytes(written);
        EXPECT_EQ(reread.toBytes(), written) << text; // no stray line grows with every save
    }
}

TEST(IniFile, DeleteKeyKeepsOtherSectionsAndSavesAtomically) {
    test::TempDir dir;
    dir.write("x.ini", "[User]\r\nUIN=5\r\n[Accounts]\r\ncount=1\r\nUIN0=7\r\n");
    IniFile ini;
    ASSERT_TRUE(ini.loadFile(dir.file("x.ini")));
    ini.deleteKey("Accounts", "UIN0");
    ini.setValue("Accounts", "count", "0");
    ASSERT_TRUE(ini.saveFile(dir.file("x.ini")));
    EXPECT_EQ(dir.read("x.ini"), "[User]\r\nUIN=5\r\n[Accounts]\r\ncount=0\r\n");
    EXPECT_EQ(ini.keys("Accounts"), std::vector<std::string>{"count"});
}

TEST(IniFile, MissingFileReadsAsEmpty) {
    test::TempDir dir;
    IniFile ini;
    ini.setValue("A", "b", "c");
    EXPECT_FALSE(ini.loadFile(dir.file("missing.ini")));
    EXPECT_FALSE(ini.hasKey("A", "b"));
}

} // namespace
} // namespace velmora
