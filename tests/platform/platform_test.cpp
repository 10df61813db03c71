/*
 * Checks that Platform::create returns services that work together on one prefix: a path read from
 * the registry is passed to the folders service, which finds it on disk.
 */
#include "platform/platform.h"

#include "platform_fixture.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace platform_test;

namespace {

// Platform::create wires the services to the prefix WINEPREFIX names.
TEST(Platform, CreateUsesTheWinePrefixOfTheEnvironment)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString prefix = QFileInfo(temp.path()).canonicalFilePath();
    makeDir(prefix + "/drive_c/Games/World_of_Tanks");
    // Backslashes are escaped twice, once for C++ and once for the registry format, so four here
    // stand for one in the key.
    writeFile(prefix + "/user.reg",
        "WINE REGISTRY Version 2\n"
        "[Software\\\\Wargaming.net\\\\Launcher\\\\Apps\\\\wot] 1\n"
        "\"1\"=\"C:\\\\games\\\\world_of_tanks\"\n");
    // Must be set before create, which is given no prefix here.
    const ScopedEnv wine("WINEPREFIX", prefix);

    const platform::Platform platform = platform::Platform::create({});
    const auto folder = platform.registry->stringValue(
        platform::Registry::Hive::CurrentUser, "Software\\Wargaming.net\\Launcher\\Apps\\wot", "1");
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(platform.folders->localPath(*folder), prefix + "/drive_c/Games/World_of_Tanks");
    // The test program itself is the one process sure to be running.
    EXPECT_TRUE(platform.processes->isRunning(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
    EXPECT_NE(platform.shell, nullptr);
    EXPECT_NE(platform.media, nullptr);
}

} // namespace
