/*
 * Runs the start-up against a local FTP server and a temporary player's world and checks the
 * outcome through the recording view, the context and the log. The bool from run() tells whether
 * the start-up goes on; the server settings are handled on a thread that ends with
 * settingsThreadEnded, and continued follows if nothing holds the start-up back. Server files,
 * prepared answers and passwords must therefore be in place before run(). After it the tests wait
 * for a signal and mostly call processEvents(), so that queued calls arrive before the checks.
 */
#include "app/startup.h"
#include "core/server_config.h"
#include "recording_view.h"
#include "support/fake_game_process.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"
#include "support/threads.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A Setting_Server.txt: captions on even lines, values on odd ones.
QStringList serverSettings(const QString &version, const QString &gameVersion, const QString &status)
{
    QStringList lines;
    // Gives 32 entries, the number the start-up needs: index 0 is "caption 0", index 1 an empty
    // value, index 2 "caption 2". The assignments below use odd indexes, so the captions stay as
    // they are.
    for (int i = 0; i < 32; ++i)
        lines << (i % 2 ? QString() : QString("caption %1").arg(i));
    lines[1] = version;
    lines[3] = gameVersion;
    // Index 7 reaches the view as the number of columns, and index 27 ends up in the donation
    // label as "12 euro".
    lines[7] = "4";
    lines[11] = status;
    lines[17] = "https://discord.example/x";
    lines[23] = "https://home.example";
    lines[25] = "https://discord.example/blocked";
    lines[27] = "12";
    return lines;
}

// A server with the default server folder, and a player's world pointed at it.
struct StartupWorld
{
    // The order of the members matters: serverFolder is built from the server's root and game from
    // the world. Destruction runs the other way, so the view and the context go before the server
    // and the world they work with.
    support::FtpTestServer server;
    TestWorld world;
    QString game = world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    QString serverFolder = server.root() + "/Brelan4/Varnok";
    std::unique_ptr<core::AppContext> context;
    RecordingView view;

    StartupWorld(support::FtpServerOptions options = {})
        : server(options)
    {
        QDir().mkpath(serverFolder);
        setServerSettings(serverSettings(app::VersionIdentity, "1.24.0.0", "All fine"));
        core::BuiltinSettings builtin = builtinFor(server);
        // Both backup entries are loopback addresses, so a fall-back after a failed main
        // connection stays on this machine.
        builtin.backupDnsHost = "127.0.0.2"; // nothing listens there
        builtin.backupHost = "127.0.0.2";
        builtin.adminPassword = "built-in-admin-7Qx";
        context = world.makeContext(builtin);
    }

    // Replaces the file the constructor wrote. Call it before run(), or the start-up may already
    // have read the old one.
    void setServerSettings(const QStringList &lines) const
    {
        support::TextFile::write(serverFolder + "/Setting_Server.txt", lines, support::TextEncoding::Ansi);
    }
    void serverFile(const QString &name, const QByteArray &content) const
    {
        writeBytes(serverFolder + "/" + name, content);
    }
    QString dataDir() const { return world.dataHome() + "/Varnok/"; }
};

// Returns false if the signal doesn't come within 10 seconds. Counting starts when the spy is made
// here, so an emission before this call isn't seen; a test that must not miss one keeps its own
// spy from before run().
bool waitFor(QObject *sender, const char *signal)
{
    QSignalSpy spy(sender, signal);
    return spy.count() > 0 || spy.wait(10000);
}

} // namespace

TEST(Startup, RunsToTheThirdStageWithTheServerSettings)
{
    StartupWorld w;
    app::Startup startup(*w.context, w.view);
    startup.startTimerMs = 10;
    // Both spies exist before run(). The count() checks below then catch a signal that has already
    // come, where wait() alone would run to its limit and fail.
    QSignalSpy continued(&startup, &app::Startup::continued);
    QSignalSpy third(&startup, &app::Startup::thirdStageFinished);

    ASSERT_TRUE(startup.run());
    ASSERT_TRUE(continued.count() || continued.wait(10000));
    ASSERT_TRUE(third.count() || third.wait(10000));
    processEvents();

    EXPECT_TRUE(w.context->flags.ConnectedFlag);
    // Index 3 of the settings becomes the version folder, the version in the caption and the name
    // of the folders created under mods and res_mods.
    EXPECT_EQ(w.context->GameVersionDir, "1.24.0.0");
    EXPECT_EQ(w.view.caption, "  Varnok v 1.0.2                for WoT: 1.24.0.0");
    EXPECT_TRUE(QFileInfo(w.game + "/mods/1.24.0.0").isDir());
    EXPECT_TRUE(QFileInfo(w.game + "/res_mods/1.24.0.0").isDir());
    EXPECT_EQ(w.view.status, "All fine");
    EXPECT_EQ(w.view.columns, 4);
    EXPECT_EQ(w.view.discord, "https://discord.example/x");
    EXPECT_EQ(w.view.donation, "Donation in last 3 Month: 12 euro");
    EXPECT_TRUE(w.world.prompter.calls.isEmpty()); // same version: no update offered
    EXPECT_FALSE(w.context->flags.AdminMode);
    EXPECT_FALSE(w.context->log.lines().contains("ADMIN INFO:  CUS-0 OK"));
}

TEST(Startup, OtherServerVersionOffersTheUpdateAndContinuesWhenDeclined)
{
    StartupWorld w;
    w.setServerSettings(serverSettings("Varnok v 1.0.3", "1.25.0.0", ""));
    // Queued ahead, because the question is asked inside the start-up, where the test has no
    // chance to answer.
    w.world.prompter.queueAnswer(support::Prompter::No);
    app::Startup startup(*w.context, w.view);
    ASSERT_TRUE(startup.run());
    ASSERT_TRUE(waitFor(&startup, SIGNAL(continued())));
    ASSERT_EQ(w.world.prompter.calls.size(), 1);
    EXPECT_EQ(w.world.prompter.calls[0].text,
        "Varnok EXE Update available !\r\n\r\ninstalled: Varnok v 1.0.2\r\n"
        "available: Varnok v 1.0.3\r\n\r\nINSTALL NOW ?\r\n");
    // Declining the update holds nothing back: the game version from the server is taken over all
    // the same.
    EXPECT_EQ(w.context->GameVersionDir, "1.25.0.0");
}

// An accepted update passes the rest of the start-up to the hook as a callback, and continued
// isn't emitted until that is called. Even then the start-up goes on only if the race window isn't
// showing: the count is 1 with raceShowing false and stays 0 with it true.
TEST(Startup, AcceptedUpdateThatDoesNotHandOverContinuesAsDeclined)
{
    for (const bool raceShowing : {false, true}) {
        StartupWorld w;
        w.setServerSettings(serverSettings("Varnok v 1.0.3", "1.25.0.0", ""));
        w.world.prompter.queueAnswer(support::Prompter::Yes);
        QString offered;
        std::function<void()> notUpdated;
        app::StartupHooks hooks;
        // The hook just stores what it gets, so the test decides when the update has failed. It
        // captures by reference, which works because offered and notUpdated are declared before
        // startup and outlive it.
        hooks.startExeUpdate = [&](const QString &version, std::function<void()> next) {
            offered = version;
            notUpdated = std::move(next);
        };
        app::Startup startup(*w.context, w.view, hooks);
        QSignalSpy continued(&startup, &app::Startup::continued);
        ASSERT_TRUE(startup.run());
        // settingsThreadEnded is the signal to wait for, since continued must not have come at
        // this point.
        ASSERT_TRUE(waitFor(&startup, SIGNAL(settingsThreadEnded())));
        processEvents();
        EXPECT_EQ(offered, "Varnok v 1.0.3");
        EXPECT_EQ(continued.count(), 0); // the start-up waits for the update
        ASSERT_TRUE(notUpdated);
        w.view.raceShowing = raceShowing;
        notUpdated(); // refused or failed
        EXPECT_EQ(continued.count(), raceShowing ? 0 : 1) << raceShowing;
    }
}

// Either fault ends the settings thread without continued and without a question to the player.
// One ERROR line goes to the log, and the view gets the same line. mid(0, 20) keeps indexes 0 to
// 19, which gives the 20 in the expected text.
TEST(Startup, ShortOrMissingServerSettingsEndTheThreadWithTheReason)
{
    for (bool missing : {false, true}) {
        StartupWorld w;
        if (missing)
            QFile::remove(w.serverFolder + "/Setting_Server.txt");
        else
            w.setServerSettings(serverSettings(app::VersionIdentity, "1.24", "").mid(0, 20));
        app::Startup startup(*w.context, w.view);
        QSignalSpy continued(&startup, &app::Startup::continued);
        ASSERT_TRUE(startup.run());
        ASSERT_TRUE(waitFor(&startup, SIGNAL(settingsThreadEnded())));
        processEvents();
        EXPECT_EQ(continued.count(), 0);
        EXPECT_TRUE(w.world.prompter.calls.isEmpty());
        // For the missing file only the agreement between log and view is checked; the exact
        // wording is checked for the short one.
        const QStringList errors = w.context->log.lines().filter("ERROR: ");
        ASSERT_EQ(errors.size(), 1) << missing;
        EXPECT_TRUE(w.view.events.contains("startupError:" + errors[0])) << missing;
        if (!missing)
            EXPECT_EQ(errors[0], "ERROR: Setting_Server.txt has 20 lines, 32 are needed");
    }
}

TEST(Startup, BlockedServerStopsUsersButNotTheAdministrator)
{
    {
        StartupWorld w;
        w.serverFile("startmessage.txt", "Down for maintenance\r\nBLOCK\r\n\r\n");
        app::Startup startup(*w.context, w.view);
        EXPECT_FALSE(startup.run());
        EXPECT_TRUE(w.view.blocked);
        EXPECT_TRUE(w.view.events.contains("message:Down for maintenance"));
        // The settings are still fetched after the block, because the blocked view takes its
        // homepage and Discord links from them, at indexes 23 and 25.
        ASSERT_TRUE(waitFor(&startup, SIGNAL(settingsThreadEnded())));
        EXPECT_EQ(w.view.homepage, "https://home.example");
        EXPECT_EQ(w.view.blockedDiscord, "https://discord.example/blocked");
    }
    {
        StartupWorld w;
        w.serverFile("startmessage.txt", "Down for maintenance\r\nBLOCK\r\n\r\n");
        // The server is blocked as before, but this file claims the administrator role and the
        // typed password equals builtin.adminPassword. That sets AdminMode, and run() goes on in
        // spite of the BLOCK line.
        writeBytes(w.dataDir() + "Admin.txt", "Admin\r\n");
        w.view.passwordsToType = {"built-in-admin-7Qx"};
        app::Startup startup(*w.context, w.view);
        EXPECT_TRUE(startup.run());
        EXPECT_FALSE(w.view.blocked);
        EXPECT_TRUE(w.context->flags.AdminMode);
        EXPECT_TRUE(w.view.events.contains("password:This Brelan Server is Password protected|MAIN SERVER PASSWORD"));
        ASSERT_TRUE(waitFor(&startup, SIGNAL(continued())));
        processEvents();
        EXPECT_TRUE(w.context->log.lines().contains("ADMIN INFO:  CUS-0 OK"));
    }
}

TEST(Startup, RaceModeStopsAtTheRaceWindowWhileTheSettingsStillLoad)
{
    StartupWorld w;
    // This file in the game folder switches the start-up to race mode, and its first line is the
    // version the race window shows.
    writeBytes(w.game + "/res_mods/version.txt", "2.1\r\n");
    app::Startup startup(*w.context, w.view);
    EXPECT_FALSE(startup.run());
    EXPECT_TRUE(w.view.raceShowing);
    EXPECT_EQ(w.view.raceVersion, "2.1");
    // run() has already returned false, yet the settings thread carries on and fills
    // ServerSettings.
    ASSERT_TRUE(waitFor(&startup, SIGNAL(settingsThreadEnded())));
    processEvents();
    EXPECT_TRUE(w.context->log.lines().contains("INFO: SPECIAL RACE MOD ENABLED !"));
    EXPECT_EQ(w.context->ServerSettings.value(3), "1.24.0.0");
}

TEST(Startup, RunningGameAsksToCloseItFirst)
{
    StartupWorld w;
    FakeGameProcess game(*w.context, w.world.root());
    game.start();

    // The question has its own button captions; here the answer Yes ends the program, as the check
    // on ended shows.
    w.world.prompter.queueAnswer(support::Prompter::Yes);
    app::Startup startup(*w.context, w.view);
    EXPECT_FALSE(startup.run());
    // Comes before the first ASSERT, which leaves the test at once on failure and would skip this
    // call.
    game.end();
    ASSERT_EQ(w.world.prompter.calls.size(), 1);
    EXPECT_EQ(w.world.prompter.calls[0].caption, "Please close WoT first");
    EXPECT_EQ(w.world.prompter.calls[0].buttonCaptions, QStringList({"Close VN", "BugReport"}));
    EXPECT_TRUE(w.view.ended);
}

TEST(Startup, ServerConfigRedirectsToItsServerBehindItsPassword)
{
    StartupWorld w;
    support::FtpTestServer other;
    QDir().mkpath(other.root() + "/Other");
    support::TextFile::write(other.root() + "/Other/Setting_Server.txt",
        serverSettings(app::VersionIdentity, "9.9", "Other server"), support::TextEncoding::Ansi);
    // Each of these values shows up in a check below: serverRoot as ServerRoot, installFolderName
    // as the last part of DataDir, nickName as the caption. The status text comes from the
    // settings file on the other server, which proves that the start-up was redirected there.
    core::ServerConfig config;
    config.host = "127.0.0.1";
    config.port = other.port();
    config.user = other.user();
    config.password = other.password();
    config.serverRoot = "/Other";
    config.protection = "Sesam-42";
    config.adminPassword = "gcf-admin-9Zz";
    config.installFolderName = "OtherVarnok";
    config.nickName = "Other Server";
    support::TextFile::write(
        w.world.configFolder() + "/default.gcf", core::buildServerConfigLines(config), support::TextEncoding::Ansi);

    // Has to equal config.protection, or the start-up wouldn't get past the password prompt.
    w.view.passwordsToType = {"Sesam-42"};
    app::Startup startup(*w.context, w.view);
    ASSERT_TRUE(startup.run());
    ASSERT_TRUE(waitFor(&startup, SIGNAL(continued())));
    processEvents();
    EXPECT_EQ(w.context->DataDir, w.world.dataHome() + "/OtherVarnok/");
    EXPECT_EQ(w.context->ServerRoot, "/Other");
    EXPECT_EQ(w.view.status, "Other server");
    EXPECT_EQ(w.view.caption, "Other Server");
    EXPECT_TRUE(w.view.events.contains("password:This Brelan Server is Password protected|Server Password: "));

    // No password reaches the log or any file the program wrote (the log history included).
    w.context->settings.SaveSettings();
    // The history goes into DataDir, which lies below dataHome, so the search that follows covers
    // it too.
    w.context->log.appendToHistory(w.context->DataDir + "vnloghistory.log");
    QString everything = w.context->log.lines().join('\n');
    QDirIterator files(w.world.dataHome(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QByteArray bytes = readBytes(files.next());
        // Each file is added in two readings, because the program's files can be one-byte text or
        // UTF-16. In UTF-16 a plain letter takes two bytes, one of them zero, so a password would
        // go unnoticed in the Latin-1 reading. Half the size is the number of whole code units; an
        // odd last byte is left out.
        everything += QString::fromLatin1(bytes)
            + QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    }
    for (const QString &secret : {config.password, config.protection, config.adminPassword, w.context->builtin.password,
             w.context->builtin.adminPassword})
        EXPECT_FALSE(everything.contains(secret)) << secret.toStdString();

    // "X" at the server password prompt ends the program.
    StartupWorld again;
    support::TextFile::write(
        again.world.configFolder() + "/default.gcf", core::buildServerConfigLines(config), support::TextEncoding::Ansi);
    // This view has no password to type, which gives the "X" answer: run() returns false and the
    // view is told to end.
    app::Startup refused(*again.context, again.view);
    EXPECT_FALSE(refused.run());
    EXPECT_TRUE(again.view.ended);
}

TEST(Startup, NoServerEndsInTheConnectionFailure)
{
    StartupWorld w;
    // The server still accepts connections, so the failure comes from reading its folder and is
    // logged as such.
    QDir(w.serverFolder).removeRecursively(); // the server lacks the server folder
    app::Startup startup(*w.context, w.view);
    EXPECT_FALSE(startup.run());
    processEvents();
    EXPECT_TRUE(w.context->log.lines().contains("ERROR: Read Server Directory...ERROR!"));
    EXPECT_FALSE(w.context->flags.ConnectedFlag);
}
