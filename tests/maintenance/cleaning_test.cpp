/*
 * Runs the cleaning, the reset and the uninstall on a small file tree made anew for each test, and
 * compares the tree, the log, the messages and the view with what is expected. The table covers
 * one choice at a time: the paths a row names as removed and made are applied to the tree listed
 * before the run, and the result must equal the tree after it. The single tests cover
 * combinations, answers of No, a protected file and a running worker. An answer has to be queued
 * before the action is called, since the question is asked during that call.
 */
#include "maintenance/cleaning.h"
#include "maintenance/deletions.h"
#include "maintenance_world.h"

#include <gtest/gtest.h>

using maintenance::CleaningChoices;
using support::Prompter;

namespace {

// These paths are relative to the test world, the form in which expectedAfter takes them, while
// w.game, w.caches and w.data() serve for direct access to the files.
const QString Game = "prefix/drive_c/Games/World_of_Tanks";
const QString Caches = "prefix/drive_c/users/tester/AppData/Roaming/Wargaming.net/WorldOfTanks";
const QString Data = "data/Varnok";

// A path may be in both lists: it is then removed with its contents and made again empty. A folder
// in removed covers what lies below it, so its files are not listed.
struct ChoiceCase
{
    const char *name;
    CleaningChoices choices;
    QStringList removed;
    QStringList made;
};

// Takes a pointer to the member to set, so that a table row can name its choice. The other choices
// keep their default, which is unchecked.
CleaningChoices only(bool CleaningChoices::*field)
{
    CleaningChoices choices;
    choices.*field = true;
    return choices;
}

// Puts the folder before each name: below("data/Varnok", {"IMG", "MAP.zip"}) gives
// "data/Varnok/IMG" and "data/Varnok/MAP.zip".
QStringList below(const QString &folder, const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names)
        paths.append(folder + "/" + name);
    return paths;
}

class CleaningChoice : public ::testing::TestWithParam<ChoiceCase>
{
};

TEST_P(CleaningChoice, RemovesExactlyItsPaths)
{
    const ChoiceCase &c = GetParam();
    MaintenanceWorld w;
    const auto before = w.all();
    w.world.prompter.queueAnswer(Prompter::Yes);
    maintenance::StartCleaning(*w.context, w.view, c.choices);

    // Comparing the whole tree finds a path deleted too many as well as one left behind.
    EXPECT_EQ(w.all(), expectedAfter(before, c.removed, c.made));
    // Only the reset ends the program. The closing steps checked below, with the new scan and the
    // message, belong to a cleaning after which the program goes on.
    EXPECT_EQ(w.view.ended, c.choices.downloadContent);
    if (!c.choices.downloadContent) {
        EXPECT_EQ(w.view.label, "Cleaning finished");
        EXPECT_EQ(w.view.progress, 6);
        EXPECT_EQ(w.view.scans, 1);
        EXPECT_EQ(w.messages().last(), "Finished !");
    }
    // The view leaves the top once and returns to it once, also when the reset ends the program.
    EXPECT_EQ(w.view.onTop, (QList<bool> {false, true}));
}

// The same list serves as removed and as made, so each of these folders must come back empty.
const QStringList ExistingCaches = {"dossier_cache", "account_caches", "profile", "custom_data", "tutorial_cache"};

// In the pictures row IMG is removed and made, while MAP.zip is only removed: the folder returns
// empty and the archive is gone. The reset row names IMG as made but not as removed, because the
// reset asks for that folder without clearing it.
INSTANTIATE_TEST_SUITE_P(Choices, CleaningChoice,
    ::testing::Values(ChoiceCase {"mods", only(&CleaningChoices::mods), {Game + "/mods"}, {Game + "/mods/1.24.0.0"}},
        ChoiceCase {"res_mods", only(&CleaningChoices::resMods), {Game + "/res_mods"}, {Game + "/res_mods/1.24.0.0"}},
        ChoiceCase {"xvmLog", only(&CleaningChoices::xvmLog), {Game + "/xvm.log"}, {}},
        ChoiceCase {"pythonLog", only(&CleaningChoices::pythonLog), {Game + "/python.log"}, {}},
        ChoiceCase {"screenshots", only(&CleaningChoices::screenshots), {Game + "/screenshots"}, {}},
        ChoiceCase {"replays", only(&CleaningChoices::replays), {Game + "/replays"}, {}},
        // A cache folder the game has not made stays missing.
        ChoiceCase {
            "caches", only(&CleaningChoices::gameCache), below(Caches, ExistingCaches), below(Caches, ExistingCaches)},
        ChoiceCase {"configs", only(&CleaningChoices::configs),
            below(Data, {"NewXVMconfig", "MyConfig", "LastUserInstall.txt"}), {}},
        ChoiceCase {"pictures", only(&CleaningChoices::pictures), below(Data, {"IMG", "MAP.zip"}), {Data + "/IMG"}},
        ChoiceCase {"skins", only(&CleaningChoices::skins), below(Data, {"Skins", "Fav.skin"}), {}},
        ChoiceCase {"reset", only(&CleaningChoices::downloadContent),
            below(Data,
                {"ZIP", "INF_INFO", "INF_FILES", "INF_ACTIVE", "Files", "Modlist_Local.txt", "Modlist_Server.txt",
                    "Categorys_Server.txt", "Setting_Server.txt"}),
            below(Data, {"IMG", "ZIP", "INF_INFO", "INF_FILES", "INF_ACTIVE", "Files"})}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Cleaning, EverythingButTheResetLogsItsStepsInOrder)
{
    MaintenanceWorld w;
    // The fifth place is the reset. With it unchecked, the run gets to "Cleaning finished" instead
    // of ending the program.
    CleaningChoices all = CleaningChoices::fromTab({true, true, true, true, false, true, true, true, true, true, true});
    w.world.prompter.queueAnswer(Prompter::Yes);
    maintenance::StartCleaning(*w.context, w.view, all);
    // The list is compared as a whole, so it also shows that the logs, screenshots, replays,
    // pictures and skins are deleted without a line of their own.
    EXPECT_EQ(w.log(),
        (QStringList {"INFO: Cleaning begin for Directory: " + w.game, "INFO: \\Mods deleted",
            "INFO: \\res_mods deleted", "INFO: User Configs deleted", "INFO: Caches deleted",
            "INFO: Cleaning finished"}));
    EXPECT_EQ(w.world.prompter.calls.first().text, "Start cleaning now ?");
    // The version folders, IMG and the caches that were there exist again, empty.
    for (const QString &folder : {w.game + "/mods/1.24.0.0", w.game + "/res_mods/1.24.0.0", w.data("IMG"),
             w.caches + "/profile", w.caches + "/tutorial_cache"}) {
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
        EXPECT_TRUE(QDir(folder).isEmpty()) << folder.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(w.caches + "/battle_results"));
    // This file lies beside the cache folders, so the cleaning has to delete them one by one and
    // not their parent.
    EXPECT_EQ(readBytes(w.caches + "/preferences.xml"), "<game prefs/>");
    // The downloads belong to the reset, which was left out.
    EXPECT_EQ(readBytes(w.data("ZIP/7.zip")), "ZIP/7.zip");
}

TEST(Cleaning, ImgIsMadeAgainWhenMissingWhateverWasChosen)
{
    MaintenanceWorld w;
    QDir(w.data("IMG")).removeRecursively();
    QDir(w.game + "/mods").removeRecursively();
    w.world.prompter.queueAnswer(Prompter::Yes);
    // One choice must be checked, or the call would stop at its message before any folder is made.
    maintenance::StartCleaning(*w.context, w.view, only(&CleaningChoices::xvmLog));
    EXPECT_TRUE(QFileInfo(w.data("IMG")).isDir());
    EXPECT_TRUE(QFileInfo(w.game + "/mods/1.24.0.0").isDir());
    EXPECT_TRUE(w.log().contains("INFO: \\Mods was not deleted, because User Settings."));
    EXPECT_TRUE(w.log().contains("INFO: \\Res_mods was not deleted, because User Settings."));
}

TEST(Cleaning, NothingCheckedOrNoChangesNothing)
{
    MaintenanceWorld w;
    const auto before = w.all();
    // No answer is queued, because without a choice the call ends before its question.
    maintenance::StartCleaning(*w.context, w.view, CleaningChoices {});
    EXPECT_EQ(w.messages(), (QStringList {"Noting selected for cleaning!!! Please select min. 1 \"File Category\" "}));
    EXPECT_EQ(w.view.cleaningTabShown, 1);

    w.world.prompter.queueAnswer(Prompter::No);
    maintenance::StartCleaning(*w.context, w.view, only(&CleaningChoices::mods));
    // The single line covers both calls: the first logs nothing, and the second writes no begin
    // line before the answer is Yes.
    EXPECT_EQ(w.log(), (QStringList {"INFO: Cleaning aborted"}));
    EXPECT_EQ(w.view.label, "Cleaning aborted");
    EXPECT_EQ(w.view.progress, 0);
    EXPECT_EQ(w.all(), before);
    EXPECT_EQ(w.view.onTop.last(), true);
}

TEST(Cleaning, AReadOnlyPythonLogIsLoggedAndTheRestGoesOn)
{
    MaintenanceWorld w;
    // On Linux a file can be deleted without write permission on it, as long as its folder is
    // writable. The cleaning therefore has to respect the file's own permission.
    QFile::setPermissions(w.game + "/python.log", QFile::ReadOwner | QFile::ReadGroup);
    CleaningChoices choices;
    choices.pythonLog = choices.xvmLog = choices.screenshots = true;
    w.world.prompter.queueAnswer(Prompter::Yes);
    maintenance::StartCleaning(*w.context, w.view, choices);
    EXPECT_EQ(readBytes(w.game + "/python.log"), "python");
    EXPECT_TRUE(w.log().contains("ERROR: Cant delete Python.log! Protected?"));
    EXPECT_FALSE(QFileInfo::exists(w.game + "/xvm.log"));
    EXPECT_FALSE(QFileInfo::exists(w.game + "/screenshots"));
    EXPECT_EQ(w.log().last(), "INFO: Cleaning finished");
}

TEST(Cleaning, TheResetWithOthersRunsThemFirstThenEndsTheProgram)
{
    MaintenanceWorld w;
    CleaningChoices choices;
    choices.downloadContent = choices.mods = choices.skins = choices.replays = true;
    w.world.prompter.queueAnswer(Prompter::Yes);
    maintenance::StartCleaning(*w.context, w.view, choices);
    EXPECT_FALSE(QFileInfo::exists(w.game + "/replays"));
    EXPECT_FALSE(QFileInfo::exists(w.data("Skins")));
    EXPECT_FALSE(QFileInfo::exists(w.game + "/mods/1.24.0.0/a.wotmod"));
    EXPECT_FALSE(QFileInfo::exists(w.data("ZIP/7.zip")));
    // The mods come before the reset. An unchecked res_mods gets a line saying so, while unchecked
    // configs and caches leave none.
    EXPECT_EQ(w.log(),
        (QStringList {"INFO: Cleaning begin for Directory: " + w.game, "INFO: \\Mods deleted",
            "INFO: \\Res_mods was not deleted, because User Settings.", "INFO: Varnok DLC deleted"}));
    EXPECT_EQ(w.messages().last(), "Click OK and restart Varnok.");
    EXPECT_FALSE(w.messages().contains("Finished !"));
    EXPECT_TRUE(w.view.ended);
    // A new scan would be of no use to a program that is about to end.
    EXPECT_EQ(w.view.scans, 0);
}

TEST(Cleaning, ResetAndCleanInstallSavesCleansTheGameFoldersAndResets)
{
    MaintenanceWorld w;
    w.context->settings.values().gamePath = w.game; // saving the settings sets GameDir from it
    CleaningChoices choices;
    choices.mods = choices.screenshots = true; // screenshots belong to the full cleaning only
    maintenance::ResetAndCleanInstall(*w.context, w.view, choices);
    EXPECT_TRUE(w.world.prompter.calls.size() == 1); // no question, only the closing message
    EXPECT_TRUE(QDir(w.game + "/mods/1.24.0.0").isEmpty());
    // res_mods was not checked, so its files stay even in this action.
    EXPECT_EQ(readBytes(w.game + "/res_mods/1.24.0.0/gui/c.xml"), "c");
    EXPECT_EQ(readBytes(w.game + "/screenshots/shot1.jpg"), "jpg");
    EXPECT_FALSE(QFileInfo::exists(w.data("INF_ACTIVE/7.inf")));
    EXPECT_TRUE(QFileInfo(w.data("INF_ACTIVE")).isDir());
    // At the start the file holds its own name as text, so other bytes mean that the settings were
    // written. It also shows that the reset leaves this file in place.
    EXPECT_NE(readBytes(w.data("Settings.txt")), "Settings.txt"); // saved first
    EXPECT_TRUE(w.view.ended);
}

TEST(Maintenance, CleaningAndUninstallAreRefusedWhileAWorkerRuns)
{
    MaintenanceWorld w;
    const auto before = w.all();
    // The function given here reports the worker as busy for the whole test.
    w.context->activities.add(nullptr, [] { return true; }); // a worker that writes runs
    maintenance::StartCleaning(*w.context, w.view, only(&CleaningChoices::mods));
    maintenance::ResetAndCleanInstall(*w.context, w.view, only(&CleaningChoices::mods));
    maintenance::UninstallVarnok(*w.context, w.view);
    // Three equal messages, one for each call, and no question among them: the refusal comes
    // before the user is asked.
    EXPECT_EQ(w.messages(), QStringList(3, core::Activities::refusal()));
    EXPECT_EQ(w.all(), before);
    EXPECT_FALSE(w.view.ended);
}

TEST(Uninstall, RemovesModsAndTheDataFolderAndEnds)
{
    MaintenanceWorld w;
    // Kept now, because the uninstall empties DataDir and the path is needed for the check
    // afterwards.
    const QString dataDir = w.context->DataDir;
    w.world.prompter.queueAnswer(Prompter::No);
    const auto before = w.all();
    maintenance::UninstallVarnok(*w.context, w.view);
    EXPECT_EQ(w.all(), before);
    EXPECT_FALSE(w.view.ended);

    w.world.prompter.queueAnswer(Prompter::Yes);
    maintenance::UninstallVarnok(*w.context, w.view);
    EXPECT_EQ(w.world.prompter.calls.last().text, "OK, all Data has been deleted. You can now delete the Varnok.exe");
    EXPECT_TRUE(w.view.ended);
    EXPECT_FALSE(QFileInfo::exists(dataDir));
    EXPECT_TRUE(w.context->DataDir.isEmpty()); // nothing writes there any more
    // isEmpty() is also true for a folder that does not exist, so isDir() has to be asked as well.
    for (const QString &folder : {w.game + "/mods/1.24.0.0", w.game + "/res_mods/1.24.0.0"})
        EXPECT_TRUE(QFileInfo(folder).isDir() && QDir(folder).isEmpty()) << folder.toStdString();
    EXPECT_EQ(QDir(w.game + "/mods").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {"1.24.0.0"});
    // The game's logs and caches are a matter for the cleaning; the uninstall leaves them.
    EXPECT_EQ(readBytes(w.game + "/python.log"), "python");
    EXPECT_EQ(readBytes(w.caches + "/profile/data.bin"), "profile");
}

// A game folder that is none (no WorldOfTanks.exe) keeps its mods: the end says so instead of
// "all Data has been deleted".
TEST(Uninstall, WhatWasNotDeletedIsNamedAtTheEnd)
{
    MaintenanceWorld w;
    QFile::remove(w.game + "/WorldOfTanks.exe");
    const QString dataDir = w.context->DataDir;
    w.world.prompter.queueAnswer(Prompter::Yes);
    maintenance::UninstallVarnok(*w.context, w.view);
    ASSERT_EQ(w.world.prompter.calls.size(), 2); // the question, then one closing message
    // The closing message repeats the refusal as it is logged, without "ERROR: ".
    EXPECT_EQ(w.world.prompter.calls.last().text,
        "Uninstall finished, but not everything was deleted:\nNot deleted, not a game folder: " + w.game);
    // The refused game folder does not hold up the rest: the data folder is deleted all the same.
    EXPECT_FALSE(QFileInfo::exists(dataDir));
    EXPECT_TRUE(QFileInfo::exists(w.game + "/mods/1.24.0.0"));
    EXPECT_TRUE(w.view.ended);
}

} // namespace
