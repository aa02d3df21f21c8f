// SPDX-License-Identifier: GPL-3.0-or-later
// The velmora executable as a process: without a display it says so and exits with 2; a stop
// signal runs the orderly shut-down that writes the files.
#include "support/temp_dir.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>

namespace velmora {
namespace {

// Upper bounds in milliseconds: the start wait is passed to waitForStarted, and the exit wait to
// every waitForFinished that expects the process to end.
constexpr int kStartWaitMs = 30000;
constexpr int kExitWaitMs = 60000;

// Starts from the test process's own environment and drops each named variable, so the child
// inherits everything else unchanged.
QProcessEnvironment environmentWithout(std::initializer_list<const char*> names) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : names)
        environment.remove(name);
    return environment;
}

// The child gets an empty working folder and none of the three display variables; it must exit
// normally with code 2, write one stderr line naming velmora-bot, and leave options.dat unwritten.
TEST(Program, WithoutADisplayItNamesTheBotAndExitsWithTwo) {
    test::TempDir folder;
    QProcess velmora;
    velmora.setWorkingDirectory(QString::fromStdString(folder.path().string()));
    velmora.setProcessEnvironment(environmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}));
    velmora.start(VELMORA_BINARY, {});
    ASSERT_TRUE(velmora.waitForFinished(kExitWaitMs));
    EXPECT_EQ(velmora.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(velmora.exitCode(), 2);
    const QString error = QString::fromUtf8(velmora.readAllStandardError());
    EXPECT_TRUE(error.contains("velmora-bot")) << error.toStdString();
    EXPECT_EQ(error.count('\n'), 1) << "one line";
    EXPECT_FALSE(folder.exists("options.dat")) << "nothing written";
}

TEST(Program, StopSignalsShutDownInOrder) {
    // Each signal gets its own fresh folder and process, so files left by the SIGTERM round can't
    // satisfy the SIGINT round's checks.
    for (const int signal : {SIGTERM, SIGINT}) {
        test::TempDir folder;
        QProcess velmora;
        velmora.setWorkingDirectory(QString::fromStdString(folder.path().string()));
        QProcessEnvironment environment = environmentWithout({"DISPLAY", "WAYLAND_DISPLAY"});
        // The offscreen platform lets the program start fully with no display at all.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        velmora.setProcessEnvironment(environment);
        velmora.start(VELMORA_BINARY, {});
        ASSERT_TRUE(velmora.waitForStarted(kStartWaitMs));
        // ChatHist.txt is opened at the end of the start-up: the program is up once it exists.
        for (int wait = 0; wait < 300 && !folder.exists("ChatHist.txt"); ++wait)
            velmora.waitForFinished(100);
        // The polling above is up to 300 waits of 100 ms, about 30 s; if the file never appears,
        // the signal would reach a program that hasn't finished starting.
        ASSERT_TRUE(folder.exists("ChatHist.txt"));
        ::kill(static_cast<pid_t>(velmora.processId()), signal);
        // A process killed by the signal would be reported as a crash; NormalExit with code 0
        // shows the signal was caught and led to an ordinary exit.
        ASSERT_TRUE(velmora.waitForFinished(kExitWaitMs));
        EXPECT_EQ(velmora.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(velmora.exitCode(), 0) << signal;
        // These are the files the shut-down writes into the empty folder: options.dat at its fixed
        // size, banfile.txt, and Commands.ini with its 30-command count in CR LF lines.
        EXPECT_EQ(folder.read("options.dat").size(), 413u) << signal;
        EXPECT_TRUE(folder.exists("banfile.txt"));
        EXPECT_NE(folder.read("Commands.ini").find("count=30\r\n"), std::string::npos);
    }
}

} // namespace
} // namespace velmora
