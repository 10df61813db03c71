/*
 * Runs RestoreRaceBackup on a game folder that still holds a res_mods_vnb while race mode is off,
 * once with res_mods as a real folder and once as a link. Each test builds its own world, so they
 * share no files.
 */
#include "core/data_store.h"
#include "maintenance/race_mode.h"
#include "support/test_world.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(RaceBackup, LeftoverBackupReplacesResModsAndIsDeleted)
{
    TestWorld world;
    const QString game = world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    auto context = world.makeContext();
    ASSERT_TRUE((core::PrepareDataStore(*context) == core::PrepareResult::Ready));
    writeBytes(game + "/WorldOfTanks.exe", "MZ");
    writeBytes(game + "/res_mods/race_only.txt", "race");
    writeBytes(game + "/res_mods_vnb/1.24/mine.txt", "mine");

    // The backup folder alone does not count as race mode being on.
    EXPECT_FALSE(maintenance::raceModeOn(game));
    maintenance::RestoreRaceBackup(*context);
    processEvents();
    EXPECT_EQ(readBytes(game + "/res_mods/1.24/mine.txt"), "mine");
    // A merge of both folders would also bring mine.txt back, but would leave this file behind.
    EXPECT_FALSE(QFileInfo::exists(game + "/res_mods/race_only.txt"));
    EXPECT_FALSE(QFileInfo::exists(game + "/res_mods_vnb"));
    const QStringList &log = context->log.lines();
    EXPECT_TRUE(log.contains("DANGER: Race mod is disabled but Old res_mods Backup found! --> restore backup now"));
    EXPECT_EQ(log.last(), "INFO: res_Mod Backup loaded");

    // On without any backup present; the label drops the line ending, so "2.1\r\n" gives "2.1".
    writeBytes(game + "/res_mods/version.txt", "2.1\r\n");
    EXPECT_TRUE(maintenance::raceModeOn(game));
    EXPECT_EQ(maintenance::raceVersionLabel(game + "/res_mods/version.txt"), "2.1");
    EXPECT_EQ(maintenance::raceVersionLabel(game + "/missing.txt"), "VE");
}

TEST(RaceBackup, ALinkedResModsGoesAsTheLinkAndItsTargetStays)
{
    TestWorld world;
    const QString game = world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    auto context = world.makeContext();
    ASSERT_TRUE((core::PrepareDataStore(*context) == core::PrepareResult::Ready));
    writeBytes(game + "/WorldOfTanks.exe", "MZ");
    writeBytes(world.root() + "/outside/keep.txt", "keep");
    ASSERT_TRUE(QFile::link(world.root() + "/outside", game + "/res_mods"));
    writeBytes(game + "/res_mods_vnb/1.24/mine.txt", "mine");

    maintenance::RestoreRaceBackup(*context);
    // Deleting through the link would have removed this file.
    EXPECT_EQ(readBytes(world.root() + "/outside/keep.txt"), "keep");
    // Had the link stayed, mine.txt would still be readable below, but stored in the outside
    // folder.
    EXPECT_FALSE(QFileInfo(game + "/res_mods").isSymLink());
    EXPECT_EQ(readBytes(game + "/res_mods/1.24/mine.txt"), "mine");
    EXPECT_FALSE(QFileInfo::exists(game + "/res_mods_vnb"));
}
