/*
 * Runs library::MultiPathSync on real folders of a Wine prefix and checks the outcome on disk, in
 * the log and in the button callback. Each test builds its own MultiPathWorld, sets the game
 * paths, writes files and then starts the sync. The end of a run comes as the finished signal,
 * possibly after SyncMultiPath has returned, so the copied files are read only once that signal
 * was seen.
 */
#include "library/multi_path_sync.h"
#include "support/test_world.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Three game folders of the Wine prefix; the first is the current one.
struct MultiPathWorld
{
    TestWorld world;
    // Members are built in declaration order: world must come before the context and folders made
    // from it, and the context before sync, which is given a reference to it. Destruction runs in
    // reverse, so sync goes first.
    std::unique_ptr<core::AppContext> context = world.makeContext();
    QString current = world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    QString second = world.makeWindowsFolder("C:\\Games\\World_of_Tanks_EU");
    int buttonChanges = 0;
    // Counts calls and ignores the value passed, so a disable followed by an enable gives 2.
    library::MultiPathSync sync {*context, [this](bool) { ++buttonChanges; }};

    MultiPathWorld()
    {
        context->GameDir = current;
        context->flags.AdminMode = true;
    }

    void setPaths(const QStringList &paths) { context->settings.values().gamePaths = paths; }

    bool runSync()
    {
        // The spy must exist before the sync starts. If finished is emitted inside SyncMultiPath,
        // count() is already 1; wait() alone would look for a further signal and fail after 10
        // seconds.
        QSignalSpy finished(&sync, &library::MultiPathSync::finished);
        sync.SyncMultiPath();
        return finished.count() || finished.wait(10000);
    }

    // Every file below folder, relative to it, with its content.
    static QMap<QString, QByteArray> tree(const QString &folder)
    {
        // Sorted by relative path, so two trees compare equal whatever order the iterator
        // delivers. Empty folders leave no entry, and a folder that does not exist gives an empty
        // map.
        QMap<QString, QByteArray> files;
        QDir dir(folder);
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(dir.relativeFilePath(path), readBytes(path));
        }
        return files;
    }
    bool logged(const QString &line) const { return context->log.lines().contains(line); }
};

TEST(MultiPathSync, TheOtherPathEndsAsAnExactCopyOfTheCurrentModFolders)
{
    MultiPathWorld w;
    w.setPaths({"C:\\Games\\World_of_Tanks", "C:\\Games\\World_of_Tanks_EU"});
    writeBytes(w.current + "/mods/1.24.0.0/a.wotmod", "a");
    writeBytes(w.current + "/res_mods/1.24.0.0/gui/b.xml", "b-new");
    writeBytes(w.current + "/res_mods/configs/xvm/c.xc", "c");
    writeBytes(w.current + "/game.txt", "not a mod folder");
    // The other installation holds an older state, with a folder spelt differently.
    writeBytes(w.second + "/Res_Mods/1.24.0.0/gui/b.xml", "b-old");
    // Exists only in the other installation, so the trees match only if the sync also deletes, not
    // just copies.
    writeBytes(w.second + "/mods/1.23.0.0/stale.wotmod", "stale");
    writeBytes(w.second + "/own.txt", "kept");

    ASSERT_TRUE(w.runSync());
    EXPECT_EQ(MultiPathWorld::tree(w.second + "/mods"), MultiPathWorld::tree(w.current + "/mods"));
    EXPECT_EQ(MultiPathWorld::tree(w.second + "/res_mods"), MultiPathWorld::tree(w.current + "/res_mods"));
    EXPECT_FALSE(QFileInfo::exists(w.second + "/Res_Mods"));
    EXPECT_FALSE(QFileInfo::exists(w.second + "/game.txt"));
    EXPECT_EQ(readBytes(w.second + "/own.txt"), "kept");
    // One file was written here; a copy in the wrong direction would add stale.wotmod and make it
    // 2.
    EXPECT_EQ(MultiPathWorld::tree(w.current + "/mods").size(), 1); // the current folder is untouched
    EXPECT_TRUE(w.logged("INFO: Start Sync Multi Path installations"));
    EXPECT_EQ(w.context->log.lastLine(), "INFO: Sync Multi Paths finish");
    EXPECT_EQ(w.buttonChanges, 2); // disabled during the preparation, then enabled again
}

TEST(MultiPathSync, AMissingSecondPathIsSkippedWithALogLine)
{
    MultiPathWorld w;
    const QString gone = "C:\\Games\\Removed_WoT";
    // The missing path stands before the valid one, so the copy checked below also shows that the
    // run goes on after skipping it.
    w.setPaths({"C:\\Games\\World_of_Tanks", gone, "C:\\Games\\World_of_Tanks_EU"});
    writeBytes(w.current + "/mods/1.24.0.0/a.wotmod", "a");
    ASSERT_TRUE(w.runSync());
    EXPECT_FALSE(QFileInfo::exists(w.world.prefix() + "/drive_c/Games/Removed_WoT"));
    EXPECT_EQ(readBytes(w.second + "/mods/1.24.0.0/a.wotmod"), "a");
    const QString local = w.world.prefix() + "/drive_c/Games/Removed_WoT";
    EXPECT_TRUE(w.logged("ADMIN_INFO: Sync Multi Paths: DOESNT EXISTS" + local));
}

TEST(MultiPathSync, TheCurrentFolderUnderAnotherSpellingIsNoOtherPath)
{
    MultiPathWorld w;
    // Letter case, a trailing separator and a link: each is the current installation itself.
    const QString link = w.world.root() + "/wot-link";
    ASSERT_TRUE(QFile::link(w.current, link));
    w.setPaths({"C:\\Games\\World_of_Tanks", "C:\\GAMES\\world_of_tanks\\", link, "", "C:\\Games\\World_of_Tanks"});
    writeBytes(w.current + "/mods/1.24.0.0/a.wotmod", "a");
    // Four of the five entries lead to the current folder and one is empty, so nothing remains. An
    // entry that slipped through would make the current folder its own target.
    EXPECT_TRUE(library::OtherGamePaths(*w.context).isEmpty());
    ASSERT_TRUE(w.runSync());
    EXPECT_EQ(readBytes(w.current + "/mods/1.24.0.0/a.wotmod"), "a");
    // A single path: nothing is prepared, only the end is logged.
    EXPECT_FALSE(w.logged("INFO: Start Sync Multi Path installations"));
    EXPECT_EQ(w.context->log.lastLine(), "INFO: Sync Multi Paths finish");
    EXPECT_EQ(w.buttonChanges, 0);
}

TEST(MultiPathSync, ARequestDuringARunIsCarriedOutAfterIt)
{
    MultiPathWorld w;
    w.setPaths({"C:\\Games\\World_of_Tanks", "C:\\Games\\World_of_Tanks_EU"});
    writeBytes(w.current + "/mods/1.24.0.0/a.wotmod", "a");
    // One spy covers both requests, so its count tells whether the second got a run of its own.
    QSignalSpy finished(&w.sync, &library::MultiPathSync::finished);
    w.sync.SyncMultiPath();
    writeBytes(w.current + "/mods/1.24.0.0/later.wotmod", "later"); // installed meanwhile
    w.sync.SyncMultiPath();
    EXPECT_TRUE(w.sync.running());
    // Each wait() returns after one signal, so the loop goes on until both runs have ended. The
    // later file is certain to be copied only by the second.
    while (finished.count() < 2)
        ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(w.sync.running());
    EXPECT_EQ(readBytes(w.second + "/mods/1.24.0.0/later.wotmod"), "later");
}

} // namespace
