/*
 * Runs the option engine with a library, a game folder and an FTP test server that holds the mod's
 * archive. Preparing normally unpacks the library's archive afresh, shows the choices if there are
 * any and fetches the server's archive in the background. Saving applies the chosen modifications
 * to the unpacked copy and is refused while that fetch runs, so the tests wait for the refresh
 * before they save. The shared state ties the steps together: CurrentMod names the mod being
 * worked on, LibraryRefreshRunning belongs to the refresh and UpdateFinished to the
 * synchronisation.
 */
#include "library/catalogue.h"
#include "library/install_engine.h"
#include "library/installed_state.h"
#include "library/synchronisation.h"
#include "option_fixture.h"
#include "support/win_path.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using options::Preparation;

// The first line of a.txt tells where the library copy came from: "one" from an earlier save,
// "library" from the local archive, "server" from the downloaded one. The test follows it through
// these stages.
TEST(PrepareModOptions, RefreshesTheLibraryCopyAndSaveWaitsForTheBackgroundDownload)
{
    ServerWorld s;
    OptionWorld &w = s.w;
    // The definition counts alternatives from 1 and the view from 0, so preselection 2 is shown as
    // selected 1.
    s.defineOptions("2");
    s.publish("server");
    s.putInLibrary("library");
    // What an earlier SAVE left in the library copy.
    writeBytes(w.lib("res_mods/1.5.1.2/a.txt"), "one\r\nsecond\r\n");
    // The archive does not contain this file. It disappears only if the copy is emptied before
    // unpacking, not just overwritten.
    writeBytes(w.lib("stray.txt"), "left over");

    EXPECT_EQ(w.engine->PrepareModOptions(), Preparation::Shown);
    EXPECT_EQ(w.optionsView.shown, 1);
    EXPECT_EQ(w.optionsView.choices[0].title, "Option 1");
    EXPECT_EQ(w.optionsView.choices[0].items, QStringList({"One", "Two"}));
    EXPECT_EQ(w.optionsView.choices[0].selected, 1);
    // The copy starts again from the library's archive, and the server's follows.
    EXPECT_EQ(s.libraryText(), "library\r\nsecond\r\n");
    EXPECT_FALSE(QFileInfo::exists(w.lib("stray.txt")));
    EXPECT_TRUE(w.state.LibraryRefreshRunning);
    EXPECT_TRUE(w.state.UpdateFinished); // the synchronisation's flag is not the refresh's
    EXPECT_FALSE(w.mainView.mainEnabled);
    EXPECT_FALSE(w.mainView.indicatorShown);

    // The option counts from 1 and the item from 0, so this chooses "One", which writes "one" into
    // the first line.
    w.engine->selectChoice(1, 0);
    // A save at this point would be lost when the downloaded archive replaces the copy. The
    // refusal stores nothing and leaves the window open, so the player can try again.
    EXPECT_FALSE(w.engine->SaveOptionChoices());
    EXPECT_EQ(
        w.messages(), QStringList({"Files are downloading in Background...try again few seconds/minutes later."}));
    EXPECT_FALSE(w.stored());
    EXPECT_EQ(w.optionsView.closed, 0);

    ASSERT_TRUE(s.waitForRefresh());
    EXPECT_FALSE(w.state.LibraryRefreshRunning);
    EXPECT_EQ(s.libraryText(), "server\r\nsecond\r\n");
    // The library's archive itself has been replaced, byte for byte, not only the unpacked copy.
    EXPECT_EQ(readBytes(w.data("ZIP/517.zip")), readBytes(s.serverFolder + "/517.zip"));
    EXPECT_TRUE(w.downloads.selectionEnabled);
    EXPECT_FALSE(w.context->connections.connection(net::ConnectionId::Background).isConnected());

    EXPECT_TRUE(w.engine->SaveOptionChoices());
    EXPECT_EQ(s.libraryText(), "one\r\nsecond\r\n");
    EXPECT_TRUE(w.stored());
    EXPECT_EQ(w.optionsView.closed, 1);
}

// An archive that is absent or cannot be unpacked does not stop the window from being shown; the
// background download then supplies a good one.
TEST(PrepareModOptions, DamagedOrMissingArchiveIsFetchedAgain)
{
    ServerWorld s;
    OptionWorld &w = s.w;
    // Needed for the ADMIN INFO lines that the test looks for in the log.
    w.context->flags.AdminMode = true;
    s.defineOptions();
    s.publish("server");

    EXPECT_EQ(w.engine->PrepareModOptions(), Preparation::Shown);
    EXPECT_TRUE(w.logLines().contains("ADMIN INFO: RE-Extract MF (filenot found): 517  REDOWNLOAD NOW"));
    ASSERT_TRUE(s.waitForRefresh());
    EXPECT_EQ(s.libraryText(), "server\r\nsecond\r\n");

    // The bytes start like a zip entry but no archive follows, so the file is found and fails only
    // on unpacking.
    writeBytes(w.data("ZIP/517.zip"), "PK\x03\x04 damaged");
    EXPECT_EQ(w.engine->PrepareModOptions(), Preparation::Shown);
    EXPECT_TRUE(w.logLines().contains("ADMIN INFO: Broken Zip file detected from UniOptions PreExtract"));
    EXPECT_TRUE(w.state.LibraryRefreshRunning);
    ASSERT_TRUE(s.waitForRefresh());
    EXPECT_EQ(s.libraryText(), "server\r\nsecond\r\n");
    EXPECT_EQ(readBytes(w.data("ZIP/517.zip")), readBytes(s.serverFolder + "/517.zip"));
}

// A stored choice takes precedence over the definition's preselection. Here preselection 1 shows
// index 0, the saved choice shows index 1, and after the reset index 0 is back.
TEST(PrepareModOptions, AfterResetTheDefinitionsPreselectionsAreShown)
{
    ServerWorld s;
    OptionWorld &w = s.w;
    s.defineOptions("1");
    s.publish("server");
    s.putInLibrary("server");
    library::InstallEngine installEngine(*w.context, w.state, w.mainView);

    w.engine->PrepareModOptions();
    EXPECT_EQ(w.optionsView.choices[0].selected, 0);
    // Preparing has started a refresh and SaveOptionChoices() is refused until it ends, so the
    // wait must stand between them.
    ASSERT_TRUE(s.waitForRefresh());
    w.engine->selectChoice(1, 1);
    ASSERT_TRUE(w.engine->SaveOptionChoices());

    // The stored choice is shown the next time.
    w.engine->PrepareModOptions();
    EXPECT_EQ(w.optionsView.choices[0].selected, 1);
    ASSERT_TRUE(s.waitForRefresh());

    installEngine.ResetModSettings("Plain Mod");
    EXPECT_EQ(w.messages().last(), "Personal settings restored of Plain Mod");
    EXPECT_FALSE(w.stored());
    w.engine->PrepareModOptions();
    EXPECT_EQ(w.optionsView.choices[0].selected, 0);
    // One for each of the three preparations; the reset itself opens no window.
    EXPECT_EQ(w.optionsView.shown, 3);
    ASSERT_TRUE(s.waitForRefresh());
}

// A definition that carries a flag but no options never opens the window. The flag only decides
// whether ticking may go on, and that depends on what the game folder holds at that moment.
TEST(PrepareModOptions, FlagOnlyNotXvmCompatibleModShowsNoWindowAndIsRefusedWhileXvmIsInstalled)
{
    ServerWorld s;
    OptionWorld &w = s.w;
    options::OptionDefinition flagOnly = options::OptionDefinition::create(options::FlagOnlyLineCount);
    flagOnly.setLine(options::XvmFlagLine, options::NotXvmCompatibleFlag);
    flagOnly.save(s.serverFolder + "/517.opt3");
    s.publish("server", &flagOnly);
    w.state.ServerCatalogue = w.state.LocalCatalogue = {"Plain Mod,517,Tools,1-1-2024 10:00:00,Optional=JA"};
    library::InstallHooks hooks;
    // Shown and Prepared both let ticking continue; only Refused turns it back.
    hooks.prepareOptions
        = [&w](const QString &, const QString &) { return w.engine->PrepareModOptions() != Preparation::Refused; };
    library::InstallEngine installEngine(*w.context, w.state, w.mainView, hooks);

    // Without XVM it is a mod like any other, fetched in the background.
    EXPECT_TRUE(installEngine.TickMod("Tools", "Plain Mod", {"Plain Mod"}));
    EXPECT_EQ(w.optionsView.shown, 0);
    // The archive lies on the server but not yet in the library, so the mod is listed for fetching
    // and not as ready.
    EXPECT_EQ(w.state.FetchList, QStringList({"517"}));
    ASSERT_TRUE(s.waitForRefresh());
    EXPECT_EQ(s.libraryText(), "server\r\nsecond\r\n");
    installEngine.UntickMod("Tools", "Plain Mod");
    EXPECT_TRUE(w.messages().isEmpty());

    // This file in the game folder is what makes XVM count as installed; nothing else changes
    // between the two ticks.
    writeBytes(w.game + "/res_mods/mods/xfw_packages/xvm_main/xfw_package.json", "{}");
    EXPECT_FALSE(installEngine.TickMod("Tools", "Plain Mod", {"Plain Mod"}));
    EXPECT_EQ(w.messages(), QStringList({"This Mod is not XVM compatible!"}));
    // The default is true, so the check passes only if the view was really told to take the tick
    // back.
    EXPECT_FALSE(w.mainView.checked.value("517", true));
    EXPECT_TRUE(w.state.ReadyList.isEmpty());
    EXPECT_TRUE(w.state.FetchList.isEmpty());
    EXPECT_TRUE(w.mainView.mainEnabled);
    EXPECT_EQ(w.optionsView.shown, 0);
    ASSERT_TRUE(s.waitForRefresh());
}

// The XVM package is the exception to unpacking afresh: its library copy may hold the player's own
// configuration, so preparing keeps it and starts no download. In return it uninstalls the
// installed mods whose definitions carry the not-compatible flag.
TEST(PrepareModOptions, XvmPackageKeepsItsLibraryCopyAndRemovesModsThatCannotWorkWithIt)
{
    ServerWorld s;
    OptionWorld &w = s.w;
    w.definition = options::OptionDefinition::create(options::FlagOnlyLineCount);
    w.definition.setLine(options::XvmFlagLine, options::OpenXvmFlag);
    w.saveDefinition();
    s.putInLibrary("library");
    writeBytes(w.lib("res_mods/configs/xvm/player/@xvm.xc"), "edited by the player");
    // Mod 30 cannot work with XVM, mod 31 can; both are installed. Mod 32 is not installed.
    for (const QString m : {"30", "31", "32"}) {
        options::OptionDefinition other = options::OptionDefinition::create(options::FlagOnlyLineCount);
        other.setLine(options::XvmFlagLine, m == "31" ? "" : options::NotXvmCompatibleFlag);
        other.save(w.data("Files/" + m + ".opt3"));
        // The inf file lists the mod's files relative to the game folder. The scan below finds the
        // files of 30 and 31 there and marks both as installed; 32 has a list but no file.
        writeBytes(w.data("INF_FILES/" + m + ".inf"), "res_mods\\1.5.1.2\\" + m.toUtf8() + ".txt\r\n");
        if (m != "32")
            writeBytes(w.game + "/res_mods/1.5.1.2/" + m + ".txt", "installed");
    }
    library::InstalledStateScan(w.context->DataDir, w.game);
    // Taken just before the call, so that a later difference can only come from requests made by
    // preparing or after it.
    const qsizetype serverLog = s.server.log().size();

    EXPECT_EQ(w.engine->PrepareModOptions(), Preparation::Prepared);
    EXPECT_EQ(readBytes(w.lib("res_mods/configs/xvm/player/@xvm.xc")), "edited by the player");
    EXPECT_FALSE(w.state.LibraryRefreshRunning);
    EXPECT_TRUE(w.state.OpenXvmAfterInstall);
    EXPECT_FALSE(QFileInfo::exists(w.game + "/res_mods/1.5.1.2/30.txt"));
    EXPECT_FALSE(QFileInfo::exists(w.data("INF_ACTIVE/30.inf")));
    EXPECT_FALSE(w.mainView.checked.value("30", true));
    EXPECT_TRUE(QFileInfo::exists(w.game + "/res_mods/1.5.1.2/31.txt"));
    EXPECT_TRUE(QFileInfo::exists(w.data("INF_ACTIVE/31.inf")));
    // Mod 32 carries the same flag as 30 but was not installed, so its tick is not touched at all.
    EXPECT_FALSE(w.mainView.checked.contains("32"));
    EXPECT_TRUE(w.mainView.mainEnabled);
    EXPECT_EQ(w.optionsView.shown, 0);
    // No background refresh: nothing was asked of the server.
    QSignalSpy finished(w.engine.get(), &options::OptionEngine::refreshFinished);
    // Waits the full 300 ms for a signal that must not come. The unchanged log length then also
    // rules out a request that never led to a finished refresh.
    EXPECT_FALSE(finished.wait(300));
    EXPECT_EQ(s.server.log().size(), serverLog);

    // Any other mod clears the flag again.
    w.state.CurrentMod = "31";
    w.engine->PrepareModOptions();
    EXPECT_FALSE(w.state.OpenXvmAfterInstall);
    ASSERT_TRUE(s.waitForRefresh());
}

// Opening the options of an installed mod uninstalls it first, so that no old modification remains
// in the game folder. QuietInstall is set for the way back, and saving lists the mod as ready and
// asks for one install.
TEST(PrepareModOptions, ModOptionsUninstallsTheModAndSaveInstallsItAgainQuietly)
{
    ServerWorld s;
    OptionWorld &w = s.w;
    s.defineOptions();
    s.publish("server");
    s.putInLibrary("server");
    s.installFromLibrary();
    // Checked first, because the tests for missing files below would also pass if the mod had
    // never been installed.
    ASSERT_TRUE(QFileInfo::exists(w.data("INF_ACTIVE/517.inf")));

    EXPECT_EQ(w.engine->OpenModOptions(), Preparation::Shown);
    EXPECT_FALSE(QFileInfo::exists(w.game + "/res_mods/1.5.1.2/a.txt"));
    EXPECT_FALSE(QFileInfo::exists(w.data("INF_ACTIVE/517.inf")));
    EXPECT_TRUE(w.state.QuietInstall);
    ASSERT_TRUE(s.waitForRefresh());

    w.engine->selectChoice(1, 1);
    ASSERT_TRUE(w.engine->SaveOptionChoices());
    EXPECT_EQ(s.libraryText(), "two\r\nsecond\r\n");
    EXPECT_EQ(w.state.ReadyList, QStringList({"517"}));
    EXPECT_EQ(w.installs, 1);
}

TEST(ModOptions, AModWhoseDefinitionOnlyCarriesAnXvmFlagStaysInstalled)
{
    // The demo's XVM package and Classic Damage Log: nothing to choose, so no window would come
    // to install them again.
    for (const QString &flag : {options::OpenXvmFlag, options::NotXvmCompatibleFlag}) {
        // Each flag gets its own world, so the second pass starts without files or state from the
        // first.
        ServerWorld s;
        OptionWorld &w = s.w;
        options::OptionDefinition flagOnly = options::OptionDefinition::create(options::FlagOnlyLineCount);
        flagOnly.setLine(options::XvmFlagLine, flag);
        s.publish("server", &flagOnly);
        QFile::copy(s.serverFolder + "/517.zip", w.data("ZIP/517.zip"));
        s.installFromLibrary();
        ASSERT_TRUE(QFileInfo::exists(w.data("INF_ACTIVE/517.inf"))) << flag.toStdString();

        // Prepared here means that nothing was done: the game file, the active inf file and
        // QuietInstall must all be as they were before the call.
        EXPECT_EQ(w.engine->OpenModOptions(), Preparation::Prepared) << flag.toStdString();
        EXPECT_EQ(readBytes(w.game + "/res_mods/1.5.1.2/a.txt"), "server\r\nsecond\r\n") << flag.toStdString();
        EXPECT_TRUE(QFileInfo::exists(w.data("INF_ACTIVE/517.inf"))) << flag.toStdString();
        EXPECT_FALSE(w.state.QuietInstall) << flag.toStdString();
        EXPECT_EQ(w.optionsView.shown, 0) << flag.toStdString();
        EXPECT_FALSE(w.state.LibraryRefreshRunning) << flag.toStdString();
        EXPECT_TRUE(w.messages().isEmpty()) << flag.toStdString();
    }
}

TEST(ModOptions, WaitsForTheSynchronisationAndItsRefreshLeavesThePassFlagAlone)
{
    ServerWorld s;
    OptionWorld &w = s.w;
    s.defineOptions();
    s.publish("server");
    s.putInLibrary("server");
    s.installFromLibrary();

    // The start-up synchronisation is running: refused like ticking, the mod stays installed.
    w.state.UpdateFinished = false;
    // These two flags together stand for a synchronisation pass in progress, without really
    // running one.
    w.state.SyncRunning = true;
    EXPECT_EQ(w.engine->OpenModOptions(), Preparation::Refused);
    EXPECT_EQ(w.messages(),
        QStringList({"Other Files are allready downloading in Background...try again few seconds/minutes later."}));
    EXPECT_TRUE(QFileInfo::exists(w.data("INF_ACTIVE/517.inf")));
    EXPECT_EQ(w.optionsView.shown, 0);
    EXPECT_FALSE(w.state.LibraryRefreshRunning);

    // A refresh running during the pass (the pass itself never starts one) ends without
    // declaring the pass finished, which would open ticking and installing too early.
    w.engine->PrepareModOptions();
    ASSERT_TRUE(s.waitForRefresh());
    // The end of the refresh clears its own flag only. UpdateFinished keeps the false set above,
    // and with it backgroundIdle() stays false.
    EXPECT_FALSE(w.state.UpdateFinished);
    EXPECT_FALSE(w.state.backgroundIdle());
}

namespace {

// Synchronisation reports its progress to a view. This one ignores every call, so the test can run
// a whole pass without a window and judge it by files and state.
class QuietSyncView : public library::SyncView
{
public:
    void setUpdateProgressMaximum(int) override { }
    void advanceUpdateProgress() override { }
    void fillUpdateProgress() override { }
    void showUpToDate(const QString &) override { }
    void enableInstallAndStart() override { }
    void bringMainWindowToFront() override { }
    void setWelcomeStatus(const QString &) override { }
    void setWelcomeSpeed(const QString &) override { }
    void setWelcomeProgress(int, int) override { }
    void enableLoadPresets() override { }
    void setRaceButtonAvailable(bool) override { }
    void resetSmallProgress() override { }
};

} // namespace

// A choice is carried over by option number and position, not by name: "Two", second in option 1,
// becomes "Big", second in the new version. An option that the new version lacks is dropped.
TEST(ReapplyOptionChoices, UpdatedModKeepsThePlayersChoicesByOptionAndPosition)
{
    ServerWorld s;
    OptionWorld &w = s.w;
    // Version 1, installed with "Two" chosen for option 1 and "Off" for option 2.
    w.setOption(1,
        {{"One", {{"1", "one v1", "res_mods/VNWOTVERSION/a.txt", "1"}}},
            {"Two", {{"1", "two v1", "res_mods/VNWOTVERSION/a.txt", "1"}}}});
    // These alternatives modify nothing; the option is here only to be missing from version 2.
    w.setOption(2, {{"On"}, {"Off"}});
    writeOptionArchive(w.data("ZIP/517.zip"), w.world.root() + "/v1", "517",
        {{"res_mods/1.5.1.2/a.txt", "v1\r\nsecond\r\n"}}, &w.definition);
    // Unpacking directly instead of through PrepareModOptions() starts no refresh, so the save
    // below is not refused.
    library::ExtractModArchive(w.data("ZIP/517.zip"), w.context->DataDir, "517");
    w.engine->selectChoice(1, 1);
    w.engine->selectChoice(2, 1);
    ASSERT_TRUE(w.engine->SaveOptionChoices());
    support::mergeCopy(w.lib(""), w.game);
    // Copying the files is not enough; the scan is what records the mod as installed.
    library::InstalledStateScan(w.context->DataDir, w.game);
    ASSERT_EQ(readBytes(w.game + "/res_mods/1.5.1.2/a.txt"), "two v1\r\nsecond\r\n");

    // Version 2 renames the alternatives and changes what they do.
    options::OptionDefinition v2 = options::OptionDefinition::create();
    v2.setLine(0, options::EnabledState);
    options::OptionBlock block;
    block.title = "Size";
    block.name = "Small";
    block.modifications[0] = {"1", "small v2", "res_mods/VNWOTVERSION/a.txt", "2"};
    v2.setBlock(1, 1, block);
    block.name = "Big";
    block.modifications[0] = {"1", "big v2", "res_mods/VNWOTVERSION/a.txt", "2"};
    v2.setBlock(1, 2, block);
    writeOptionArchive(s.serverFolder + "/517.zip", w.world.root() + "/v2", "517",
        {{"res_mods/1.5.1.2/a.txt", "v2\r\nsecond\r\n"}}, &v2);
    const QString local = "Plain Mod,517,Tools,1-1-2024 10:00:00,Optional=NEIN";
    // Only the date differs from the local entry. Being later on the server, it makes the mod due
    // for an update.
    const QString server = "Plain Mod,517,Tools,2-1-2024 10:00:00,Optional=NEIN";
    writeBytes(w.data("Modlist_Local.txt"), local.toUtf8() + "\r\n");
    writeBytes(s.serverFolder + "/Modlist_Server.txt", server.toUtf8() + "\r\n");

    QuietSyncView view;
    library::SyncHooks hooks;
    // The hook drops its arguments because ReapplyOptionChoices() takes the mod from CurrentMod,
    // which the pass must have set by then.
    hooks.reapplyOptions = [&w](const QString &, const QString &) { w.engine->ReapplyOptionChoices(); };
    library::Synchronisation sync(*w.context, w.state, view, hooks);
    // Emptied so that finding 517 here at the end proves that the pass set it.
    w.state.CurrentMod.clear();
    net::FtpConnection &main = w.context->connections.main();
    // The server's catalogue is read over this connection, so it must be open and in the server's
    // root folder before the load.
    main.connect();
    main.changeDirectory(w.context->ServerRoot);
    library::LoadServerCatalogue(*w.context, w.state);
    library::LoadLocalCatalogue(*w.context, w.state);
    // Attached before start(), so that the signal cannot be emitted unseen.
    QSignalSpy finished(&sync, &library::Synchronisation::finished);
    ASSERT_TRUE(sync.start());
    ASSERT_TRUE(finished.wait(60000));

    EXPECT_EQ(readBytes(w.game + "/res_mods/1.5.1.2/a.txt"), "v2\r\nbig v2\r\n");
    EXPECT_EQ(w.state.CurrentMod, "517");
    const options::OptionDefinition stored = options::OptionDefinition::load(w.data("MyConfig/517.opt3"));
    EXPECT_EQ(stored.line(options::BlockStart(1, 2) + 2), "Big");
    // The stored position counts from 1, so 2 stands for "Big".
    EXPECT_EQ(stored.line(options::PreselectionLine(1)), "2");
    // The definition names the folder VNWOTVERSION; the stored copy has the game's version folder
    // in its place.
    EXPECT_EQ(stored.line(options::ModificationStart(1, 2, 1) + 2), "res_mods/1.5.1.2/a.txt");
    EXPECT_TRUE(stored.line(options::BlockStart(2, 1) + 2).isEmpty()); // option 2 left the mod
    EXPECT_EQ(w.optionsView.shown, 0);
    EXPECT_TRUE(w.mainView.mainEnabled);
    EXPECT_FALSE(main.isConnected());
}
