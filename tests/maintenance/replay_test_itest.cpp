#include "maintenance/replay_test.h"
#include "maintenance_world.h"
#include "support/ftp_test_server.h"
#include "support/threads.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A game folder with replays, a server with the test replay, and a runner that records what
// the game was started with.
struct ReplayWorld
{
    support::FtpTestServer server;
    MaintenanceWorld w {builtinFor(server), true};
    maintenance::ReplayTest test {*w.context};

    ReplayWorld()
    {
        writeBytes(w.game + "/replays/sub/20240202_germany.wotreplay", "sub-folder replay");
        writeBytes(serverReplay(), "the server's test replay");
    }

    QString serverReplay() const { return server.root() + "/Brelan4/Varnok/server.wotreplay"; }
    QString localReplay() const { return w.data("IMG/server.wotreplay"); }

    // Waits for the action's end; true when the button may be pressed again.
    bool waitForEnd()
    {
        QSignalSpy ended(&test, &maintenance::ReplayTest::ended);
        EXPECT_TRUE(ended.wait(30000));
        return !ended.isEmpty() && ended.first().first().toBool();
    }

    // "<working folder>|<program> <arguments>" of the last start.
    QString started() const
    {
        QElapsedTimer waited;
        waited.start();
        support::waitUntil(
            [this, &waited] { return QFileInfo::exists(w.world.startedLog()) || waited.elapsed() > 20000; }, 20);
        return QString::fromUtf8(readBytes(w.world.startedLog())).trimmed();
    }

    QString expectedStart(const QString &windowsReplay) const
    {
        return w.game + "|" + w.game + "/WorldOfTanks.exe " + windowsReplay;
    }

    // The path as the game sees it through the Z: drive (the whole file system).
    static QString throughZ(const QString &path) { return "Z:" + QString(path).replace('/', '\\'); }
};

TEST(ReplayTest, TheFolderAndItsSubFoldersAreListedWithTheirPaths)
{
    ReplayWorld r;
    writeBytes(r.w.game + "/replays/notes.txt", "not a replay");
    writeBytes(r.w.game + "/replays/UPPER.WOTREPLAY", "upper");
    const auto found = maintenance::FindUserReplays(r.w.game);
    ASSERT_TRUE(found);
    QStringList listed;
    for (const maintenance::UserReplay &replay : *found) {
        listed << replay.name;
        EXPECT_TRUE(replay.path.endsWith("/" + replay.name));
        EXPECT_TRUE(QFileInfo::exists(replay.path));
    }
    listed.sort();
    EXPECT_EQ(listed,
        (QStringList {
            "20230101_uk.wotreplay", "20240101_ussr.wotreplay", "20240202_germany.wotreplay", "UPPER.WOTREPLAY"}));
    EXPECT_FALSE(maintenance::FindUserReplays(r.w.game + "/nowhere"));
    EXPECT_FALSE(maintenance::FindUserReplays(""));
}

TEST(ReplayTest, ASubFolderReplayPlaysThroughItsCopy)
{
    ReplayWorld r;
    ASSERT_TRUE(r.test.PlayUserReplay(r.w.game + "/replays/sub/20240202_germany.wotreplay"));
    EXPECT_FALSE(r.test.PlayUserReplay(r.w.game + "/replays/20240101_ussr.wotreplay")); // one at a time
    EXPECT_EQ(readBytes(r.w.data("IMG/User.wotreplay")), "sub-folder replay");
    EXPECT_EQ(r.started(), r.expectedStart(ReplayWorld::throughZ(r.w.data("IMG/User.wotreplay"))));
    EXPECT_TRUE(r.waitForEnd());
}

TEST(ReplayTest, TheServerReplayIsFetchedOnlyWhenItsSizeDiffers)
{
    ReplayWorld r;
    // Equal size: the local copy is used and nothing is downloaded.
    writeBytes(r.localReplay(), QByteArray(readBytes(r.serverReplay()).size(), 'x'));
    ASSERT_TRUE(r.test.PlayTestReplay());
    EXPECT_TRUE(r.waitForEnd());
    EXPECT_FALSE(r.server.log().contains("RETR"));
    EXPECT_EQ(readBytes(r.localReplay()), QByteArray(readBytes(r.serverReplay()).size(), 'x'));
    EXPECT_EQ(r.started(), r.expectedStart(ReplayWorld::throughZ(r.localReplay())));

    // Another size, or no copy: the server's file comes over the local one.
    for (const bool copyThere : {true, false}) {
        if (copyThere)
            writeBytes(r.localReplay(), "an older test replay");
        else
            QFile::remove(r.localReplay());
        QFile::remove(r.w.world.startedLog());
        ASSERT_TRUE(r.test.PlayTestReplay());
        EXPECT_TRUE(r.waitForEnd());
        EXPECT_EQ(readBytes(r.localReplay()), readBytes(r.serverReplay()));
        EXPECT_EQ(r.started(), r.expectedStart(ReplayWorld::throughZ(r.localReplay())));
    }
    EXPECT_TRUE(r.server.log().contains("RETR"));
}

TEST(ReplayTest, WithoutAServerReplayThePlayerIsToldToChooseTheirOwn)
{
    ReplayWorld r;
    QFile::remove(r.serverReplay());
    writeBytes(r.localReplay(), "old copy");
    ASSERT_TRUE(r.test.PlayTestReplay());
    EXPECT_FALSE(r.waitForEnd()); // the button waits for another choice
    const QString text = "ERROR: Server replay File not found on the Server. Please select one of your own Replays";
    EXPECT_EQ(r.w.log().last(), text);
    EXPECT_EQ(r.w.messages().last(), text);
    EXPECT_FALSE(QFileInfo::exists(r.w.world.startedLog()));
}

TEST(ReplayTest, TheGameSeesAReplayInsideDriveCAsADriveCPath)
{
    ReplayWorld r;
    // A data folder in the prefix's profile, as a Windows program's would be.
    r.w.context->DataDir = r.w.world.prefix() + "/drive_c/users/tester/AppData/Roaming/Varnok/";
    ASSERT_TRUE(r.test.PlayUserReplay(r.w.game + "/replays/20240101_ussr.wotreplay"));
    EXPECT_EQ(r.started(), r.expectedStart("C:\\users\\tester\\AppData\\Roaming\\Varnok\\IMG\\User.wotreplay"));
    r.waitForEnd();

    // Without a drive that reaches the data folder, the player is told and nothing starts.
    QFile::remove(r.w.world.startedLog());
    r.w.context->DataDir = r.w.world.dataHome() + "/Varnok/";
    QFile::remove(r.w.world.prefix() + "/dosdevices/z:");
    ASSERT_TRUE(r.test.PlayUserReplay(r.w.game + "/replays/20240101_ussr.wotreplay"));
    EXPECT_TRUE(r.w.log().last().startsWith("ERROR: No drive of the game's Wine prefix leads to the replay: "));
    EXPECT_TRUE(r.waitForEnd());
    EXPECT_FALSE(QFileInfo::exists(r.w.world.startedLog()));
}

} // namespace
