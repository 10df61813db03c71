/*
 * Runs the install engine end to end against a local FTP server, a temporary library folder and a
 * game folder, and checks the files, lists, log and window state it leaves. A shared fixture
 * publishes mods as archives plus catalogue lines; a test then ticks them or fills the queues
 * directly, starts the install and waits for the engine's signals. Ticks sort mods into a fetch
 * list and a ready list in the shared library state, and the install works through both. A view
 * and a prompter that record calls take the place of the real window, so what the user would see
 * can be compared as plain values. Hooks have to be filled in before the engine is built from
 * them.
 */
#include "core/data_store.h"
#include "core/server_settings.h"
#include "library/catalogue.h"
#include "library/install_engine.h"
#include "library/installed_state.h"
#include "library/library_state.h"
#include "mod_archive_fixture.h"
#include "recording_install_view.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>

using library::InstallEngine;

namespace {

// A server with the default server folder, a game folder and a library, and an engine on them.
struct InstallWorld
{
    // Declaration order matters here: members are initialised from top to bottom and destroyed in
    // reverse. The game folder needs the world, the server folder needs the server, and the engine
    // comes last so that it goes before the context, state and view it was built on.
    support::FtpTestServer server;
    TestWorld world;
    QString game = world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    QString serverFolder = server.root() + "/Brelan4/Varnok";
    std::unique_ptr<core::AppContext> context;
    library::LibraryState state;
    RecordingInstallView view;
    library::InstallHooks hooks;
    std::unique_ptr<InstallEngine> engine;

    explicit InstallWorld(bool serverDown = false)
    {
        // The server folder has to exist before anything is published, because the archives are
        // written straight into it on disk.
        QDir().mkpath(serverFolder);
        core::BuiltinSettings builtin = builtinFor(server);
        if (serverDown)
            builtin.port = 1; // nothing listens there
        // The fallback host is a loopback address too, so a failed main connection does not lead a
        // test out onto the network.
        builtin.backupDnsHost = "127.0.0.2";
        builtin.backupHost = "127.0.0.2";
        builtin.runner = world.makeRecordingRunner(); // stands in for wine
        context = world.makeContext(builtin);
        world.useLibrary(*context);
        context->GameDir = game;
        context->GameVersionDir = "1.24.0.0";
        // Tests assign single entries by index, such as the promotion line, so the list needs its
        // 32 slots beforehand; indexing an empty list would be out of range.
        context->ServerSettings = QStringList(32, QString());
        // Ticks are refused while this is false, so the world starts as if the library had already
        // been synchronised.
        state.UpdateFinished = true;
        makeEngine();
    }

    // Called again by tests that change the hooks after construction. The new engine is built
    // before the assignment destroys the old one, so both exist for a moment on the same state.
    void makeEngine() { engine = std::make_unique<InstallEngine>(*context, state, view, hooks); }

    // The relative path is appended without a separator, so this relies on the data folder's name
    // ending in a slash.
    QString data(const QString &relative) const { return context->DataDir + relative; }
    // Asks for the marker file only, not for the mod's files in the game. A scan of the game
    // folder brings the two in line.
    bool installed(const QString &n) const { return QFileInfo::exists(data("INF_ACTIVE/" + n + ".inf")); }
    // Read from the published file, so expected download sizes follow the real archive. A missing
    // archive would give 0, so publish first.
    qint64 archiveSize(const QString &n) const { return QFileInfo(serverFolder + "/" + n + ".zip").size(); }

    // Publishes a mod as the publisher does: <n>.zip on the server (see writeModArchive) and
    // the mod's catalogue line.
    void publish(const QString &n, const QString &name, const QString &category, const QList<ModFile> &files,
        const QStringList &listedAs = {})
    {
        writeModArchive(serverFolder + "/" + n + ".zip", world.root() + "/staging/" + n, n, files, listedAs);
        // The fields are split at commas, so names and categories must not contain any. Publishing
        // 101 gives "Alpha Sight,101,Crosshairs,1-1-2024 10:00:00,Optional=NEIN".
        const QString line = name + "," + n + "," + category + ",1-1-2024 10:00:00,Optional=NEIN";
        state.ServerCatalogue << line;
        state.LocalCatalogue << line;
    }

    // The mod's archive in the library, extracted, as the synchronisation leaves it.
    void download(const QString &n) const
    {
        // The copy does not overwrite a file that is already there, so a library archive written
        // earlier would stay in place.
        QFile::copy(serverFolder + "/" + n + ".zip", data("ZIP/" + n + ".zip"));
        library::ExtractModArchive(data("ZIP/" + n + ".zip"), context->DataDir, n);
    }

    void installDirectly(const QString &n) const
    {
        // Puts a mod into the game without the engine: unpack it, merge its payload into the game
        // folder, then scan. The scan comes last because it sets the marker from the files it
        // finds in the game.
        download(n);
        support::mergeCopy(data("Files/" + n), game);
        library::InstalledStateScan(context->DataDir, game);
    }

    QStringList entriesOf(const QString &category) const
    {
        // Field 2 of a catalogue line is compared and field 0 is returned. For "Crosshairs", the
        // line of mod 101 yields "Alpha Sight". Names keep the catalogue's order.
        QStringList names;
        for (const QString &line : state.LocalCatalogue)
            if (line.section(',', 2, 2) == category)
                names << line.section(',', 0, 0);
        return names;
    }

    bool tick(const QString &category, const QString &name)
    {
        // The engine is given the names of the whole category, the ticked one included, which is
        // how a single-choice category can find the others to clear.
        return engine->TickMod(category, name, entriesOf(category));
    }

    // Presses "Install selected Mods" and waits for the install and its scan.
    bool runInstall()
    {
        // Both spies are attached before the install starts, so a signal sent early is still
        // counted.
        QSignalSpy finished(engine.get(), &InstallEngine::installFinished);
        QSignalSpy scanned(engine.get(), &InstallEngine::scanFinished);
        // A spy's wait only succeeds on a signal that arrives during the wait, so the count is
        // looked at first. The scan may well end while the first wait is still running. If the
        // engine declines to start, the result is false without any waiting.
        return engine->InstallSelected() && (finished.count() || finished.wait(20000))
            && (scanned.count() || scanned.wait(20000));
    }

    QStringList lines(const QString &path) const { return support::TextFile::read(path).lines; }
    QStringList messages() const { return world.prompter.texts(); }
};

} // namespace

// Follows one library through a first install, a quiet second one and a scan after the game's mod
// folders are gone. Each stage builds on the files and lists left by the one before.
TEST(InstallEngine, TickQueuesAndTheInstallDownloadsCopiesAndRecords)
{
    InstallWorld w;
    // Mod 103 is never ticked; being named on the promotion line is enough to have it installed
    // along with the others.
    w.context->ServerSettings[core::PromotionModLine] = "103";
    // Random data hardly compresses, so the archive stays near 1,200,000 bytes and the
    // whole-megabyte text reads "DLC : 1 MB".
    w.publish("101", "Alpha Sight", "Crosshairs",
        {{"res_mods/1.24.0.0/gui/alpha.xml", "<alpha/>"}, {"mods/1.24.0.0/alpha.wotmod", randomBytes(1200000)}});
    // The archive spells the folder one way, the installed-file list another.
    w.publish("102", "Beta Map", "Minimaps", {{"Res_Mods/1.24.0.0/gui/beta.xml", "<beta/>"}},
        {"RES_MODS\\1.24.0.0\\GUI\\beta.xml"});
    w.publish("103", "Promo", "Other", {{"res_mods/1.24.0.0/promo.txt", "promo"}});
    w.publish("104", "Charlie", "Crosshairs", {{"res_mods/1.24.0.0/charlie.txt", "c"}});
    // Only 102 is already in the library, so its tick goes to the ready list, while 101 has to be
    // fetched.
    w.download("102");
    writeBytes(w.serverFolder + "/modsettings.dat", "game settings");
    writeBytes(w.data("Skins/Tiger.wotmod"), "skin");
    // The favourite "Camo/Tiger" is what brings Skins/Tiger.wotmod into the game's versioned mods
    // folder at the end of the install.
    writeBytes(w.data("Fav.skin"), "Camo/Tiger\r\n");

    EXPECT_TRUE(w.tick("Crosshairs", "Alpha Sight"));
    EXPECT_TRUE(w.tick("Minimaps", "Beta Map"));
    EXPECT_EQ(w.state.FetchList, QStringList({"101"}));
    EXPECT_EQ(w.state.ReadyList, QStringList({"102"}));
    // Mod 102 adds nothing to the size, because its archive does not have to be downloaded.
    EXPECT_EQ(w.state.DownloadSize, w.archiveSize("101"));
    EXPECT_EQ(w.view.downloadText, "DLC : 1 MB");
    EXPECT_TRUE(w.view.checked.value("101"));
    EXPECT_TRUE(w.view.mainEnabled);
    EXPECT_FALSE(QFileInfo::exists(w.data("Files/101"))); // a tick fetches nothing

    ASSERT_TRUE(w.runInstall());
    EXPECT_EQ(readBytes(w.game + "/res_mods/1.24.0.0/gui/alpha.xml"), "<alpha/>");
    EXPECT_EQ(QFileInfo(w.game + "/mods/1.24.0.0/alpha.wotmod").size(), 1200000);
    EXPECT_EQ(readBytes(w.game + "/res_mods/1.24.0.0/gui/beta.xml"), "<beta/>");
    EXPECT_EQ(readBytes(w.game + "/res_mods/1.24.0.0/promo.txt"), "promo");
    // On a case-sensitive file system a plain copy of 102 would create Res_Mods beside res_mods.
    // Exactly two folders show that the spellings were merged into one.
    EXPECT_EQ(QDir(w.game).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"mods", "res_mods"}));
    for (const QString n : {"101", "102", "103"})
        EXPECT_TRUE(w.installed(n)) << n.toStdString();
    EXPECT_FALSE(w.installed("104"));
    // The marker holds the path as the archive's own list spells it, not as the folder is spelled
    // on disk.
    EXPECT_EQ(w.lines(w.data("INF_ACTIVE/102.inf")), QStringList({"RES_MODS\\1.24.0.0\\GUI\\beta.xml"}));

    // Ready mods come first, then the fetched ones, then the promoted mod: 102, 101, 103.
    EXPECT_EQ(w.lines(w.data("LastUserInstall.txt")), QStringList({"102", "101", "103"}));
    EXPECT_EQ(readBytes(w.serverFolder + "/Statcomplete.txt"), "102\r\n101\r\n103\r\n");
    EXPECT_FALSE(QFileInfo::exists(w.data("stat.up")));
    EXPECT_EQ(readBytes(w.world.prefix()
                  + "/drive_c/users/tester/AppData/Roaming/Wargaming.net/WorldOfTanks/modsettings.dat"),
        "game settings");
    EXPECT_EQ(readBytes(w.game + "/mods/1.24.0.0/Tiger.wotmod"), "skin");
    // Sorting by name is case-sensitive here, so the capital T comes before the small a.
    EXPECT_EQ(QDir(w.game + "/mods/1.24.0.0").entryList(QDir::Files, QDir::Name),
        QStringList({"Tiger.wotmod", "alpha.wotmod"}));

    EXPECT_TRUE(w.state.ReadyList.isEmpty());
    EXPECT_TRUE(w.state.FetchList.isEmpty());
    EXPECT_EQ(w.state.DownloadSize, 0);
    EXPECT_EQ(w.messages(), QStringList({"Installing OK. Lets Play"}));
    EXPECT_TRUE(w.context->log.lines().contains("INFO: INSTALLING FINISHED !"));
    EXPECT_TRUE(w.view.mainEnabled);
    EXPECT_TRUE(w.view.installEnabled);
    EXPECT_TRUE(w.view.indicatorWasShown);
    EXPECT_FALSE(w.view.indicatorShown);
    EXPECT_TRUE(w.view.settingsClosed);
    EXPECT_EQ(w.view.headerStatus, "Installing OK. Lets Play");
    EXPECT_EQ(w.view.welcomeStatus, "Installing OK");
    EXPECT_EQ(w.view.downloadText, "DLC : 0 MB");
    // Progress counts mods, not bytes: two ticked and one promoted make 3 of 3.
    EXPECT_EQ(w.view.updateValue, 3);
    EXPECT_EQ(w.view.updateMaximum, 3);
    EXPECT_GE(w.view.listRefreshes, 1);
    EXPECT_FALSE(w.context->connections.main().isConnected());

    // A second install adds its own lines to the statistics; the promoted mod, now in the
    // library, goes with the ready ones.
    w.state.QuietInstall = true;
    EXPECT_TRUE(w.tick("Crosshairs", "Charlie"));
    ASSERT_TRUE(w.runInstall());
    EXPECT_EQ(readBytes(w.serverFolder + "/Statcomplete.txt"), "102\r\n101\r\n103\r\n103\r\n104\r\n");
    // Mod 103 was installed twice but is on record once, unlike in the statistics, where it has a
    // line for each install.
    EXPECT_EQ(w.lines(w.data("LastUserInstall.txt")), QStringList({"101", "102", "103", "104"}));
    EXPECT_TRUE(w.installed("104"));
    EXPECT_EQ(w.messages().size(), 1); // quiet: no second message
    // The quiet flag is used up by one install; the next one would show its message again.
    EXPECT_FALSE(w.state.QuietInstall);

    // The game's mod folders deleted outside the program: the next scan clears every marker and
    // the last install is still on record.
    QDir(w.game + "/res_mods").removeRecursively();
    QDir(w.game + "/mods").removeRecursively();
    // Earlier scans have refreshed the list too, so only the difference from this count says
    // anything about the next one.
    const int refreshes = w.view.listRefreshes;
    QSignalSpy scanned(w.engine.get(), &InstallEngine::scanFinished);
    w.engine->startInstalledStateScan();
    ASSERT_TRUE(scanned.wait(20000));
    EXPECT_TRUE(QDir(w.data("INF_ACTIVE")).isEmpty());
    EXPECT_EQ(w.lines(w.data("LastUserInstall.txt")), QStringList({"101", "102", "103", "104"}));
    EXPECT_EQ(w.view.listRefreshes, refreshes + 1);
}

// Covers the two meanings of an untick: a mod that is only queued leaves the queue, and an
// installed one is removed from the game without an install run.
TEST(InstallEngine, UntickUninstallsAtOnceAndLowersTheDownloadSize)
{
    InstallWorld w;
    w.context->flags.AdminMode = true;
    // The entry with the extra true, shared.py, stays in the game when the mod is removed;
    // alpha.xml does not.
    w.publish("101", "Alpha Sight", "Crosshairs",
        {{"res_mods/1.24.0.0/gui/alpha.xml", "<alpha/>"}, {"res_mods/1.24.0.0/shared.py", "shared", true}});
    w.publish("102", "Beta Map", "Crosshairs", {{"res_mods/1.24.0.0/beta.bin", randomBytes(4000)}});
    w.installDirectly("101");
    ASSERT_TRUE(w.installed("101"));
    // Mod 101 is listed twice on purpose: after both unticks the record must be empty, so a
    // repeated line may not survive.
    writeBytes(w.data("LastUserInstall.txt"), "101\r\n102\r\n101\r\n");

    ASSERT_TRUE(w.tick("Crosshairs", "Beta Map"));
    ASSERT_EQ(w.state.DownloadSize, w.archiveSize("102"));
    w.engine->UntickMod("Crosshairs", "Beta Map");
    EXPECT_TRUE(w.state.FetchList.isEmpty());
    EXPECT_EQ(w.state.DownloadSize, 0);
    EXPECT_EQ(w.view.downloadText, "DLC : 0 MB");

    w.engine->UntickMod("Crosshairs", "Alpha Sight");
    EXPECT_FALSE(QFileInfo::exists(w.game + "/res_mods/1.24.0.0/gui/alpha.xml"));
    EXPECT_TRUE(QFileInfo(w.game + "/res_mods/1.24.0.0/gui").isDir()); // folders stay
    EXPECT_EQ(readBytes(w.game + "/res_mods/1.24.0.0/shared.py"), "shared");
    EXPECT_FALSE(w.installed("101"));
    EXPECT_TRUE(QFileInfo::exists(w.data("ZIP/101.zip"))); // the library copy stays
    EXPECT_TRUE(w.lines(w.data("LastUserInstall.txt")).isEmpty());
    EXPECT_TRUE(w.context->log.lines().contains("ADMIN INFO: Disable Mod LID: 101"));
    EXPECT_TRUE(w.view.xvmClosed);
    EXPECT_TRUE(w.view.mainEnabled);
    EXPECT_TRUE(w.messages().isEmpty());
}

// A tick in a single-choice category has to clear both kinds of rival: Crash, which is only
// queued, and Bang, which is already in the game.
TEST(InstallEngine, SingleChoiceCategoryKeepsOnlyTheNewMod)
{
    InstallWorld w;
    w.state.SingleChoiceCategories = {"Sounds"};
    w.publish("201", "Bang", "Sounds", {{"res_mods/1.24.0.0/audio/bang.bnk", "bang"}});
    w.publish("202", "Crash", "Sounds", {{"res_mods/1.24.0.0/audio/crash.bnk", randomBytes(3000)}});
    w.publish("203", "Drum", "Sounds", {{"res_mods/1.24.0.0/audio/drum.bnk", randomBytes(5000)}});
    w.publish("204", "Echo", "Crosshairs", {{"res_mods/1.24.0.0/echo.xml", "e"}});
    // Crash is queued before Bang is put into the game, so that both rivals exist when Drum is
    // ticked.
    ASSERT_TRUE(w.tick("Sounds", "Crash"));
    w.installDirectly("201"); // as a preset may leave it
    w.installDirectly("204");
    // Each line pairs a mod number with its category. Ticking a mod in Sounds drops 299 and leaves
    // 300, which belongs to another category.
    writeBytes(w.data("MissedMods.txt"), "299,Sounds\r\n300,Crosshairs\r\n");
    ASSERT_TRUE(w.installed("201"));

    ASSERT_TRUE(w.tick("Sounds", "Drum"));
    EXPECT_FALSE(w.installed("201"));
    EXPECT_FALSE(QFileInfo::exists(w.game + "/res_mods/1.24.0.0/audio/bang.bnk"));
    EXPECT_TRUE(w.installed("204")); // another category is left alone
    EXPECT_EQ(w.state.FetchList, QStringList({"203"}));
    // The payloads differ, 3000 bytes against 5000, so a total that still held Crash's archive
    // would show up here.
    EXPECT_EQ(w.state.DownloadSize, w.archiveSize("203"));
    // The default of true makes this fail if the box was never touched; the engine must have
    // cleared it explicitly.
    EXPECT_FALSE(w.view.checked.value("201", true));
    EXPECT_FALSE(w.view.checked.value("202", true));
    EXPECT_TRUE(w.view.checked.value("203"));
    EXPECT_EQ(w.state.CurrentMod, "203");
    EXPECT_EQ(w.lines(w.data("MissedMods.txt")), QStringList({"300,Crosshairs"}));
}

TEST(InstallEngine, IncompatibleModsAreRefusedWithOneMessage)
{
    InstallWorld w;
    w.hooks.skinConflict = [](const QString &n) { return n == "308"; };
    w.makeEngine();
    const QString category = "Crosshairs";
    w.publish("301", "Xeno", category, {{"res_mods/x.txt", "x"}});
    w.publish("302", "Quasi", category, {{"res_mods/q.txt", "q"}});
    w.publish("303", "Tango", category, {{"res_mods/t.txt", "t"}});
    w.publish("304", "Uno", category, {{"res_mods/u.txt", "u"}});
    w.publish("307", "Yankee", category, {{"res_mods/y.txt", "y"}});
    w.publish("308", "Skinny", category, {{"res_mods/s.txt", "s"}});
    w.installDirectly("301");
    writeBytes(w.data("Files/301.inc"), "307\r\n"); // an installed mod's list does not refuse others
    // Tango lists the queued 302 before the installed 301, yet the message names Xeno with its
    // category. Installed mods are therefore looked at before queued ones, whatever the order in
    // the list.
    writeBytes(w.data("Files/303.inc"), "302\r\n301\r\n");
    writeBytes(w.data("Files/304.inc"), "302\r\n");
    ASSERT_TRUE(w.tick(category, "Quasi"));

    const struct
    {
        QString name, number, message; // empty message: accepted
    } cases[] = {
        {"Tango", "303", "This mod cannot be used. Is incompatible with: Xeno [Crosshairs]"}, // installed first
        {"Uno", "304", "This mod cannot be used. Is incompatible with: Quasi"},
        {"Skinny", "308", "This mod cannot be used. Is incompatible with:  SKINS"},
        {"Yankee", "307", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        w.world.prompter.calls.clear();
        // Starts from a disabled window, so the check at the end of the loop proves that accepted
        // and refused ticks both enable it again.
        w.view.mainEnabled = false;
        const bool queued = w.tick(category, c.name);
        EXPECT_EQ(queued, c.message.isEmpty());
        EXPECT_EQ(w.messages(), c.message.isEmpty() ? QStringList() : QStringList({c.message}));
        EXPECT_EQ(w.state.FetchList.contains(c.number), queued);
        EXPECT_EQ(w.view.checked.value(c.number), queued);
        EXPECT_TRUE(w.view.mainEnabled);
    }

    // While the library is being synchronised no tick is taken.
    w.world.prompter.calls.clear();
    w.state.UpdateFinished = false;
    // The loop left Yankee queued. Unticking it first makes the last check meaningful: 307 could
    // only be in the list again if the new tick had been taken.
    w.engine->UntickMod(category, "Yankee");
    EXPECT_FALSE(w.tick(category, "Yankee"));
    EXPECT_EQ(w.messages(),
        QStringList({"Other Files are allready downloading in Background...try again few seconds/minutes later."}));
    EXPECT_FALSE(w.state.FetchList.contains("307"));
}

// Every mod that can be installed is, and the ones that could not be are named.
TEST(InstallEngine, DamagedArchivesAreFetchedOnceMoreAndFailuresAreNamed)
{
    InstallWorld w;
    w.context->flags.AdminMode = true;
    w.context->ServerSettings[core::PromotionModLine] = "405";
    // This setting switches the promotion off, so 405 must not be installed or counted although
    // the server names it.
    w.context->settings.values().removeAppreciation = true;
    w.publish("402", "Damaged", "Other", {{"res_mods/d.bin", randomBytes(20000)}});
    w.publish("403", "Repaired", "Other", {{"res_mods/r.txt", "repaired"}});
    w.publish("406", "Later", "Other", {{"res_mods/later.txt", "later"}});
    w.publish("405", "Promo", "Other", {{"res_mods/promo.txt", "promo"}});
    // The server's 402.zip is damaged inside its data; the library's 403.zip is damaged and its
    // payload folder gone, while the server has a good one.
    QByteArray damaged = readBytes(w.serverFolder + "/402.zip");
    // Bytes 200 to 4199 are overwritten by the same number of bytes, so the archive keeps its
    // length. The 20000 random bytes of payload make it far longer than that stretch.
    damaged.replace(200, 4000, QByteArray(4000, 'x'));
    writeBytes(w.serverFolder + "/402.zip", damaged);
    writeBytes(w.data("ZIP/403.zip"), damaged);
    // Neither 401 nor 404 has a catalogue line, which is why 404 appears in the messages by number
    // alone while 402 appears as "Damaged (402)".
    w.state.FetchList = {"401", "402", "406"}; // 401 left the server
    w.state.ReadyList = {"403", "404"}; // 404: neither payload nor archive in the library

    // The run still counts as finished when mods fail; failures are reported through the log, the
    // status and the message.
    ASSERT_TRUE(w.runInstall());
    const QString serverLog = w.server.log();
    // One download and one repeat after the damage is found, matching the two numbered log entries
    // below. There is no third try.
    EXPECT_EQ(serverLog.count("RETR /Brelan4/Varnok/402.zip"), 2) << serverLog.toStdString();
    EXPECT_EQ(serverLog.count("RETR /Brelan4/Varnok/401.zip"), 0);
    EXPECT_FALSE(QFileInfo::exists(w.game + "/res_mods/d.bin"));
    EXPECT_FALSE(QFileInfo::exists(w.data("ZIP/402.zip"))); // not kept as if it were usable
    EXPECT_EQ(readBytes(w.game + "/res_mods/later.txt"), "later"); // the mod after the failure
    EXPECT_TRUE(w.installed("406"));

    const QStringList log = w.context->log.lines();
    EXPECT_TRUE(log.contains("ADMIN INFO: DOWNLOAD AND INSTALL MAIN Exception  1  !!"));
    EXPECT_TRUE(log.contains("ADMIN INFO: DOWNLOAD AND INSTALL MAIN Exception  2  !!"));
    // Mod 403 goes through the whole repair: payload folder missing, archive unpacked again, files
    // copied again. Its library archive is damaged, so the text "repaired" can only have come from
    // the server's copy.
    EXPECT_TRUE(log.contains("ADMIN INFO: Mod directory missed try to re-extract403"));
    EXPECT_TRUE(log.contains("ADMIN INFO: Mod re-extract403  OK ! Try to Re-Copy"));
    EXPECT_TRUE(log.contains("ADMIN INFO: Mod re-COPY 403  OK !"));
    EXPECT_TRUE(log.contains("ADMIN INFO: Zip is missed too...404"));
    EXPECT_TRUE(log.contains("ERROR: Mod 404 not installed: its archive is missing from the library"));
    EXPECT_TRUE(std::any_of(log.cbegin(), log.cend(),
        [](const QString &line) { return line.startsWith("ERROR: Mod 402 not installed: Damaged archive"); }));
    EXPECT_TRUE(log.contains("ERROR: INSTALLING FINISHED, NOT INSTALLED: Damaged (402), 404"));
    EXPECT_FALSE(log.contains("INFO: INSTALLING FINISHED !"));
    EXPECT_EQ(w.view.headerStatus, "Not installed: Damaged (402), 404");
    EXPECT_EQ(w.view.welcomeStatus, "Installing failed");
    EXPECT_EQ(
        w.messages(), QStringList({"These mods could not be installed (the log tells why):\nDamaged (402)\n404"}));
    EXPECT_EQ(readBytes(w.game + "/res_mods/r.txt"), "repaired");
    EXPECT_TRUE(w.installed("403"));
    // Skipped mods still count, failed ones do not; the promotion is off.
    EXPECT_EQ(readBytes(w.serverFolder + "/Statcomplete.txt"), "403\r\n401\r\n406\r\n");

    // Without admin mode the failure shows nothing.
    InstallWorld user;
    // A second world with its own server and library, so nothing from the first run can affect the
    // result.
    user.publish("402", "Damaged", "Other", {{"res_mods/d.bin", "d"}});
    writeBytes(user.serverFolder + "/402.zip", damaged);
    user.state.FetchList = {"402"};
    ASSERT_TRUE(user.runInstall());
    EXPECT_FALSE(user.context->log.lines().join('\n').contains("Exception"));
    EXPECT_TRUE(user.view.mainEnabled);
}

TEST(InstallEngine, ConnectionFailureLeavesTheWindowUsable)
{
    InstallWorld w(true);
    // Filling the ready list directly gives the install something to do without a tick, which
    // might need the server.
    w.state.ReadyList = {"101"};
    QSignalSpy finished(w.engine.get(), &InstallEngine::installFinished);
    ASSERT_TRUE(w.engine->InstallSelected());
    // The call returns while the work is still going on, so the window must already be locked at
    // this point.
    EXPECT_FALSE(w.view.mainEnabled);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(w.context->log.lines().contains("ERROR: Connection problem. ---> Abort"));
    EXPECT_TRUE(w.view.indicatorWasShown);
    EXPECT_FALSE(w.view.indicatorShown);
    EXPECT_TRUE(w.view.mainEnabled);
    // The queue is kept, so the same selection can be installed once the server answers again.
    EXPECT_EQ(w.state.ReadyList, QStringList({"101"})); // nothing was installed
}

TEST(InstallEngine, OptionFileIsFetchedAndItsPreparationMayRefuse)
{
    InstallWorld w;
    QStringList prepared;
    // Records each call and refuses 501 only, so the test can tell a refused preparation from one
    // that was not asked for.
    w.hooks.prepareOptions = [&](const QString &n, const QString &category) {
        prepared << n + "," + category;
        return n != "501";
    };
    w.makeEngine();
    for (const QString n : {"501", "502", "503"})
        w.publish(n, "Mod " + n, "Tools", {{"res_mods/" + n + ".txt", randomBytes(2000)}});
    writeBytes(w.serverFolder + "/501.opt3", "options 501");
    writeBytes(w.serverFolder + "/502.opt3", "options 502");
    // The server has no option file for 503, so the tick must delete this leftover and skip the
    // preparation.
    writeBytes(w.data("Files/503.opt3"), "gone from the server");

    // The option file is fetched before the preparation is asked, so it is in the library even
    // though the tick is refused.
    EXPECT_FALSE(w.tick("Tools", "Mod 501"));
    EXPECT_EQ(readBytes(w.data("Files/501.opt3")), "options 501");
    EXPECT_FALSE(w.view.checked.value("501", true));
    EXPECT_TRUE(w.view.mainEnabled);

    // With options the archive comes with the option preparation's background fetch, so it
    // adds nothing to the download size.
    EXPECT_TRUE(w.tick("Tools", "Mod 502"));
    EXPECT_EQ(readBytes(w.data("Files/502.opt3")), "options 502");
    EXPECT_TRUE(w.tick("Tools", "Mod 503"));
    EXPECT_FALSE(QFileInfo::exists(w.data("Files/503.opt3")));
    EXPECT_EQ(prepared, QStringList({"501,Tools", "502,Tools"}));
    EXPECT_EQ(w.state.FetchList, QStringList({"502", "503"}));
    EXPECT_EQ(w.state.DownloadSize, w.archiveSize("503"));
    EXPECT_TRUE(w.messages().isEmpty());
}

TEST(InstallEngine, FlagsSetBeforeTheInstallAreConsumed)
{
    InstallWorld w;
    w.context->flags.AdminMode = true;
    w.context->settings.values().multiPath[2] = true; // "User install a Mod"
    QStringList calls;
    // Each hook just appends its label, which turns the order of the calls into a list that can be
    // compared. Only the first element spells out std::pair; that fixes the type for the rest of
    // the braces.
    for (const auto &[hook, name] : {std::pair {&w.hooks.presetsInstallStarted, "presetsStarted"},
             {&w.hooks.presetsInstallFinished, "presetsFinished"}, {&w.hooks.applyPresetXvm, "presetXvm"},
             {&w.hooks.openXvmAfterInstall, "openXvm"}, {&w.hooks.closeProgram, "close"},
             {&w.hooks.startMultiPathSync, "multiPath"}})
        *hook = [&calls, name = QString(name)] { calls << name; };
    w.makeEngine();
    w.publish("601", "Foxtrot", "Tools", {{"res_mods/f.txt", "f"}});
    w.download("601");
    writeBytes(w.data("LastUserInstall.txt"), "777\r\n");
    w.state.ReadyList = {"601"};
    // Atomic flags cannot be copied, so the loop goes over their addresses.
    for (std::atomic_bool *flag : {&w.state.StartGameAfterInstall, &w.state.CloseAfterInstall,
             &w.state.OpenXvmAfterInstall, &w.state.QuietInstall, &w.state.PresetInstall})
        *flag = true;

    ASSERT_TRUE(w.runInstall());
    EXPECT_TRUE(w.installed("601"));
    // The order is part of the check: the preset's start comes first and its finish last, after
    // the program has been asked to close.
    EXPECT_EQ(calls, QStringList({"presetsStarted", "presetXvm", "openXvm", "close", "multiPath", "presetsFinished"}));
    EXPECT_FALSE(w.view.installEnabled); // the XVM settings window gives it back when it closes
    for (std::atomic_bool *flag : {&w.state.StartGameAfterInstall, &w.state.CloseAfterInstall,
             &w.state.OpenXvmAfterInstall, &w.state.QuietInstall, &w.state.PresetInstall})
        EXPECT_FALSE(*flag);
    EXPECT_TRUE(w.messages().isEmpty());
    EXPECT_EQ(w.lines(w.data("LastUserInstall.txt")), QStringList({"777"})); // a preset keeps the user's record

    const QString started = w.world.startedLog();
    QElapsedTimer waited;
    waited.start();
    // The game starts as a separate process that the install does not wait for. Its log file is
    // polled every 20 ms for at most 10 seconds; if it never appears, the comparison below fails.
    while (!QFileInfo::exists(started) && waited.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_EQ(readBytes(started).trimmed(), (w.game + "|" + w.game + "/WorldOfTanks.exe").toUtf8());
}

TEST(InstallEngine, AnXvmInstallWithoutTheXvmWindowLeavesTheInstallButtonUsable)
{
    InstallWorld w; // no window behind openXvmAfterInstall
    w.publish("602", "XVM", "Tools", {{"res_mods/x.txt", "x"}});
    w.download("602");
    w.state.ReadyList = {"602"};
    w.state.OpenXvmAfterInstall = true;
    // A leftover text, so the check at the end shows that the install puts the size display back.
    w.view.downloadText = "12.00 KB/s"; // what the transfer display showed during the install

    ASSERT_TRUE(w.runInstall());
    EXPECT_TRUE(w.installed("602"));
    EXPECT_TRUE(w.view.installEnabled);
    EXPECT_FALSE(w.state.OpenXvmAfterInstall);
    EXPECT_EQ(w.view.downloadText, "DLC : 0 MB");
}

TEST(InstallEngine, SavingTheSettingsScansTheGameFolderTheyName)
{
    InstallWorld w;
    w.publish("603", "Golf", "Tools", {{"res_mods/g.txt", "g"}});
    w.download("603");
    // Installed in a second game folder only.
    const QString other = w.world.makeWindowsFolder("C:\\Games\\Second");
    support::mergeCopy(w.data("Files/603"), other);
    // Scanning the first game folder finds nothing of 603, so a marker that appears later must
    // come from a scan of the second one.
    library::InstalledStateScan(w.context->DataDir, w.game);
    ASSERT_FALSE(w.installed("603"));

    QSignalSpy scanned(w.engine.get(), &InstallEngine::scanFinished);
    // The setting holds the Windows form of the path, so the scan has to find the real folder
    // behind it.
    w.context->settings.values().gamePath = "C:\\Games\\Second";
    // Saving is the only trigger here; the test does not ask the engine for a scan.
    w.context->settings.SaveSettings();
    ASSERT_TRUE(scanned.count() || scanned.wait(20000));
    EXPECT_TRUE(w.installed("603"));
    // The earlier scan was called directly and not through the engine, so saving accounts for the
    // single refresh.
    EXPECT_EQ(w.view.listRefreshes, 1);
}
