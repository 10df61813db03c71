/*
 * Runs the XVM settings logic against real files and a local FTP server, with the window replaced
 * by a recorder. A typical test writes the set's files, serves a catalogue, may store choices,
 * calls LoadXvmSettings or OpenXvmSettings and then compares the set's files byte for byte with
 * what is expected. Loading is itself a write: it finds the position each file shows, lets stored
 * choices override it and runs the groups' actions. For that reason the order of preparing files,
 * loading and choosing matters in these tests. The last test drives the same logic through the
 * install engine's hooks.
 */
#include "library/catalogue.h"
#include "library/install_engine.h"
#include "library/mod_archive_fixture.h"
#include "support/win_path.h"
#include "xvm_fixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// These two differ in the value alone, so comparing against them also proves that indent, braces
// and line ends survived.
const QByteArray OnLogin = "{\r\n  \"saveLastServer\": true\r\n}\r\n";
const QByteArray OffLogin = "{\r\n  \"saveLastServer\": false\r\n}\r\n";

// Search text and alternatives carry the two-space indent of the login files above; without it the
// search would not find their line. Position 0 stands for true, position 1 for false.
Setting saveLastServer(const QString &caption = "Save last server")
{
    Setting s {caption};
    s.search = "  \"saveLastServer\":";
    s.alternatives = {{"ON", "  \"saveLastServer\": true"}, {"OFF", "  \"saveLastServer\": false"}};
    return s;
}

// RETR is the FTP command that fetches a file, so zero means that no download was attempted.
int retrCount(const support::FtpTestServer &server)
{
    return int(server.log().count("<- RETR"));
}

} // namespace

// Covers a server that holds pages 1, 2 and 9. Pages that are absent in between are normal: the
// load still succeeds, saving stays enabled and no message appears.
TEST(LoadXvmSettings, LoadsThePagesTheServerHasAndShowsWhatTheFilesHold)
{
    XvmWorld w;
    w.installSet();
    Setting fourWays = saveLastServer("Four ways");
    fourWays.alternatives << std::pair {"A", "a"} << std::pair {"B", "b"};
    // Has the caption of an empty slot but a complete setting behind it, to show that the caption
    // alone decides.
    Setting filledFake = saveLastServer(xvm::FakeCaption);
    Setting untitled = saveLastServer("");
    w.serveCatalogue({saveLastServer(), fourWays, filledFake, untitled});
    w.serve("xvmsettings2Default.txt", pageLines({saveLastServer("Page two")}));
    // Holds nothing but "FAKE" records, yet the page exists on the server and so keeps its tab.
    w.serve("xvmsettings9Default.txt", pageLines({}));
    // A local copy left from an earlier load. The server has no page 4, so the copy must go, or
    // its old settings could come back.
    writeBytes(w.data("xvm_usr4Default.txt"), "an earlier catalogue");

    EXPECT_TRUE(w.xvm->LoadXvmSettings("Default"));
    // One text for each of the nine pages asked for, whether or not the server had it; the total
    // shown is 10.
    EXPECT_EQ(w.view.progress,
        QStringList({"Update XVM settings from Server 1 / 10", "Update XVM settings from Server 2 / 10",
            "Update XVM settings from Server 3 / 10", "Update XVM settings from Server 4 / 10",
            "Update XVM settings from Server 5 / 10", "Update XVM settings from Server 6 / 10",
            "Update XVM settings from Server 7 / 10", "Update XVM settings from Server 8 / 10",
            "Update XVM settings from Server 9 / 10"}));
    EXPECT_EQ(w.view.tabs, (QMap<int, QString> {{1, "Page 1"}, {2, "Page 2"}, {9, "Page 9"}}));
    EXPECT_FALSE(QFileInfo::exists(w.data("xvm_usr4Default.txt")));
    EXPECT_EQ(readBytes(w.data("xvm_usr2Default.txt")), readBytes(w.serverFolder + "/xvmsettings2Default.txt"));
    // Three headings on each of pages 1 to 8 and one on page 9 give 8 * 3 + 1 = 25.
    EXPECT_EQ(w.view.headings.size(), 25);
    EXPECT_EQ(w.view.headings.last(), "Column 9.1");

    // Group 1 shows what login.xc holds; its action ran and rewrote the file unchanged.
    EXPECT_EQ(w.view.groups[1].alternatives, QStringList({"ON", "OFF"}));
    EXPECT_EQ(w.view.groups[1].position, 0);
    EXPECT_EQ(w.view.groups[1].applied, 1);
    EXPECT_EQ(w.view.groups[2].alternatives.size(), 4);
    EXPECT_FALSE(w.view.groups.contains(3)); // a filled "FAKE" stays hidden
    EXPECT_FALSE(w.view.groups[4].shown); // an empty caption hides the group, its setting counts
    EXPECT_EQ(w.view.groups[4].position, 0);
    // Group 21 is the first record of page 2, after the 20 records of page 1.
    EXPECT_EQ(w.view.groups[21].position, 0);
    EXPECT_EQ(w.login(), OnLogin);

    EXPECT_EQ(w.view.finished, 1);
    EXPECT_TRUE(w.view.saveEnabled);
    EXPECT_TRUE(w.mainView.mainEnabled);
    EXPECT_TRUE(w.mainView.installEnabled);
    EXPECT_TRUE(w.messages().isEmpty());
}

// Two ways to end with nothing loaded: without a set the window stays open with its message panel,
// without a catalogue the player gets a message and the window closes.
TEST(LoadXvmSettings, WithoutCatalogueOrSetNothingIsLoaded)
{
    XvmWorld w;
    // No set installed: the message, nothing asked of the server.
    EXPECT_FALSE(w.xvm->LoadXvmSettings("Default"));
    EXPECT_TRUE(w.view.messageShown);
    EXPECT_TRUE(w.view.progress.isEmpty());
    EXPECT_EQ(retrCount(*w.server), 0);

    // A set, but no catalogue on the server.
    w.installSet();
    EXPECT_FALSE(w.xvm->LoadXvmSettings("Default"));
    // The exact list also shows that the first call, without a set, raised no message box.
    EXPECT_EQ(w.messages(), QStringList({"NO XVM Options available"}));
    EXPECT_EQ(w.view.closed, 1);
    EXPECT_TRUE(w.mainView.mainEnabled);
    EXPECT_FALSE(w.view.saveEnabled);
}

// Combines a short category file, a record cut off in the middle and a connection lost at page 3.
// Whatever arrived before the loss is still shown and applied, but the load reports false.
TEST(LoadXvmSettings, DamagedCatalogueOrLostConnectionLoadsWhatArrived)
{
    support::FtpServerOptions dropping;
    dropping.dropOn = "xvmsettings3Default.txt";
    XvmWorld w(dropping);
    w.installSet();
    w.serve("xvmcatDefault.txt", {"Page 1", "Page 2", "Page 3"}); // 3 of 36 lines
    Setting cut = saveLastServer("Cut");
    // A whole record of 34 lines and then 10 lines of the next: its 4 head lines and three slots,
    // the third of them empty.
    QStringList page1 = recordLines(saveLastServer()) + recordLines(cut).mid(0, 10);
    w.serve("xvmsettingsDefault.txt", page1);
    w.serve("xvmsettings2Default.txt", pageLines({saveLastServer("Page two")}));
    w.serve("xvmsettings3Default.txt", pageLines({saveLastServer("Page three")}));
    // Position 1 is OFF while the file says ON, so a changed login.xc proves that stored choices
    // are applied even after a partial load.
    w.storeChoices("Default.gxc", {{1, "1"}});
    // Kept to compare later: a partial load must not lead to a rewrite of this file.
    const QByteArray stored = readBytes(w.data("NewXVMconfig/Default.gxc"));

    EXPECT_FALSE(w.xvm->LoadXvmSettings("Default"));
    EXPECT_EQ(w.view.tabs.keys(), QList<int>({1, 2}));
    EXPECT_EQ(w.view.groups[1].position, 1); // pages that arrived are evaluated and get their choices
    EXPECT_EQ(w.login(), OffLogin);
    EXPECT_EQ(w.view.groups[2].caption, "Cut");
    EXPECT_TRUE(w.logLines().contains("ERROR: EXC1"));
    EXPECT_EQ(w.view.groups[21].caption, "Page two");
    ASSERT_EQ(w.messages().size(), 1); // one message for both faults
    EXPECT_TRUE(w.messages().at(0).startsWith("XVM settings could not be loaded completely: "));
    EXPECT_TRUE(w.messages().at(0).contains("xvmcatDefault.txt is incomplete"));
    EXPECT_EQ(w.view.finished, 1);
    EXPECT_FALSE(w.view.saveEnabled);
    EXPECT_TRUE(w.mainView.mainEnabled);

    // "save and close" cannot be pressed; the stored choices stay as they were.
    w.xvm->SaveAndClose();
    EXPECT_EQ(readBytes(w.data("NewXVMconfig/Default.gxc")), stored);
    w.xvm->windowClosed();
    EXPECT_TRUE(w.mainView.installEnabled);
}

// ---- evaluating and writing ----

struct WriteCase
{
    const char *name;
    QByteArray before;
    Setting setting;
    // -1 already means "no alternative selected", hence a different value for "no click".
    int choose; // the position the player clicks; -2: none
    // The position after loading and before the click; -1 when the file's line equals none of the
    // alternatives or the search finds no line.
    int expectedLoaded;
    QByteArray after;
};

// GoogleTest calls this to describe a parameter in its output; without it a failing case would
// print as raw bytes.
void PrintTo(const WriteCase &c, std::ostream *out)
{
    *out << c.name;
}

class XvmWriting : public testing::TestWithParam<WriteCase>
{
};

// Loading already writes the position it found, so the expected bytes cover two writes when a
// click follows. An unmatched search or value raises no message.
TEST_P(XvmWriting, ChangesOnlyTheLinesTheSettingNames)
{
    const WriteCase &c = GetParam();
    XvmWorld w;
    w.installSet("Default", c.before);
    w.serveCatalogue({c.setting});

    ASSERT_TRUE(w.xvm->LoadXvmSettings("Default"));
    EXPECT_EQ(w.view.groups[1].position, c.expectedLoaded);
    if (c.choose != -2)
        w.xvm->choose(1, c.choose);
    EXPECT_EQ(w.login(), c.after);
    EXPECT_TRUE(w.messages().isEmpty());
}

// The second search belongs to the first two alternatives: choosing position 0 writes secondLine1,
// position 1 writes secondLine2. The third has no second line of its own and leaves that line of
// the file alone.
Setting withSecondLine()
{
    Setting s = saveLastServer("Two lines");
    s.alternatives << std::pair {"Third", "  \"saveLastServer\": null"};
    s.secondSearch = "  \"autologin\":";
    s.secondLine1 = "  \"autologin\": true";
    s.secondLine2 = "  \"autologin\": false";
    return s;
}

// The search text starts at the quote while the file's line starts with two spaces. Text is
// matched from the start of the line, so nothing is found and the click changes nothing.
Setting unindented()
{
    Setting s = saveLastServer("Unindented");
    s.search = "\"saveLastServer\":";
    return s;
}

// Only slots 2 and 5 have names, so the player sees two alternatives at positions 0 and 1. A file
// holding 5 loads as position 1, and choosing position 0 writes the line of slot 2. The text in
// unnamed slot 1 must not shift this count.
Setting gappedSlots()
{
    Setting s {"Gaps"};
    s.search = "  \"saveLastServer\":";
    s.alternatives
        = {{"", "slot 1"}, {"Two", "  \"saveLastServer\": 2"}, {"", ""}, {"", ""}, {"Five", "  \"saveLastServer\": 5"}};
    return s;
}

// The byte cases fix what a rewrite may alter: line ends become CRLF and the last line gets one,
// while 8-bit bytes, a UTF-8 mark and the UTF-16 encoding stay. In the case with letter case, the
// value x matches no alternative, so loading gives -1, yet the line is found and the click
// replaces it whole.
INSTANTIATE_TEST_SUITE_P(Table, XvmWriting,
    testing::Values(WriteCase {"IndentedSearchFindsTheIndentedLine", OnLogin, saveLastServer(), -2, 0, OnLogin},
        WriteCase {"SearchWithoutTheIndentFindsNothing", OnLogin, unindented(), 0, -1, OnLogin},
        WriteCase {"OffChangesTheFirstMatchOnly",
            "{\r\n  \"saveLastServer\": true\r\n  \"saveLastServer\": true\r\n}\r\n", saveLastServer(), 1, 0,
            "{\r\n  \"saveLastServer\": false\r\n  \"saveLastServer\": true\r\n}\r\n"},
        WriteCase {"SearchIgnoresLetterCase", "  \"SAVELASTSERVER\": x\r\n", saveLastServer(), 0, -1,
            "  \"saveLastServer\": true\r\n"},
        WriteCase {"AlternativeOneAlsoSetsTheSecondLine",
            "  \"saveLastServer\": false\r\n  \"autologin\": false\r\n  \"autologin\": false\r\n", withSecondLine(), 0,
            1, "  \"saveLastServer\": true\r\n  \"autologin\": true\r\n  \"autologin\": false\r\n"},
        WriteCase {"AlternativeThreeLeavesTheSecondLine", "  \"saveLastServer\": false\r\n  \"autologin\": false\r\n",
            withSecondLine(), 2, 1, "  \"saveLastServer\": null\r\n  \"autologin\": false\r\n"},
        WriteCase {"PositionsFollowTheOfferedSlots", "  \"saveLastServer\": 5\r\n", gappedSlots(), 0, 1,
            "  \"saveLastServer\": 2\r\n"},
        WriteCase {"EightBitBytesStayByteForByte",
            "// caf\xe9 \xc3\xa4 \x81\x8d\n  \"saveLastServer\": true\n\xff\xfe end", saveLastServer(), 1, 0,
            "// caf\xe9 \xc3\xa4 \x81\x8d\r\n  \"saveLastServer\": false\r\n\xff\xfe end\r\n"},
        WriteCase {"AUtf8MarkStays", "\xef\xbb\xbf  \"saveLastServer\": true\r\n// \xc3\xa4\r\n", saveLastServer(), 1,
            0, "\xef\xbb\xbf  \"saveLastServer\": false\r\n// \xc3\xa4\r\n"},
        WriteCase {"AUtf16FileStaysUtf16",
            QByteArray("\xff\xfe \0 \0\"\0s\0\"\0:\0 \0"
                       "1\0\r\0\n\0",
                22),
            [] {
                // The arrays around this setting spell its line in UTF-16: a 2-byte mark and 10
                // characters of 2 bytes make 22. The length is passed because the zero bytes would
                // otherwise end the string, and the literal is split before the digit because \0
                // followed by 1 would be read as one octal escape.
                Setting s {"UTF-16"};
                s.search = "  \"s\":";
                s.alternatives = {{"One", "  \"s\": 1"}, {"Two", "  \"s\": 2"}};
                return s;
            }(),
            1, 0,
            QByteArray("\xff\xfe \0 \0\"\0s\0\"\0:\0 \0"
                       "2\0\r\0\n\0",
                22)}),
    [](const testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.name); });

// The pointer rests on another setting while a setting's picture is fetched (the fetch may wait
// in the connection's fallback, where the hover timer runs): each file gets its own lines only.
TEST(ApplyXvmChoice, ASettingReachedWhileAnotherWaitsForItsPictureIsAppliedAfterIt)
{
    XvmWorld w;
    w.installSet();
    writeBytes(w.set("battle.xc"), "{\r\n  \"clock\": false\r\n}\r\n");
    Setting clock("Clock");
    clock.target = "battle.xc";
    clock.search = "\"clock\":";
    clock.alternatives = {{"ON", "  \"clock\": true"}, {"OFF", "  \"clock\": false"}};
    w.serveCatalogue({saveLastServer("Login"), clock});
    ASSERT_TRUE(w.xvm->LoadXvmSettings("Default"));

    // Loading has already run actions, so the counts are compared with their values before the
    // click.
    const int appliedBefore[] = {w.view.groups[1].applied, w.view.groups[2].applied};
    // Runs while choose(1, 1) is still inside showPictures, which puts the request for group 2 in
    // the middle of the work on group 1.
    w.view.whileShowingPictures = [&] { w.xvm->ApplyXvmChoice(2); };
    w.xvm->choose(1, 1); // OFF
    EXPECT_EQ(w.login(), "{\r\n  \"saveLastServer\": false\r\n}\r\n");
    EXPECT_EQ(readBytes(w.set("battle.xc")), "{\r\n  \"clock\": false\r\n}\r\n");
    // Exactly one more run for each: the nested request is neither lost nor repeated.
    EXPECT_EQ(w.view.groups[1].applied, appliedBefore[0] + 1);
    EXPECT_EQ(w.view.groups[2].applied, appliedBefore[1] + 1);
}

// A target must be an existing file inside the set. Neither a missing file nor a path leading out
// of the set may be created, and repeated tries must not flood the player with boxes.
TEST(ApplyXvmChoice, AMissingTargetIsNamedAndNotCreated)
{
    XvmWorld w;
    w.installSet();
    Setting missing = saveLastServer("Battle");
    missing.target = "battle.xc";
    Setting outside = saveLastServer("Outside");
    // From configs/xvm/Default two steps up lead to res_mods/configs/x.xc, one of the paths
    // checked at the end.
    outside.target = "..\\..\\x.xc";
    Setting drive = saveLastServer("Drive");
    drive.target = "C:\\x.xc";
    w.serveCatalogue({missing, outside, drive});
    ASSERT_TRUE(w.xvm->LoadXvmSettings("Default"));
    EXPECT_TRUE(w.messages().isEmpty()); // the load passes over them

    // Resting the pointer on the settings applies them again and again: one box for the
    // window, one log line for each refused file.
    for (int round = 0; round < 2; ++round) {
        for (int n : {1, 2, 3})
            w.xvm->choose(n, 0);
    }
    // Six applications in all, but a single box, which names the first refused file; the log has
    // three lines, one for each target.
    ASSERT_EQ(w.messages().size(), 1);
    EXPECT_TRUE(w.messages().at(0).contains("battle.xc"));
    // Reads the log anew on each call, so the later checks see its current state.
    const auto refusals = [&] { return w.logLines().filter("ERROR: Cannot open file"); };
    ASSERT_EQ(refusals().size(), 3) << w.logLines().join('\n').toStdString();
    EXPECT_TRUE(refusals().at(0).contains("battle.xc"));
    EXPECT_TRUE(refusals().at(1).contains("x.xc"));
    EXPECT_TRUE(refusals().at(2).contains("x.xc"));
    // The next opening of the window tells again.
    ASSERT_TRUE(w.xvm->LoadXvmSettings("Default"));
    w.xvm->choose(2, 0);
    EXPECT_EQ(w.messages().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(w.set("battle.xc")));
    EXPECT_FALSE(QFileInfo::exists(w.game + "/res_mods/configs/x.xc"));
    EXPECT_FALSE(QFileInfo::exists(w.game + "/res_mods/configs/xvm/x.xc"));
    EXPECT_EQ(w.view.upper, "(untouched)"); // no picture changes either
}

// A picture in the library's IMG/XVM folder is used as it is; one that is missing there is fetched
// from the server and stored there.
TEST(ApplyXvmChoice, PicturesComeFromTheLibraryElseTheServer)
{
    XvmWorld w;
    w.installSet();
    Setting both = saveLastServer("Both");
    both.picture1 = "Picture1.jpg";
    both.picture2 = "Picture2.jpg";
    Setting neither = saveLastServer("Neither");
    // Gone1.jpg exists in neither place. Picture2.jpg is in the library by the time this setting
    // is applied, yet both paths end up empty: one missing picture clears the pair.
    neither.picture1 = "Gone1.jpg";
    neither.picture2 = "Picture2.jpg";
    Setting escaping = saveLastServer("Escaping");
    // Would leave the picture folder by one step. The file placed above the served folder makes
    // sure that an attempt could succeed, so its absence from the log shows that the name is
    // refused before the server is asked.
    escaping.picture1 = "..\\p.jpg";
    w.serveCatalogue({both, neither, escaping});
    writeBytes(w.data("IMG/XVM/Picture1.jpg"), "local one");
    writeBytes(w.serverFolder + "/Picture2.jpg", "served two");
    writeBytes(w.serverFolder + "/../p.jpg", "outside");
    ASSERT_TRUE(w.xvm->LoadXvmSettings("Default"));

    w.xvm->ApplyXvmChoice(1);
    EXPECT_EQ(w.view.upper, w.data("IMG/XVM/Picture1.jpg"));
    EXPECT_EQ(w.view.lower, w.data("IMG/XVM/Picture2.jpg"));
    EXPECT_EQ(readBytes(w.view.lower), "served two");

    w.xvm->ApplyXvmChoice(2);
    EXPECT_EQ(w.view.upper, "");
    EXPECT_EQ(w.view.lower, "");
    w.xvm->ApplyXvmChoice(3);
    EXPECT_EQ(w.view.upper, "");
    EXPECT_FALSE(QFileInfo::exists(w.data("IMG/p.jpg")));
    EXPECT_FALSE(w.server->log().contains("p.jpg"));
    EXPECT_TRUE(w.messages().isEmpty());
}

// ---- stored choices ----

TEST(XvmChoices, SaveAndCloseStoresThePositionsAndOpeningWritesThemBack)
{
    XvmWorld w;
    w.installSet();
    Setting fourWays = saveLastServer("Four ways");
    fourWays.search = "  \"mode\":";
    fourWays.alternatives
        = {{"A", "  \"mode\": a"}, {"B", "  \"mode\": b"}, {"C", "  \"mode\": c"}, {"D", "  \"mode\": d"}};
    w.serveCatalogue({saveLastServer(), fourWays});
    writeBytes(w.set("login.xc"), "  \"saveLastServer\": true\r\n  \"mode\": a\r\n");

    ASSERT_TRUE(w.xvm->LoadXvmSettings("Default"));
    w.xvm->choose(1, 1);
    w.xvm->SaveAndClose();
    EXPECT_EQ(w.view.progress.mid(w.view.progress.size() - 2),
        QStringList({"Saving XVM config.... Please wait....", "Saving XVM config: OK"}));
    EXPECT_EQ(w.view.closed, 1);
    // The clicked group stores 1 and the untouched one stores the 0 found in its file; groups
    // without a setting stay at -1.
    QStringList expected(xvm::GroupCount, "-1");
    expected[0] = "1";
    expected[1] = "0";
    EXPECT_EQ(support::TextFile::read(w.data("NewXVMconfig/Default.gxc")).lines, expected);

    // XVM is installed again: the files hold the defaults, "XVM" puts the choices back.
    writeBytes(w.set("login.xc"), "  \"saveLastServer\": true\r\n  \"mode\": a\r\n");
    // Group 2 has four alternatives, so the stored 12 is cut to the last position, 3, and the file
    // gets mode d.
    w.storeChoices("Default.gxc", {{1, "1"}, {2, "12"}});
    w.xvm->OpenXvmSettings();
    EXPECT_EQ(w.view.shown, 1);
    EXPECT_EQ(w.view.groups[2].position, 3); // too large: the last
    EXPECT_EQ(w.login(), "  \"saveLastServer\": false\r\n  \"mode\": d\r\n");
}

// The two choice files disagree on purpose, position 1 in Preset.xvm and 0 in Default.gxc, so the
// content of login.xc tells which one was used.
TEST(XvmChoices, APresetsChoicesWinUntilThePlayerOpensTheWindow)
{
    XvmWorld w;
    w.context->flags.AdminMode = true;
    w.installSet();
    w.serveCatalogue({saveLastServer()});
    w.storeChoices("Preset.xvm", {{1, "1"}});
    w.storeChoices("Default.gxc", {{1, "0"}});

    // The end of a preset install: the preset's positions reach the files, no window shows.
    w.state.PresetXvmPending = true;
    w.xvm->ApplyPresetXvmChoices();
    EXPECT_EQ(w.login(), OffLogin);
    EXPECT_EQ(w.view.shown, 0);
    EXPECT_FALSE(w.state.PresetXvmPending);
    // Applying the preset keeps its file; opening the window is what deletes it.
    EXPECT_TRUE(QFileInfo::exists(w.data("NewXVMconfig/Preset.xvm")));
    // An unchanged count shows that the second call returns without a load.
    const int loads = w.view.loads;
    w.xvm->ApplyPresetXvmChoices(); // nothing pending
    EXPECT_EQ(w.view.loads, loads);

    // "XVM": the preset file goes, the set's own choices come back.
    w.xvm->OpenXvmSettings();
    EXPECT_FALSE(QFileInfo::exists(w.data("NewXVMconfig/Preset.xvm")));
    EXPECT_TRUE(w.logLines().contains("ADMIN INFO: Deleted: Preset.XVM Config"));
    EXPECT_EQ(w.login(), OnLogin);
}

// One file has too few lines, the other the right number but no numbers in them. Either way the
// load succeeds, tells the player once and leaves the damaged file as it is.
TEST(XvmChoices, DamagedChoiceFilesAreReportedOnceAndKeepWhatTheFilesSay)
{
    for (const QStringList &broken : {QStringList(12, "1"), QStringList(xvm::GroupCount, "one")}) {
        XvmWorld w;
        w.installSet();
        w.serveCatalogue({saveLastServer(), saveLastServer("Second")});
        support::TextFile::write(w.data("NewXVMconfig/Default.gxc"), broken, support::TextEncoding::Ansi);
        const QByteArray stored = readBytes(w.data("NewXVMconfig/Default.gxc"));

        EXPECT_TRUE(w.xvm->LoadXvmSettings("Default"));
        EXPECT_EQ(w.messages().size(), 1);
        EXPECT_EQ(readBytes(w.data("NewXVMconfig/Default.gxc")), stored);
        EXPECT_TRUE(w.mainView.mainEnabled);
        // The twelve lines hold choices; the words none.
        EXPECT_EQ(w.login(), broken.size() == 12 ? OffLogin : OnLogin);
    }
}

// Opening the window takes the install button away and closing gives it back, even when nothing
// could be loaded.
TEST(OpenXvmSettings, WithoutASetOnlyTheMessageShowsAndSavingStoresNothing)
{
    XvmWorld w;
    w.serveCatalogue({saveLastServer()});
    w.xvm->OpenXvmSettings();
    EXPECT_EQ(w.view.shown, 1);
    EXPECT_TRUE(w.view.messageShown);
    EXPECT_FALSE(w.mainView.installEnabled);
    EXPECT_EQ(retrCount(*w.server), 0);
    w.xvm->SaveAndClose();
    EXPECT_FALSE(QFileInfo::exists(w.data("NewXVMconfig/Default.gxc")));
    w.xvm->windowClosed();
    EXPECT_TRUE(w.mainView.installEnabled);

    // Closing while an install runs leaves the button to the install.
    w.mainView.installEnabled = false;
    w.state.InstallRunning = true;
    w.xvm->windowClosed();
    EXPECT_FALSE(w.mainView.installEnabled);
}

// The set comes from the installed archive, not from installSet, so the settings can load only
// after the engine has copied the files.
TEST(OpenXvmSettings, AnXvmInstallEndsWithTheWindowLoaded)
{
    XvmWorld w;
    w.context->ServerSettings = QStringList(32, QString());
    w.context->GameVersionDir = "1.24.0.0";
    w.serveCatalogue({saveLastServer()});
    writeModArchive(w.data("ZIP/518.zip"), w.world.root() + "/staging", "518",
        {{"res_mods/configs/xvm/Default/@xvm.xc", "{}"}, {"res_mods/configs/xvm/Default/login.xc", OnLogin}});
    library::ExtractModArchive(w.data("ZIP/518.zip"), w.context->DataDir, "518");
    w.state.ServerCatalogue = w.state.LocalCatalogue = {"XVM,518,Tools,1-1-2024 10:00:00,Optional=NEIN"};
    w.state.ReadyList = {"518"};
    w.state.OpenXvmAfterInstall = true;
    w.storeChoices("Default.gxc", {{1, "1"}});
    library::InstallHooks hooks;
    // Connects the engine's last steps to the XVM logic. No preset is pending here, so the first
    // hook loads nothing and the view counts a single load.
    hooks.applyPresetXvm = [&w] { w.xvm->ApplyPresetXvmChoices(); };
    hooks.openXvmAfterInstall = [&w] { w.xvm->OpenXvmSettings(); };
    library::InstallEngine engine(*w.context, w.state, w.mainView, hooks);

    // Created before the install starts, or a signal sent during InstallSelected would be missed.
    QSignalSpy finished(&engine, &library::InstallEngine::installFinished);
    ASSERT_TRUE(engine.InstallSelected());
    // wait() reacts to new signals only; if the install has already finished, the count has to be
    // looked at first or the wait would run into its timeout.
    ASSERT_TRUE(finished.count() || finished.wait(20000));
    EXPECT_FALSE(w.state.InstallRunning);
    EXPECT_EQ(w.view.shown, 1);
    EXPECT_EQ(w.view.finished, 1);
    EXPECT_EQ(w.login(), OffLogin); // the stored choice went into the new files
    EXPECT_FALSE(w.mainView.installEnabled); // until the window closes
    w.xvm->windowClosed();
    EXPECT_TRUE(w.mainView.installEnabled);
}
