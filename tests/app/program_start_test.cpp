// SPDX-License-Identifier: GPL-3.0-or-later
// The programs' common options and the data folder's check.
#include "app/data_dir.h"
#include "app/program_options.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {
namespace {

// Puts a program name in argv[0]'s place, which the parser skips, then passes the list as
// argc/argv. The vector is a copy, so the cases' own lists stay unchanged.
ProgramOptions parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "program");
    return parseProgramOptions(static_cast<int>(arguments.size()), arguments.data());
}

TEST(ProgramOptions, SplitsCommonOptionsFromTheProgramsOwnAndTheOperands) {
    struct Case {
        std::vector<const char*> arguments;
        std::string dataDir;
        bool help, version;
        std::vector<std::string> options, operands;
    };
    // Options are taken only until the first argument not starting with "-", or until "--"; a lone
    // "-" is an operand. "--data-dir" takes the next argument or the text after its "=", and a
    // later one wins. An unknown dash argument goes to options without a value, so in "-platform
    // offscreen" the second word becomes the first operand. Trace: {"--bot-on", "--data-dir", "d",
    // "1", "pw", "Nick"} gives option "--bot-on", folder "d" and operands "1", "pw", "Nick".
    const Case cases[] = {
        {{}, "", false, false, {}, {}},
        {{"--data-dir", "/var/lib/velmora/a"}, "/var/lib/velmora/a", false, false, {}, {}},
        {{"--data-dir=rel/dir", "--bot-on"}, "rel/dir", false, false, {"--bot-on"}, {}},
        {{"--bot-on", "--data-dir", "d", "1", "pw", "Nick"},
         "d",
         false,
         false,
         {"--bot-on"},
         {"1", "pw", "Nick"}},
        // After the first operand or "--" nothing is an option, not even our own.
        {{"1", "--data-dir", "d"}, "", false, false, {}, {"1", "--data-dir", "d"}},
        {{"--", "--help", "-x"}, "", false, false, {}, {"--help", "-x"}},
        {{"--help", "--version", "-platform", "offscreen"}, "", true, true, {"-platform"}, {"offscreen"}},
        {{"--data-dir", "a", "--data-dir", "b"}, "b", false, false, {}, {}},
        {{"-", "x"}, "", false, false, {}, {"-", "x"}},
    };
    for (const Case& c : cases) {
        const ProgramOptions parsed = parse(c.arguments);
        // Printing the input vector tags each failure with the case it came from.
        const std::string shown = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(parsed.error, "") << shown;
        // Comparing the path's string shows that a relative folder such as "rel/dir" is kept as
        // typed.
        EXPECT_EQ(parsed.dataDir.string(), c.dataDir) << shown;
        EXPECT_EQ(parsed.help, c.help) << shown;
        EXPECT_EQ(parsed.version, c.version) << shown;
        EXPECT_EQ(parsed.options, c.options) << shown;
        EXPECT_EQ(parsed.operands, c.operands) << shown;
    }
}

TEST(ProgramOptions, DataDirWithoutAFolderIsAnError) {
    for (const std::vector<const char*>& arguments : {std::vector<const char*>{"--data-dir"},
                                                      {"--data-dir="},
                                                      {"--data-dir", ""},
                                                      {"--bot-on", "--data-dir"}}) {
        // A missing folder, an empty "=" and an empty next argument all give the same message,
        // even when another option comes first.
        EXPECT_EQ(parse(arguments).error, "--data-dir needs a folder") << ::testing::PrintToString(arguments);
    }
}

TEST(ProgramOptions, AProgramsOwnValueOptionsTakeTheNextArgumentOrWhatFollowsTheirEqualsSign) {
    // The names passed as the third argument become value options for this parse only. Each takes
    // the next argument, even one starting with a dash, or the text after its first "=".
    constexpr std::string_view kNames[] = {"--admin-password", "--moderator-password"};
    const auto parseWith = [&kNames](std::vector<const char*> arguments) {
        arguments.insert(arguments.begin(), "program");
        return parseProgramOptions(static_cast<int>(arguments.size()), arguments.data(), kNames);
    };
    using Values = std::map<std::string, std::string, std::less<>>;
    struct Case {
        std::vector<const char*> arguments;
        Values values;
        std::vector<std::string> options, operands;
    };
    // "--moderator-password=m=2" splits at the first "=", so the value is "m=2". A name must match
    // whole: "--admin-passwords" is an unknown flag, and "x" after it is the first operand. In the
    // second case the first value "--bot-on" is replaced by the later "-x", and the final
    // "--bot-on" is an option.
    const Case cases[] = {
        {{"--admin-password", "a1", "--moderator-password=m=2"},
         {{"--admin-password", "a1"}, {"--moderator-password", "m=2"}},
         {},
         {}},
        // A value may look like an option; the later of two counts.
        {{"--admin-password", "--bot-on", "--admin-password", "-x", "--bot-on"},
         {{"--admin-password", "-x"}},
         {"--bot-on"},
         {}},
        {{"--admin-passwords", "x", "1"}, {}, {"--admin-passwords"}, {"x", "1"}},
        {{"--bot-on", "--moderator-password", "m", "1", "pw", "Nick"},
         {{"--moderator-password", "m"}},
         {"--bot-on"},
         {"1", "pw", "Nick"}},
        {{"1", "--admin-password", "a"}, {}, {}, {"1", "--admin-password", "a"}},
    };
    for (const Case& c : cases) {
        const ProgramOptions parsed = parseWith(c.arguments);
        const std::string shown = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(parsed.error, "") << shown;
        // values is keyed by the option's full name, dashes included.
        EXPECT_EQ(parsed.values, c.values) << shown;
        EXPECT_EQ(parsed.options, c.options) << shown;
        EXPECT_EQ(parsed.operands, c.operands) << shown;
    }
    // A value option with nothing after it, an empty "=" or an empty next argument fails, and the
    // message names that option.
    for (const std::vector<const char*>& arguments :
         {std::vector<const char*>{"--admin-password"}, {"--admin-password="}, {"--admin-password", ""}})
        EXPECT_EQ(parseWith(arguments).error, "--admin-password needs a value")
            << ::testing::PrintToString(arguments);
    // Another program does not know the option: it is one of its own, the value an operand.
    EXPECT_EQ(parse({"--admin-password", "a"}).options, std::vector<std::string>{"--admin-password"});
}

TEST(DataDir, AnExistingWritableFolderIsUsableAndMadeAbsolute) {
    test::TempDir folder;
    // The check only inspects the folder, and its result carries the folder it used.
    const DataDirCheck check = checkDataDir(folder.path());
    EXPECT_TRUE(check.usable()) << check.problem;
    EXPECT_EQ(check.folder, folder.path());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "the check creates nothing";

    // No folder given is the current directory, usable or not.
    const DataDirCheck current = checkDataDir({});
    // An empty path stands for the working directory, returned as its absolute path.
    EXPECT_EQ(current.folder, std::filesystem::current_path());
    // Only the problem is compared, because the working directory may or may not be writable where
    // the test runs.
    EXPECT_EQ(current.problem, checkDataDir(std::filesystem::current_path()).problem);
}

TEST(DataDir, MissingFoldersFilesAndPathsThroughFilesAreRefusedWithTheirReason) {
    test::TempDir folder;
    folder.write("plain", "x");
    const struct {
        std::filesystem::path path;
        std::string problem;
    } cases[] = {
        {folder.file("absent"), "does not exist"},
        {folder.file("absent") / "deeper", "does not exist"},
        {folder.file("plain") / "sub", "does not exist"},
        {folder.file("plain"), "is not a folder"},
    };
    // A path running through a regular file reports "does not exist"; only the file itself gets
    // "is not a folder".
    for (const auto& c : cases) {
        const DataDirCheck check = checkDataDir(c.path);
        EXPECT_FALSE(check.usable()) << c.path;
        EXPECT_EQ(check.problem, c.problem) << c.path;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.file("absent"))) << "a missing folder is not created";
}

TEST(DataDir, AFolderWithoutWritePermissionIsRefused) {
    // Permissions do not stop root; the package test covers this case as an unprivileged user.
    if (geteuid() == 0) GTEST_SKIP() << "root may write to any folder on a writable mount";
    test::TempDir folder;
    // Only the owner's write bit is removed, so the folder can still be read and listed.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    const DataDirCheck check = checkDataDir(folder.path());
    EXPECT_FALSE(check.usable());
    // The problem text has the system's error text after a colon.
    EXPECT_EQ(check.problem, "is not writable: Permission denied");
}

} // namespace
} // namespace velmora
