/*
 * Runs the presets logic, its name check and the publisher against a local FTP server and real
 * folders. Each test first arranges what the server, the library and the player's files hold, then
 * loads the list or installs a preset, and finally compares game files, queues, log lines and
 * window state. The failure tests plant earlier state, such as a queued mod or the player's own
 * choice file, and check that it survives. The publisher test goes the whole way: it uploads a
 * preset, installs it as a player and removes it again.
 */
#include "preset_fixture.h"

#include <gtest/gtest.h>

namespace {

// Goes into file names unchanged: the mod list is "1) Starter.eal" and the choice file for mod 40
// is "401) Starter.opt3".
const QString Starter = "1) Starter";

// The content names its mod, so a file in the game folder shows which archive it came from:
// payload("12") holds "mod 12".
QList<ModFile> payload(const QString &n)
{
    return {{"res_mods/1.24.0.0/" + n + ".txt", "mod " + n.toUtf8() + "\r\n"}};
}

// How many commands of that kind named the file.
int commandsNaming(const support::FtpTestServer &server, const QString &command, const QString &name)
{
    int count = 0;
    // The name is matched as a part of the line, so ".opt3" counts the commands for any choice
    // file. The space after the command keeps a longer command with the same beginning from
    // matching.
    for (const QString &line : server.log().split('\n'))
        count += line.contains("<- " + command + " ") && line.contains(name);
    return count;
}

} // namespace

TEST(Presets, TheListIsTheServersPresetsAndTheUserConfigTheFirstDescribedAfterTheSync)
{
    PresetWorld w;
    // The list is out of order on purpose and holds a name with a folder, a bare mod number and a
    // blank line. The first two are logged and left out; the blank line yields no entry either.
    w.serve("eap.eap", {"2) XVM", Starter, "..\\x", "5", ""});
    w.serve(Starter + ".des", {"Three mods", "to start with"});
    // Set to true so that the check below can see the load switch it off.
    w.mainView.installEnabled = true;

    ASSERT_TRUE(w.loadList());
    EXPECT_EQ(w.presets->names(), QStringList({"2) XVM", Starter, "x) User Config"}));
    EXPECT_EQ(w.view.names, QStringList({Starter, "2) XVM", "x) User Config"}));
    EXPECT_TRUE(w.logLines().contains("ERROR: Preset name not usable, left out: ..\\x"));
    EXPECT_TRUE(w.logLines().contains("ERROR: Preset name not usable, left out: 5"));
    EXPECT_FALSE(w.mainView.installEnabled); // until the synchronisation gives it back
    EXPECT_FALSE(w.view.installEnabled);

    // Pretends a timer is still running, so presetsReady() has something to stop.
    w.view.timerRunning = true;
    w.presets->presetsReady();
    EXPECT_TRUE(w.view.installEnabled);
    EXPECT_FALSE(w.view.timerRunning);
    // Index 0 of the sorted view is the Starter, although the server lists it second. Its
    // description must follow from the selection made by the logic, without a click.
    EXPECT_EQ(w.view.selected, 0);
    EXPECT_EQ(w.view.description, QStringList({"Three mods", "to start with"}));
    // The description came over connection 7, as the list did.
    EXPECT_EQ(commandsNaming(w.server, "RETR", "1) Starter.des"), 1);

    // This entry exists on no server, so its text comes from the program's own UI texts.
    w.presets->ShowPresetDescription("x) User Config");
    EXPECT_EQ(w.view.description, QStringList({w.context->uiTexts[core::UiTexts::RestoreUserConfigInfo]}));
    // The description must become empty; keeping the text of the entry shown before would describe
    // the wrong preset.
    w.presets->ShowPresetDescription("2) XVM"); // no description on the server
    EXPECT_TRUE(w.view.description.isEmpty());
}

TEST(Presets, WithoutAPresetListOnlyTheUserConfigIsOffered)
{
    // No eap.eap is served. The load must still report its end, or loadList() would run into its
    // timeout and return false.
    PresetWorld w;
    ASSERT_TRUE(w.loadList());
    EXPECT_EQ(w.view.names, QStringList({"x) User Config"}));
}

TEST(Presets, APresetInstallsExactlyItsModsWithItsChoices)
{
    PresetWorld w;
    w.publish("12", payload("12"));
    w.inLibrary("12");
    w.serveRedChoice("40", Starter, w.publishWithOptions("40")); // not in the library yet
    w.publish("77", payload("77"));
    w.servePreset(Starter, {"12", "40"});
    // The player's last install names a mod outside the preset. It must be neither installed nor
    // replaced by the preset's mods, which is checked byte for byte below.
    writeBytes(w.data("LastUserInstall.txt"), "77\r\n");
    w.state.ReadyList = {"77"}; // queued by the player before: not part of the preset

    ASSERT_TRUE(w.installPreset(Starter));
    // 40 was missing from the library, yet it is in the ready queue and not in the fetch queue:
    // its choices can only be applied to an extracted copy, so it is downloaded before the run
    // starts.
    EXPECT_EQ(w.readyAtStart, QStringList({"12", "40"})); // 40 fetched for its choices
    EXPECT_TRUE(w.fetchAtStart.isEmpty());
    EXPECT_TRUE(w.installed("12"));
    EXPECT_TRUE(w.installed("40"));
    EXPECT_FALSE(w.installed("77"));
    EXPECT_EQ(w.gameFile("res_mods/1.24.0.0/40.txt"), "red\r\nsecond\r\n");
    // "2" is Red, so the preset's choice is now the stored choice for 40. Mod 12 has no choice
    // file on the server and must not gain one.
    EXPECT_TRUE(support::TextFile::read(w.data("MyConfig/40.opt3")).lines.value(options::PreselectionLine(1)) == "2");
    EXPECT_FALSE(QFileInfo::exists(w.data("MyConfig/12.opt3")));
    EXPECT_FALSE(w.handInstalledFilesThere());
    EXPECT_EQ(readBytes(w.data("LastUserInstall.txt")), "77\r\n");
    EXPECT_TRUE(w.logLines().contains("INFO: Start installing Preset: " + Starter));
    EXPECT_TRUE(w.logLines().contains("INFO: RE-Extract (filenot found): 40  REDOWNLOAD NOW"));
    // The whole sequence is compared, so a repeated or missing step fails. It goes from 7 straight
    // to 10, the maximum of the window's bar.
    EXPECT_EQ(w.view.progress, QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 10}));
    EXPECT_FALSE(w.state.PresetInstall);
    EXPECT_TRUE(w.view.installEnabled);
    EXPECT_TRUE(w.view.listEnabled);
    EXPECT_FALSE(w.view.timerRunning);
    EXPECT_TRUE(w.mainView.mainEnabled);
    // Every size question came from one listing.
    for (const QString name : {".opt3", ".xvm", "12.zip", "40.zip"})
        EXPECT_EQ(commandsNaming(w.server, "SIZE", name), 0) << name.toStdString();
}

TEST(Presets, AnArchiveOfAnotherSizeIsFetchedAgainAndKeepsThePresetsChoice)
{
    PresetWorld w;
    w.publish("12", payload("12"));
    w.inLibrary("12");
    const options::OptionDefinition definition = w.publishWithOptions("40");
    w.inLibrary("40");
    w.serveRedChoice("40", Starter, definition);
    // Both library copies are one byte off what the server has.
    for (const QString n : {"12", "40"}) {
        // One extra byte makes the local size the server's size plus one. The size is what gives
        // the stale copy away, as the log lines below show.
        QFile archive(w.data("ZIP/" + n + ".zip"));
        ASSERT_TRUE(archive.open(QIODevice::Append));
        archive.write("x");
    }
    w.servePreset(Starter, {"12", "40"});

    ASSERT_TRUE(w.installPreset(Starter));
    EXPECT_TRUE(w.logLines().contains("INFO: DIFFERENT FILESIZE OF ZIP. 12.zip --> ReDownload"));
    EXPECT_TRUE(w.logLines().contains("INFO: DIFFERENT FILESIZE OF ZIP. 40.zip --> ReDownload"));
    // Both archives are stale but take different ways. 12 has no choices and is left for the run
    // to fetch, while 40 is downloaded beforehand so that Red can be applied, and is then ready.
    EXPECT_EQ(w.fetchAtStart, QStringList({"12"}));
    EXPECT_EQ(w.readyAtStart, QStringList({"40"}));
    // Equal bytes prove that the damaged copies were replaced, not merely queued.
    for (const QString n : {"12", "40"})
        EXPECT_EQ(readBytes(w.data("ZIP/" + n + ".zip")), readBytes(w.serverFolder + "/" + n + ".zip"));
    EXPECT_EQ(w.gameFile("res_mods/1.24.0.0/40.txt"), "red\r\nsecond\r\n");
    EXPECT_EQ(w.gameFile("res_mods/1.24.0.0/12.txt"), "mod 12\r\n");
}

TEST(Presets, TheUserConfigReinstallsThePlayersLastInstall)
{
    PresetWorld w;
    for (const QString n : {"3", "4", "5"})
        w.publish(n, payload(n));
    w.inLibrary("3");
    w.inLibrary("5");
    // The bad line stands in the middle: it must be skipped without ending the reading, and
    // "12abc" must not be taken for mod 12.
    writeBytes(w.data("LastUserInstall.txt"), "3\r\n4\r\n12abc\r\n5\r\n");

    ASSERT_TRUE(w.installPreset("x) User Config"));
    // The queues split by what the library holds: 3 and 5 are there, 4 is not. That is also why
    // the run is recorded below as 3, 5, 4 and not in the order of the file.
    EXPECT_EQ(w.readyAtStart, QStringList({"3", "5"}));
    EXPECT_EQ(w.fetchAtStart, QStringList({"4"}));
    EXPECT_TRUE(w.installed("3") && w.installed("4") && w.installed("5"));
    EXPECT_FALSE(w.handInstalledFilesThere());
    EXPECT_TRUE(w.logLines().contains("ERROR: Not a mod number in LastUserInstall.txt, skipped: 12abc"));
    // This line is written for real presets only, as the preset test above expects it for the
    // Starter.
    EXPECT_FALSE(w.logLines().contains("INFO: Start installing Preset: x) User Config"));
    EXPECT_FALSE(w.state.PresetInstall);
    // Not a preset: the run is recorded as the player's own.
    EXPECT_EQ(support::TextFile::read(w.data("LastUserInstall.txt")).lines, QStringList({"3", "5", "4"}));
}

TEST(Presets, WhatStopsAnInstallBeforeItStartsLeavesEverythingAsItWas)
{
    struct Case
    {
        const char *name;
        // Runs after the common state is set up and just before the install is asked for, so a
        // case can override that state, for example by clearing GameDir.
        std::function<void(PresetWorld &)> arrange;
        // nullopt stands for a window in which nothing is selected, which differs from a name that
        // cannot be used.
        std::optional<QString> entry;
        QString message; // shown; else logged
        QString logLine;
    };
    // The lambdas capture nothing and can still use Starter, because it has namespace scope.
    const Case cases[] = {
        {"no selection", [](PresetWorld &) {}, std::nullopt, "No Preset selected", {}},
        {"no user config", [](PresetWorld &) {}, QString("x) User Config"), "No User Config found", {}},
        {"empty user config", [](PresetWorld &w) { writeBytes(w.data("LastUserInstall.txt"), ""); },
            QString("x) User Config"), {}, "INFO: Last User Config is empty"},
        {"user config without mod numbers",
            [](PresetWorld &w) { writeBytes(w.data("LastUserInstall.txt"), "..\r\n\r\n"); }, QString("x) User Config"),
            {}, "INFO: Last User Config is empty"},
        {"empty game folder setting", [](PresetWorld &w) { w.context->GameDir.clear(); }, Starter, "(wrong path)", {}},
        {"game folder gone", [](PresetWorld &w) { w.context->GameDir += "/gone"; }, Starter, "(wrong path)", {}},
        {"name with a folder", [](PresetWorld &) {}, QString("..\\x"), "This preset name cannot be used: ..\\x", {}},
        {"mod list without mods",
            [](PresetWorld &w) {
                // A blank line, a folder name and a number with letters: none is a mod number, so
                // the list is there but yields no mod. This case expects both a message and a log
                // line.
                w.servePreset(Starter, {"", "..", "12abc"});
            },
            Starter, "The preset lists no mod: " + Starter, "ERROR: Not a mod number in 1) Starter.eal, skipped: .."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so messages, log lines and changed settings do not carry over
        // to the next one.
        PresetWorld w;
        // Mod 9 is both queued and, through its .inf below, marked as installed. A refused install
        // must keep both, which shows that neither the queue nor the active list was cleared too
        // early.
        w.state.ReadyList = {"9"};
        w.view.installEnabled = true; // as the end of the synchronisation leaves it
        writeBytes(w.data("INF_ACTIVE/9.inf"), "marker");
        c.arrange(w);
        EXPECT_FALSE(w.presets->InstallPreset(c.entry));
        // The table is built before any world exists, so it cannot hold this text. The marker
        // tells the loop to take it from the context's UI texts.
        if (c.message == "(wrong path)")
            EXPECT_EQ(w.messages(), QStringList({w.context->uiTexts[core::UiTexts::WrongWotPath]}));
        else if (!c.message.isEmpty())
            EXPECT_EQ(w.messages(), QStringList({c.message}));
        if (!c.logLine.isEmpty())
            EXPECT_TRUE(w.logLines().contains(c.logLine)) << w.logLines().join('\n').toStdString();
        EXPECT_TRUE(w.handInstalledFilesThere());
        EXPECT_TRUE(QFileInfo::exists(w.data("INF_ACTIVE/9.inf")));
        EXPECT_EQ(w.state.ReadyList, QStringList({"9"}));
        EXPECT_FALSE(w.state.PresetInstall);
        EXPECT_FALSE(w.state.InstallRunning);
        EXPECT_TRUE(w.view.installEnabled);
        EXPECT_TRUE(w.view.listEnabled);
        EXPECT_TRUE(w.mainView.mainEnabled);
        EXPECT_FALSE(w.mainView.indicatorShown);
    }
}

TEST(Presets, ADroppedConnectionStopsTheInstallBeforeTheGameFolderIsTouched)
{
    // Two points of failure: the mod list itself, and a choice file that is asked for after the
    // list has arrived. The second one has more to undo, because preparation is already under way.
    for (const QString file : {Starter + ".eal", "40" + Starter + ".opt3"}) {
        SCOPED_TRACE(file.toStdString());
        support::FtpServerOptions options;
        options.dropOn = file;
        PresetWorld w(options);
        w.publish("12", payload("12"));
        w.inLibrary("12");
        w.serveRedChoice("40", Starter, w.publishWithOptions("40"));
        w.servePreset(Starter, {"12", "40"});
        // A complete set of XVM choices, so that a left-over Preset.xvm or pending flag would show
        // up in the checks below.
        w.serve(Starter + ".xvm", QStringList(xvm::GroupCount, "1"));
        // Queued before the attempt; the failed preset must hand this queue back as it was.
        w.state.FetchList = {"9"};

        EXPECT_FALSE(w.presets->InstallPreset(Starter));
        // Has to stop the test when it fails, because first() on the next line needs an entry.
        // Exactly one message also means that one failure is not reported twice.
        ASSERT_EQ(w.world.prompter.calls.size(), 1);
        EXPECT_EQ(w.world.prompter.calls.first().kind, support::Prompter::Kind::Error);
        EXPECT_TRUE(w.handInstalledFilesThere());
        EXPECT_FALSE(QFileInfo::exists(w.data("NewXVMconfig/Preset.xvm")));
        EXPECT_FALSE(w.state.PresetXvmPending);
        EXPECT_FALSE(w.state.PresetInstall);
        EXPECT_EQ(w.state.FetchList, QStringList({"9"}));
        EXPECT_TRUE(w.state.ReadyList.isEmpty());
        EXPECT_TRUE(w.view.installEnabled);
        EXPECT_TRUE(w.view.listEnabled);
        EXPECT_TRUE(w.mainView.mainEnabled);
        EXPECT_FALSE(w.mainView.indicatorShown);
    }
}

// A preset whose run stops after it applied its choices to one mod (the next mod's choices do
// not arrive whole) gives the player back his own choice file and a library copy with his choice.
TEST(Presets, AnAbortedPresetPutsBackThePlayersChoices)
{
    support::FtpServerOptions options;
    // The server sends only 10 bytes of this file, so the transfer ends early instead of failing
    // outright.
    options.shortFiles.insert("41" + Starter + ".opt3", 10);
    PresetWorld w(options);
    options::OptionDefinition green = w.publishWithOptions("40");
    w.inLibrary("40");
    w.serveRedChoice("40", Starter, green);
    w.serveRedChoice("41", Starter, w.publishWithOptions("41"));
    // The order matters: 40 gets the preset's Red before the choices for 41 fail, so there is a
    // change to take back.
    w.servePreset(Starter, {"40", "41"});
    // The player chose Green for 40 before.
    w.state.CurrentMod = "40";
    // The call gets only a path and no mod number, which is why CurrentMod is set first. The
    // lambda writes the player's Green, block 1, to a file of its own and returns the path.
    ASSERT_TRUE(w.options->ApplyChoiceFile([&] {
        const QString mine = w.data("mine.opt3");
        green.setLine(options::PreselectionLine(1), "1");
        green.save(mine);
        return mine;
    }()));
    // Kept as bytes, so the comparison after the abort also catches a file that was rewritten with
    // other content.
    const QByteArray playersChoice = readBytes(w.data("MyConfig/40.opt3"));
    // Without this check two empty reads would compare equal below and prove nothing.
    ASSERT_FALSE(playersChoice.isEmpty());
    // Shows that Green had really reached the extracted copy, whose first line was "plain" when
    // published.
    ASSERT_EQ(readBytes(w.data("Files/40/res_mods/1.24.0.0/40.txt")), "green\r\nsecond\r\n");

    EXPECT_FALSE(w.presets->InstallPreset(Starter));
    EXPECT_TRUE(w.messages().last().contains("41" + Starter + ".opt3: received 10 of"))
        << w.messages().last().toStdString();
    EXPECT_EQ(readBytes(w.data("MyConfig/40.opt3")), playersChoice);
    EXPECT_EQ(readBytes(w.data("Files/40/res_mods/1.24.0.0/40.txt")), "green\r\nsecond\r\n");
    // The choices that arrived short must not stay behind as a choice file for 41.
    EXPECT_FALSE(QFileInfo::exists(w.data("MyConfig/41.opt3")));
    EXPECT_TRUE(w.handInstalledFilesThere());
}

TEST(Presets, ThePresetsXvmChoicesReachTheXvmFilesWithoutTheWindow)
{
    PresetWorld w;
    // The preset's XVM mod brings the set; its catalogue offers "Save last server" ON / OFF.
    w.publish("18",
        {{"res_mods/configs/xvm/Default/@xvm.xc", "{}\r\n"},
            {"res_mods/configs/xvm/Default/login.xc", "{\r\n  \"saveLastServer\": true\r\n}\r\n"}});
    Setting saveLastServer {"Save last server"};
    // The search text is the beginning that both alternatives share, so it finds the line
    // whichever value it holds. An alternative is the full new line, indentation included, without
    // the comma or line end.
    saveLastServer.search = "  \"saveLastServer\":";
    saveLastServer.alternatives = {{"ON", "  \"saveLastServer\": true"}, {"OFF", "  \"saveLastServer\": false"}};
    w.serve("xvmcatDefault.txt", categoryLines());
    w.serve("xvmsettingsDefault.txt", pageLines({saveLastServer}));
    // One entry for each group, as the reader expects a full set; only the first one differs from
    // -1.
    QStringList choices(xvm::GroupCount, "-1");
    // Counted from 0: "0" would be ON and "1" is OFF, so saveLastServer changes from true to false
    // in the installed login.xc.
    choices[0] = "1"; // OFF
    w.servePreset("2) XVM", {"18"});
    w.serve("2) XVM.xvm", choices);

    ASSERT_TRUE(w.installPreset("2) XVM"));
    EXPECT_EQ(w.gameFile("res_mods/configs/xvm/Default/login.xc"), "{\r\n  \"saveLastServer\": false\r\n}\r\n");
    // The choices must be applied from the install run through the hook, without opening the XVM
    // window.
    EXPECT_EQ(w.xvmView.shown, 0);
    EXPECT_FALSE(w.state.PresetXvmPending);
}

TEST(Presets, DamagedXvmChoicesAreNotAppliedAndTheModsStillInstall)
{
    PresetWorld w;
    w.publish("12", payload("12"));
    w.servePreset(Starter, {"12"});
    // Five entries where the other tests serve GroupCount of them. The set is refused as a whole,
    // and its first entries are not applied either.
    w.serve(Starter + ".xvm", {"1", "0", "1", "0", "1"});

    ASSERT_TRUE(w.installPreset(Starter));
    EXPECT_TRUE(w.logLines().contains("ERROR: The preset's XVM choices (1) Starter.xvm) are damaged: they are not "
                                      "applied"));
    EXPECT_FALSE(QFileInfo::exists(w.data("NewXVMconfig/Preset.xvm")));
    EXPECT_TRUE(w.installed("12"));
}

TEST(PresetNames, OnlyPlainFileNamesThatAreNotModNumbers)
{
    // "C:x" has no separator but still names a drive, and "5" would read as a mod number.
    for (const QString bad : {"..\\x", "C:\\x", "a/b", "5", "", " ", "..", "C:x"})
        EXPECT_FALSE(::presets::isPresetName(bad)) << bad.toStdString();
    // "5a" passes because only a name that is a number as a whole is refused; a leading digit does
    // no harm.
    for (const QString good : {"1) Starter", "x) User Config", "5a", "Pro"})
        EXPECT_TRUE(::presets::isPresetName(good)) << good.toStdString();
}

TEST(PresetPublisher, APublishedPresetRoundTripsToAPlayer)
{
    PresetWorld w;
    ::presets::PresetPublisher publisher(*w.context);
    // The preset name "unused" is never listed. It only puts a Red choice file for 40 on the
    // server, which is loaded further down as the publisher's own choice.
    w.serveRedChoice("40", "unused", w.publishWithOptions("40"));
    w.publish("12", payload("12"));
    w.serve("eap.eap", {Starter});

    QStringList list = publisher.loadList();
    EXPECT_EQ(list, QStringList({Starter}));
    // Each refused name brings one message, hence the four counted below, and leaves the list as
    // it was.
    for (const QString bad : {"..\\x", "C:\\x", "a/b", "5"})
        EXPECT_FALSE(publisher.addPreset(list, bad));
    EXPECT_EQ(w.messages().size(), 4);
    // Changes the caller's list as well as the server's eap.eap, so the same list can be handed to
    // removePreset() at the end.
    ASSERT_TRUE(publisher.addPreset(list, "Pro"));
    EXPECT_EQ(support::TextFile::read(w.serverFolder + "/eap.eap").lines, QStringList({Starter, "Pro"}));

    EXPECT_TRUE(publisher.saveModList("Pro", {"12", "40"}));
    EXPECT_TRUE(publisher.saveDescription("Pro", {"For the pros"}));
    QStringList gxc(xvm::GroupCount, "-1");
    gxc[0] = "1";
    // The file's base name is what uploadXvmChoices() is given as its second argument.
    support::TextFile::write(w.data("NewXVMconfig/Default.gxc"), gxc, support::TextEncoding::Ansi);
    EXPECT_TRUE(publisher.uploadXvmChoices("Pro", "Default"));
    // The publisher's own choices, and a preset copy that must not go up as a mod's.
    options::OptionDefinition red = options::OptionDefinition::load(w.serverFolder + "/40unused.opt3");
    red.save(w.data("MyConfig/40.opt3"));
    writeBytes(w.data("MyConfig/12Other.opt3"), "not a mod's own");
    EXPECT_TRUE(publisher.uploadAllChoices("Pro"));
    // The mod number is joined with the preset's name. "12Other" is not a number, so that file is
    // passed over and no 12OtherPro.opt3 appears.
    EXPECT_TRUE(QFileInfo::exists(w.serverFolder + "/40Pro.opt3"));
    EXPECT_FALSE(QFileInfo::exists(w.serverFolder + "/12OtherPro.opt3"));
    EXPECT_EQ(w.messages().count("OK"), 4);

    const ::presets::PresetPublisher::Preset selected = publisher.selectPreset("Pro");
    EXPECT_EQ(selected.modNumbers, QStringList({"12", "40"}));
    EXPECT_EQ(selected.description, QStringList({"For the pros"}));
    // Only 7 has no archive on the server, but the count covers the three numbers asked for. The
    // archives are far below one megabyte, so the size shows as 0.
    EXPECT_EQ(publisher.checkMissingMods({"12", "7", "40"}),
        QStringList({"Missing Mod (.zip)  7", "Scan finished", "fullsize MB: 0", "Scanned mods: 3"}));
    // Publisher and player share one context here, so the publisher's session is ended before the
    // player's part begins.
    w.context->connections.main().disconnect();

    // A player installs it.
    ASSERT_TRUE(w.loadList());
    EXPECT_TRUE(w.view.names.contains("Pro"));
    ASSERT_TRUE(w.installPreset(QString("Pro")));
    EXPECT_EQ(w.gameFile("res_mods/1.24.0.0/40.txt"), "red\r\nsecond\r\n");
    EXPECT_TRUE(w.installed("12"));

    // "-" takes every file of the preset off the server.
    EXPECT_TRUE(publisher.removePreset(list, "Pro", {"12", "40"}));
    // Only the added name is gone; the Starter, listed before, stays both in the list and on the
    // server.
    EXPECT_EQ(list, QStringList({Starter}));
    for (const QString file : {"Pro.eal", "Pro.xvm", "40Pro.opt3"})
        EXPECT_FALSE(QFileInfo::exists(w.serverFolder + "/" + file)) << file.toStdString();
    EXPECT_EQ(support::TextFile::read(w.serverFolder + "/eap.eap").lines, QStringList({Starter}));
}
