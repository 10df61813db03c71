/*
 * Checks how program arguments turn into start options or into an early end of the program. A
 * parse that lets the program go on returns a result to read the options from. One that ends it
 * returns an empty result, with the exit code in code: 0 after help or version, 2 after wrong
 * arguments. The folder passed beside the arguments is the configuration folder unless
 * --config-dir names another.
 */
#include "app/command_line.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(CommandLine, DefaultsHelpAndConfigFolder)
{
    QTemporaryDir dir;
    int code = -1;
    QString output;

    auto plain = app::parseCommandLine({"varnok"}, dir.path(), code, output);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->configFolder, dir.path());
    EXPECT_FALSE(plain->logToStderr);
    EXPECT_TRUE(plain->screenshot.isEmpty());

    // The default folder is "/x" here, so finding dir.path() in the result proves that the option
    // wins over it.
    auto chosen = app::parseCommandLine({"varnok", "--config-dir", dir.path(), "--log-stderr"}, "/x", code, output);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->configFolder, dir.path());
    EXPECT_TRUE(chosen->logToStderr);

    auto picture = app::parseCommandLine({"varnok", "--screenshot", "/tmp/main.png"}, dir.path(), code, output);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->screenshot, "/tmp/main.png");
    EXPECT_FALSE(app::parseCommandLine({"varnok", "--screenshot"}, dir.path(), code, output)); // no file
    EXPECT_EQ(code, 2);
    auto pictures = app::parseCommandLine({"varnok", "--screenshots", "/tmp/shots"}, dir.path(), code, output);
    ASSERT_TRUE(pictures);
    EXPECT_EQ(pictures->windowPictures, "/tmp/shots");
    EXPECT_TRUE(pictures->screenshot.isEmpty());

    EXPECT_FALSE(app::parseCommandLine({"varnok", "--help"}, "/x", code, output));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(output.contains("--config-dir"));
    EXPECT_TRUE(output.contains("--log-stderr"));

    // The folder named by --config-dir has to exist: a missing one is refused like an unknown
    // option.
    EXPECT_FALSE(app::parseCommandLine({"varnok", "--config-dir", dir.path() + "/missing"}, "/x", code, output));
    EXPECT_EQ(code, 2);
    EXPECT_FALSE(app::parseCommandLine({"varnok", "--bogus"}, "/x", code, output));
    EXPECT_EQ(code, 2);
}

TEST(CommandLine, VersionSaysWhoUpdatesThisCopy)
{
    int code = -1;
    QString output;
    EXPECT_FALSE(app::parseCommandLine({"varnok", "--version"}, "/x", code, output, core::Installation::Standalone));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(output, "Varnok v 1.0.2\n");

    // The first line stays the same for both kinds of installation; only the packaged one adds who
    // updates it.
    EXPECT_FALSE(
        app::parseCommandLine({"varnok", "--version"}, "/x", code, output, core::Installation::PackageManager));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(output, "Varnok v 1.0.2\nInstalled by the system's package manager, which also updates it.\n");
}

TEST(CommandLine, AfterUpdateTakesTheOldProcessAndTheHandoverFile)
{
    QTemporaryDir dir;
    int code = -1;
    QString output;
    auto started = app::parseCommandLine(
        {"varnok", "--config-dir", dir.path(), "--after-update", "4242", "/data/Update/handover.txt"}, "/x", code,
        output);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->configFolder, dir.path());
    EXPECT_EQ(started->afterUpdatePid, 4242);
    EXPECT_EQ(started->handoverFile, "/data/Update/handover.txt");

    auto plain = app::parseCommandLine({"varnok"}, dir.path(), code, output);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->afterUpdatePid, 0);

    // In turn: both values missing, a process id that is no number, a negative one, and an id
    // without the handover file.
    for (const QStringList &bad : {QStringList {"varnok", "--after-update"}, {"varnok", "--after-update", "x", "/f"},
             {"varnok", "--after-update", "-3", "/f"}, {"varnok", "--after-update", "12"}}) {
        EXPECT_FALSE(app::parseCommandLine(bad, dir.path(), code, output)) << bad.join(' ').toStdString();
        EXPECT_EQ(code, 2);
    }
}
