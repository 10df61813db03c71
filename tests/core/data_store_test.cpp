/*
 * Runs PrepareDataStore, and the settings and game path code behind it, in a TestWorld and checks
 * what is left on disk, in the context and in the log. A test first plants what the start will
 * find, such as a game folder, Settings.txt, default.gcf or launcher entries, then makes a context
 * and prepares it. The start ends as Ready, as Stopped after an error message, or as EndProgram
 * when a hook turns it down. A second context on the same world sees the files the first one left,
 * which is how saving and loading are tested together.
 */
#include "core/app_context.h"
#include "core/data_store.h"
#include "core/game_paths.h"
#include "core/server_config.h"
#include "support/test_world.h"
#include "support/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using core::SettingsValues;

namespace {

// Gives the bytes of a settings file in ANSI form: every line, the last one included, ends in CR
// LF, so {"a", "b"} becomes a, CR, LF, b, CR, LF. Lines must keep to Latin-1, as toLatin1() cannot
// carry other characters.
QByteArray ansiFile(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

} // namespace

TEST(DataStore, FirstStartCreatesFoldersAndDefaultSettingsByteForByte)
{
    TestWorld world;
    const QString game = world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    auto context = world.makeContext();

    // ASSERT rather than EXPECT, because everything below reads DataDir and files that only a
    // completed start leaves.
    ASSERT_TRUE((core::PrepareDataStore(*context) == core::PrepareResult::Ready));
    processEvents();

    // DataDir carries its closing slash; folder and file names are appended to it without a
    // separator here and in the other tests.
    EXPECT_EQ(context->DataDir, world.dataHome() + "/Varnok/");
    for (const QString &folder : core::dataStoreFolders())
        EXPECT_TRUE(QFileInfo(context->DataDir + folder).isDir()) << folder.toStdString();

    const QByteArray expected = ansiFile(core::defaultSettingsLines(game));
    EXPECT_EQ(readBytes(context->DataDir + "Settings.txt"), expected);
    // The expected bytes come from defaultSettingsLines() itself, so a changed default would alter
    // both sides of the comparison above. The literal text here and in the next check pins the
    // beginning and the end of the file.
    EXPECT_TRUE(expected.startsWith("Game PATH\r\n" + game.toLatin1() + "\r\n\r\nLog by Startup?\r\nno\r\n"));
    EXPECT_TRUE(expected.endsWith("DBONCEPERDAY\r\nNO\r\nstartLauncherToo\r\nno\r\n"));

    // Asking for the last line also demands that nothing more is logged once the default file is
    // written.
    EXPECT_EQ(context->log.lines().last(), "Setting File doesnt exist. Create default...OK!");
    EXPECT_EQ(context->GameDir, game);
    EXPECT_FALSE(context->settings.values().logByStartup); // the default file says "no"
    EXPECT_FALSE(QFileInfo::exists(context->DataDir + "wotpaths.txt"));
}

// Round trip through the disk: one context changes its values and saves them, a second one on the
// same world has to read them back.
TEST(DataStore, SavedSettingsAreUtf16AndLoadAgainWithTheSameValues)
{
    TestWorld world;
    world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    auto first = world.makeContext();
    ASSERT_TRUE((core::PrepareDataStore(*first) == core::PrepareResult::Ready));

    // A reference, not a copy: the edits land in the values that SaveSettings() writes, and the
    // first context has to stay alive until v is compared further down.
    SettingsValues &v = first->settings.values();
    v.language = "Deutsch-Schwäbisch";
    v.multiPath = {true, false, true, false};
    v.extendedLog = true;
    // A negative coordinate is a valid position and must survive being written as text.
    v.logPos = QPoint(-40, 25);
    v.mainSize = QSize(1200, 800);
    v.exeDesign = 3;
    v.cleanReplays = true;
    v.categoryFont = {"Tahoma", 11, 255, false};
    // A font saved with this mark comes back without a size, which the last check of the test
    // relies on.
    v.modListFont.resetMark = true;
    first->settings.SaveSettings();

    const QByteArray bytes = readBytes(first->DataDir + "Settings.txt");
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    // CR LF in UTF-16LE is the four bytes 0D 00 0A 00. The explicit length is needed because the
    // literal holds zero bytes; without it the array would end after the first one.
    EXPECT_TRUE(bytes.contains(QByteArray("\r\0\n\0", 4)));

    auto second = world.makeContext();
    ASSERT_TRUE((core::PrepareDataStore(*second) == core::PrepareResult::Ready));
    const SettingsValues &w = second->settings.values();
    // Comparing the built lines covers whatever reaches the file. A value that
    // buildSettingsLines() left out would look equal on both sides, so a few are also compared
    // directly.
    EXPECT_EQ(core::buildSettingsLines(w), core::buildSettingsLines(v));
    EXPECT_EQ(w.language, "Deutsch-Schwäbisch");
    EXPECT_EQ(w.logPos, QPoint(-40, 25));
    EXPECT_EQ(w.categoryFont.colour, 255);
    EXPECT_FALSE(w.modListFont.size.has_value());
}

TEST(DataStore, NonIntegerValueShowsTheErrorAndStopsApplyingAtThatLine)
{
    TestWorld world;
    auto context = world.makeContext();
    const QString dataDir = world.dataHome() + "/Varnok/";
    // Lines take effect from top to bottom, directly in the context's values. The language is set
    // first, then "abc" fails as the second number of Log Pos, and Extended Log is not reached;
    // what was applied before the error is not rolled back.
    writeBytes(dataDir + "Settings.txt",
        ansiFile({"Language", "German", "", "Log Pos", "12", "abc", "", "Extended Log", "yes"}));

    EXPECT_EQ(core::PrepareDataStore(*context), core::PrepareResult::Stopped);
    // Has to be an ASSERT, since calls[0] is read next.
    ASSERT_EQ(world.prompter.calls.size(), 1);
    EXPECT_EQ(world.prompter.calls[0].kind, support::Prompter::Kind::Error);
    EXPECT_TRUE(world.prompter.calls[0].text.contains("abc"));
    EXPECT_EQ(context->settings.values().language, "German"); // before the bad line
    EXPECT_FALSE(context->settings.values().extendedLog); // after it
}

TEST(DataStore, UnreadableSettingsFileIsReplacedByTheDefault)
{
    TestWorld world;
    auto context = world.makeContext();
    const QString dataDir = world.dataHome() + "/Varnok/";
    QDir().mkpath(dataDir);
    // A link to a folder exists as a name but cannot be read as a file.
    QDir().mkpath(world.root() + "/elsewhere");
    ASSERT_TRUE(QFile::link(world.root() + "/elsewhere", dataDir + "Settings.txt"));

    ASSERT_TRUE((core::PrepareDataStore(*context) == core::PrepareResult::Ready));
    processEvents();
    EXPECT_TRUE(context->log.lines().contains("ERROR: Loading Setting File --> Restoring now..."));
    EXPECT_TRUE(context->log.lines().contains("INFO: Load settings successful"));
    // No game folder was made in this world, so the restored default holds GamePathNotFound as its
    // path.
    EXPECT_EQ(readBytes(dataDir + "Settings.txt"), ansiFile(core::defaultSettingsLines(core::GamePathNotFound)));
    // Restoring may replace the link only; the folder it points to has to remain.
    EXPECT_TRUE(QFileInfo(world.root() + "/elsewhere").isDir());
}

TEST(DataStore, ServerConfigChoosesTheDataFolderAndCannotLeaveIt)
{
    TestWorld world;
    core::ServerConfig config;
    config.host = "127.0.0.1";
    config.port = 2121;
    config.user = "u";
    config.password = "p";
    config.serverRoot = "/Other/Root";
    config.installFolderName = "OtherServer";
    config.transportSecurity = core::TransportSecurity::Explicit;
    // Takes config by reference, so each call writes the fields as they are at that moment. The
    // loop below changes the folder name and calls it again.
    auto writeConfig = [&] {
        support::TextFile::write(
            world.configFolder() + "/default.gcf", core::buildServerConfigLines(config), support::TextEncoding::Ansi);
    };
    writeConfig();
    {
        // The block ends this context before the next configuration is written over the same
        // default.gcf.
        auto context = world.makeContext();
        ASSERT_EQ(core::PrepareDataStore(*context), core::PrepareResult::Ready);
        EXPECT_EQ(context->DataDir, world.dataHome() + "/OtherServer/");
        EXPECT_TRUE(QFileInfo::exists(context->DataDir + "Settings.txt"));
        EXPECT_EQ(context->ServerRoot, "/Other/Root");
        EXPECT_EQ(context->connections.main().settings().port, 2121);
        EXPECT_EQ(context->connections.main().settings().tls, net::TlsMode::Explicit);
        EXPECT_TRUE(context->flags.ServerConfigLoaded);
        processEvents();
        EXPECT_TRUE(context->log.lines().contains("INFO: Load serverconfig successful"));
    }
    // Three ways out of the data home: steps upwards, an absolute path and a drive letter. A
    // refused name does not fail the start; it ends Ready, on the default folder.
    for (const QString name : {"..\\..\\escape", "/tmp/escape", "C:\\escape"}) {
        config.installFolderName = name;
        writeConfig();
        auto context = world.makeContext();
        ASSERT_EQ(core::PrepareDataStore(*context), core::PrepareResult::Ready);
        processEvents();
        EXPECT_EQ(context->DataDir, world.dataHome() + "/Varnok/") << name.toStdString();
        EXPECT_TRUE(context->log.lines().contains("INFO: Loacal Directory Error. Use default Varnok Directory"));
    }
    EXPECT_FALSE(QFileInfo::exists(world.root() + "/escape"));
}

TEST(DataStore, ProtectedServerNeedsItsPasswordAndGivingUpEndsTheProgram)
{
    TestWorld world;
    core::ServerConfig config;
    config.host = "127.0.0.1";
    config.port = 2121;
    config.protection = "Sesam";
    support::TextFile::write(
        world.configFolder() + "/default.gcf", core::buildServerConfigLines(config), support::TextEncoding::Ansi);
    QStringList asked;
    core::DataStoreHooks hooks;
    // Captured by reference, so setting it to false later makes the same hook refuse the second
    // start.
    bool give = true;
    hooks.askServerPassword = [&](const QString &expected) {
        asked.append(expected);
        return give;
    };
    auto context = world.makeContext();
    EXPECT_EQ(core::PrepareDataStore(*context, hooks), core::PrepareResult::Ready);
    // The hook is handed the password from the configuration and is asked once; its true or false
    // decides whether the start goes on.
    EXPECT_EQ(asked, QStringList({"Sesam"}));

    give = false;
    auto refused = world.makeContext();
    EXPECT_EQ(core::PrepareDataStore(*refused, hooks), core::PrepareResult::EndProgram);
}

// An unreadable Settings.txt is replaced by the default, but a broken default.gcf is not: the
// start stops with a single error.
TEST(DataStore, BrokenServerConfigStopsTheStartupWithAMessage)
{
    TestWorld world;
    writeBytes(world.configFolder() + "/default.gcf", "only\r\nthree\r\nlines\r\n");
    auto context = world.makeContext();
    EXPECT_EQ(core::PrepareDataStore(*context), core::PrepareResult::Stopped);
    ASSERT_EQ(world.prompter.calls.size(), 1);
    EXPECT_EQ(world.prompter.calls[0].kind, support::Prompter::Kind::Error);
}

TEST(DataStore, ApplyingMatchesWholeKeysOnly)
{
    SettingsValues v;
    const QStringList lines = {"", "language", "German", "Extended Log ", "yes", "", "", "MultiPathOptions", "1", "0",
        "x", "1", "ExeDesign", "two", "DBONCEPERDAY", "ON", "PreLoad Pictures?", "maybe", "Game PATH"};
    // An empty result means no line raised an error. Not every wrong number is one: "two" for
    // ExeDesign merely falls back to 0, while "abc" in Log Pos stops the start in the test above.
    EXPECT_FALSE(core::applySettingsLines(lines, v).has_value());
    EXPECT_EQ(v.language, "English"); // key in another letter case is ignored
    EXPECT_FALSE(v.extendedLog); // key with a trailing space is another key
    // The four lines after the key are 1, 0, x, 1; only "1" switches an option on, so x counts as
    // off.
    EXPECT_EQ(v.multiPath, (std::array<bool, 4> {true, false, false, true}));
    EXPECT_EQ(v.exeDesign, 0); // not a number selects the first style
    EXPECT_TRUE(v.dbOncePerDay);
    EXPECT_TRUE(v.preloadPictures); // anything but "no" checks
    EXPECT_EQ(v.gamePath, ""); // a key on the last line has empty values
}

TEST(GamePaths, TwoLauncherFoldersAreListedAndTheSecondBecomesTheGamePath)
{
    TestWorld world;
    const QString eu = world.makeWindowsFolder("C:\\Games\\WoT_EU");
    const QString ct = world.makeWindowsFolder("C:\\Games\\WoT_CT");
    // Entry 2 has no folder and drops out. Entry 3 is spelled in lower case, yet must give the
    // very path that makeWindowsFolder returned for WoT_CT.
    world.setLauncherEntries({{"1", "C:\\Games\\WoT_EU"}, {"2", "C:\\Games\\Missing"}, {"3", "c:\\games\\wot_ct"}});
    auto context = world.makeContext();

    ASSERT_TRUE((core::PrepareDataStore(*context) == core::PrepareResult::Ready));
    EXPECT_EQ(context->settings.values().gamePath, ct);
    EXPECT_EQ(support::TextFile::read(context->DataDir + "wotpaths.txt").lines, QStringList({eu, ct}));
    EXPECT_EQ(context->settings.values().gamePaths, QStringList({eu, ct}));
}

TEST(GamePaths, FixedFolderWinsOverTheLauncherAndWritesNoList)
{
    TestWorld world;
    // This folder is in no launcher entry, so it must be found without the launcher. Once it is,
    // the two launcher folders are not written to a list.
    const QString fixed = world.makeWindowsFolder("C:\\Games\\World_of_Tanks_EU");
    world.makeWindowsFolder("C:\\Games\\A");
    world.makeWindowsFolder("C:\\Games\\B");
    world.setLauncherEntries({{"1", "C:\\Games\\A"}, {"2", "C:\\Games\\B"}});
    auto context = world.makeContext();
    ASSERT_TRUE((core::PrepareDataStore(*context) == core::PrepareResult::Ready));
    EXPECT_EQ(context->settings.values().gamePath, fixed);
    EXPECT_FALSE(QFileInfo::exists(context->DataDir + "wotpaths.txt"));
}

TEST(GamePaths, CheckCreatesVersionFoldersAndReportsAMissingGameFolder)
{
    TestWorld world;
    const QString game = world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    QDir(game).mkpath("Res_Mods");
    auto context = world.makeContext();
    ASSERT_TRUE((core::PrepareDataStore(*context) == core::PrepareResult::Ready));

    context->GameVersionDir = "1.24.0.0";
    EXPECT_TRUE(core::CheckGamePath(*context));
    EXPECT_TRUE(QFileInfo(game + "/mods/1.24.0.0").isDir());
    EXPECT_TRUE(QFileInfo(game + "/Res_Mods/1.24.0.0").isDir()); // the existing folder, any case
    // Holds only on a file system that tells upper from lower case; elsewhere Res_Mods would
    // answer to this name too.
    EXPECT_FALSE(QFileInfo::exists(game + "/res_mods"));

    // A version that climbs out of the game folder must create nothing there. Only the disk is
    // checked for this step, not the result of the call.
    context->GameVersionDir = "../../outside";
    core::CheckGamePath(*context);
    EXPECT_FALSE(QFileInfo::exists(game + "/../outside"));

    context->GameDir = game + "/gone";
    context->flags.AdminMode = true;
    EXPECT_FALSE(core::CheckGamePath(*context));
    processEvents();
    EXPECT_EQ(context->log.lastLine(), "ADMIN INFO: WOT Path doesnt exists");
}

TEST(Settings, SavingRemovesTheHiddenCategoryFileWhenAllAreShown)
{
    TestWorld world;
    auto context = world.makeContext();
    ASSERT_TRUE((core::PrepareDataStore(*context) == core::PrepareResult::Ready));
    const QString dCats = context->DataDir + "dCats.txt";

    context->settings.values().hiddenCategories = {"Sounds", "Crosshairs"};
    context->settings.SaveSettings();
    EXPECT_EQ(support::TextFile::read(dCats).lines, QStringList({"Sounds", "Crosshairs"}));
    EXPECT_TRUE(readBytes(dCats).startsWith("\xFF\xFE"));

    // No hidden categories is stored as a missing file. Were the old one left in place, it would
    // still name Sounds and Crosshairs.
    context->settings.values().hiddenCategories.clear();
    context->settings.SaveSettings();
    EXPECT_FALSE(QFileInfo::exists(dCats));
}

// A second program on a data folder another one has ends before it reads or writes anything
// there: no settings, no synchronisation.
TEST(DataStore, AFolderAnotherProgramHasEndsTheStart)
{
    TestWorld world;
    world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    auto context = world.makeContext();
    core::DataStoreHooks hooks;
    QString claimed;
    hooks.claimDataFolder = [&claimed](const QString &dataDir) {
        claimed = dataDir;
        return false;
    };
    EXPECT_EQ(core::PrepareDataStore(*context, hooks), core::PrepareResult::EndProgram);
    EXPECT_EQ(claimed, world.dataHome() + "/Varnok/");
    // The hook was given the full path, but the context takes it over only after a successful
    // claim.
    EXPECT_TRUE(context->DataDir.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(claimed + "Settings.txt"));
    EXPECT_EQ(context->log.lines().last(), "INFO: Varnok already runs on " + claimed);
}
