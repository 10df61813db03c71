#include "core/builtin_settings.h"
#include "support/test_world.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(BuiltinSettings, IniOverridesOnlyTheKeysItHolds)
{
    QTemporaryDir dir;
    const core::BuiltinSettings defaults;
    EXPECT_EQ(core::BuiltinSettings::load(dir.path()).host, defaults.host); // no file

    writeBytes(dir.filePath("varnok.ini"),
        "[server]\nhost=ftp.example.org\nport=2121\nbackupPort=abc\n"
        "[secrets]\ntesterPassword=t0p\n[platform]\nrunner=umu-run --x\n");
    const core::BuiltinSettings s = core::BuiltinSettings::load(dir.path());
    EXPECT_EQ(s.host, "ftp.example.org");
    EXPECT_EQ(s.port, 2121);
    EXPECT_EQ(s.backupPort, defaults.backupPort); // not a number: the default stays
    EXPECT_EQ(s.testerPassword, "t0p");
    EXPECT_EQ(s.adminPassword, defaults.adminPassword);
    EXPECT_EQ(s.runner, "umu-run --x");
    EXPECT_EQ(s.effectivePingHost(), "ftp.example.org");
}
