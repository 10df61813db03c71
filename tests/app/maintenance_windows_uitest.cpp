/*
 * Drives the real maintenance windows on a prepared game folder and checks the files on disk, the
 * prompts and the context's flags. Each test builds a MaintenanceProgram, which writes the files,
 * creates the windows and then wires the maintenance actions to them. Tests then click buttons and
 * read the outcome from the scripted prompter, the folders and the flags. An answer has to be
 * queued before the click that asks the question. Tests that need a server start it before the
 * program, because the program's built-in settings are made from it.
 */
#include "app/ui/maintenance_windows.h"
#include "app/ui/welcome_window.h"
#include "app/ui/window_set.h"
#include "app/ui/window_wiring.h"
#include "core/ui/settings_window.h"
#include "library/library_state.h"
#include "maintenance/deletions.h"
#include "maintenance/ui/bug_report_window.h"
#include "maintenance/ui/race_mode_window.h"
#include "maintenance/ui/replay_window.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"
#include "support/threads.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

using support::Prompter;

namespace {

// The program's windows with the maintenance actions wired in, on a world with a game folder
// and a library.
struct MaintenanceProgram
{
    // The order of these members matters. The game folder and the context come from world, and the
    // windows and view are built on the context and the library. Destruction runs in reverse, so
    // view goes before the context and world goes last.
    TestWorld world;
    QString game = world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    std::unique_ptr<core::AppContext> context;
    library::LibraryState library;
    app::WindowSet windows;
    std::unique_ptr<app::MaintenanceWindows> view;

    explicit MaintenanceProgram(core::BuiltinSettings builtin = {})
    {
        // Each step needs the one before: the library is set up on the context, the windows take
        // both, and connectMaintenance needs the finished windows and view.
        context = world.makeContext(builtin);
        world.useLibrary(*context);
        context->GameDir = game;
        context->GameVersionDir = "1.24.0.0";
        writeBytes(game + "/WorldOfTanks.exe", "MZ");
        writeBytes(game + "/mods/1.24.0.0/a.wotmod", "a");
        writeBytes(game + "/res_mods/1.24.0.0/b.xml", "b");
        // DataDir is joined to the file name without a slash, so it has to end in one. The game
        // path has none, which is why the paths built on it start with a slash.
        writeBytes(context->DataDir + "Settings.txt", "settings");
        windows = app::createWindows(*context, library);
        app::connectWindows(windows, *context);
        view = std::make_unique<app::MaintenanceWindows>(windows, *context, [] {});
        // As the synchronisation tells the program that it runs.
        context->activities.add(nullptr, [this] { return bool(library.SyncRunning); });
        app::connectMaintenance(windows, *context, *view);
    }
    // Frees the windows in the destructor body, which runs before any member is destroyed. The
    // context, library and view are therefore still alive while the windows go.
    ~MaintenanceProgram() { qDeleteAll(windows.all); }

    core::UninstallPage *page() const { return windows.settings->uninstall(); }
};

TEST(Uninstall, LockedUntilReleasedAndUnlocked)
{
    MaintenanceProgram p;
    // The window has to be shown for the label checks below, since isVisible() is false for any
    // widget whose window is hidden.
    p.windows.settings->show();
    EXPECT_FALSE(p.page()->locked->isEnabled());
    EXPECT_FALSE(p.page()->uninstall->isEnabled());

    // Called directly, so the test does not wait for the lock to be released by itself.
    p.page()->releaseLock();
    EXPECT_TRUE(p.page()->locked->isEnabled());
    EXPECT_FALSE(p.page()->waitLabel->isVisible());
    EXPECT_FALSE(p.page()->pleaseWaitLabel->isVisible());
    // Releasing opens only the surrounding group. The uninstall button needs the enable click as
    // well, and the lock button takes that back.
    EXPECT_FALSE(p.page()->uninstall->isEnabled());
    p.page()->enableButton->click();
    EXPECT_TRUE(p.page()->uninstall->isEnabled());
    p.page()->lockButton->click();
    EXPECT_FALSE(p.page()->uninstall->isEnabled());
}

TEST(Uninstall, NoChangesNothingYesLeavesOnlyTheEmptyVersionFolders)
{
    MaintenanceProgram p;
    // Copied now, so that the check after the uninstall does not depend on what the context holds
    // by then.
    const QString dataDir = p.context->DataDir;
    p.page()->releaseLock();
    p.page()->enableButton->click();

    // With No, both the mod in the game folder and the settings in the data folder must survive.
    p.world.prompter.queueAnswer(Prompter::No);
    p.page()->uninstall->click();
    EXPECT_EQ(p.world.prompter.calls.last().text, "Do you want really UNINSTALL Varnok and all Mods?");
    EXPECT_EQ(readBytes(p.game + "/mods/1.24.0.0/a.wotmod"), "a");
    EXPECT_TRUE(QFileInfo::exists(dataDir + "Settings.txt"));

    // Gives the log something to save. If the ending wrote its history after the deletion, the
    // data folder would exist again and the last check would fail.
    p.context->log.LogLine("a line for the history file");
    p.world.prompter.queueAnswer(Prompter::Yes);
    p.page()->uninstall->click();
    EXPECT_EQ(p.world.prompter.calls.last().text, "OK, all Data has been deleted. You can now delete the Varnok.exe");
    EXPECT_TRUE(p.context->flags.ProgramEnding);
    // Both folders keep one entry, the version folder, and that is empty: a.wotmod is gone from
    // mods and b.xml from res_mods.
    for (const QString &folder : {p.game + "/mods", p.game + "/res_mods"}) {
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {"1.24.0.0"});
        EXPECT_TRUE(QDir(folder + "/1.24.0.0").isEmpty());
    }
    // The ending wrote no log history: the data folder is gone for good.
    EXPECT_FALSE(QFileInfo::exists(dataDir));
}

TEST(Uninstall, RefusedDuringASync)
{
    MaintenanceProgram p;
    p.page()->releaseLock();
    p.page()->enableButton->click();
    // The activity registered in the constructor reads this flag, so setting it is enough to make
    // the program busy. No answer is queued, because the refusal must come in place of the
    // question.
    p.library.SyncRunning = true;
    p.page()->uninstall->click();
    EXPECT_EQ(p.world.prompter.texts(), QStringList {core::Activities::refusal()});
    EXPECT_TRUE(QFileInfo::exists(p.context->DataDir + "Settings.txt"));
    EXPECT_EQ(readBytes(p.game + "/mods/1.24.0.0/a.wotmod"), "a");
    EXPECT_FALSE(p.context->flags.ProgramEnding);
}

TEST(Cleaning, StartCleaningRunsTheTabsChoices)
{
    MaintenanceProgram p;
    core::SettingsWindow *settings = p.windows.settings;
    // Clearing every box first makes the result independent of the default choices. With only the
    // first one set again, a.wotmod must go while b.xml under res_mods stays.
    for (QCheckBox *box : settings->cleaning()->choices)
        box->setChecked(false);
    settings->cleaning()->choices[0]->setChecked(true); // "Game mods Folder"
    p.world.prompter.queueAnswer(Prompter::Yes);
    settings->cleaning()->startCleaning->click();
    EXPECT_TRUE(QDir(p.game + "/mods/1.24.0.0").isEmpty());
    EXPECT_EQ(readBytes(p.game + "/res_mods/1.24.0.0/b.xml"), "b");
    EXPECT_EQ(p.world.prompter.texts().last(), "Finished !");
}

TEST(ResetCleanInstall, HiddenAndOnlyEnabledByItsHiddenGroup)
{
    MaintenanceProgram p;
    core::FontsPage *fonts = p.windows.settings->fonts();
    // isHidden() tells whether the widget itself was hidden, so it works here although the window
    // is never shown. isVisible() would be false for every widget on the page.
    EXPECT_TRUE(fonts->resetCleanInstall->isHidden());
    EXPECT_TRUE(fonts->resetGroup->isHidden());
    EXPECT_FALSE(fonts->resetCleanInstall->isEnabled());
    // click() works on a hidden button but does nothing on a disabled one, so the group can be
    // operated without being shown.
    fonts->resetEnable->click();
    EXPECT_TRUE(fonts->resetCleanInstall->isEnabled());
    fonts->resetDisable->click();
    EXPECT_FALSE(fonts->resetCleanInstall->isEnabled());
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// start must leave the activity running when it returns, since the test asserts busy() straight
// after it.
struct BusyCase
{
    const char *name;
    std::function<void(MaintenanceProgram &, support::FtpTestServer &)> start; // begins the activity
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside BusyCase.
// Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const BusyCase &c, std::ostream *out)
{
    *out << c.name;
}

class BusyActivityTest : public testing::TestWithParam<BusyCase>
{
};

// While an activity writes into the game or data folder (on a slow server, so it surely runs),
// cleaning, uninstall and closing the race window wait for it with the one message; once it
// has ended they work.
TEST_P(BusyActivityTest, CleaningUninstallAndTheRaceWindowsCloseWaitForIt)
{
    support::FtpServerOptions slow;
    slow.delayMs = 60;
    support::FtpTestServer server(slow);
    const QString folder = server.root() + "/Brelan4/Varnok";
    // The 300000 bytes keep the transfer going on the slow server, and they are no valid zip
    // archive.
    writeBytes(folder + "/race/race.zip", QByteArray(300000, 'r')); // refused when it arrives
    support::TextFile::write(folder + "/pythoncat.txt", {"tickets"}, support::TextEncoding::Utf16LE);
    // The server is declared before the program, so its settings are ready for the context and it
    // is still there when the program is destroyed.
    MaintenanceProgram p(builtinFor(server));
    p.page()->releaseLock();
    p.page()->enableButton->click();
    p.windows.raceMode->showFor(false, "VE");

    GetParam().start(p, server);
    ASSERT_TRUE(p.context->activities.busy());
    // Starting the activity may have prompted already. Clearing the calls leaves only the answers
    // to the three attempts below.
    p.world.prompter.calls.clear();
    core::SettingsWindow *settings = p.windows.settings;
    for (QCheckBox *box : settings->cleaning()->choices)
        box->setChecked(box == settings->cleaning()->choices[0]); // "Game mods Folder"
    settings->cleaning()->startCleaning->click();
    p.page()->uninstall->click();
    p.windows.raceMode->close();
    // One refusal for each of the three attempts, and nothing else: a confirmation question asked
    // before the refusal would make the lists differ.
    EXPECT_EQ(p.world.prompter.texts(), QStringList(3, core::Activities::refusal()));
    EXPECT_EQ(readBytes(p.game + "/mods/1.24.0.0/a.wotmod"), "a");
    EXPECT_TRUE(QFileInfo::exists(p.context->DataDir + "Settings.txt"));
    EXPECT_TRUE(p.windows.raceMode->isVisible());

    QElapsedTimer waited;
    waited.start();
    // The condition also holds once 60 seconds have passed, so the wait cannot hang. The assertion
    // after it tells a finished activity from a timeout.
    support::waitUntil([&] { return !p.context->activities.busy() || waited.hasExpired(60000); }, 10);
    ASSERT_FALSE(p.context->activities.busy());
    p.world.prompter.calls.clear();
    p.windows.raceMode->close();
    EXPECT_FALSE(p.windows.raceMode->isVisible());
    // An ended activity may have messages of its own, so only the refusal is ruled out here, not
    // every prompt.
    EXPECT_FALSE(p.world.prompter.texts().contains(core::Activities::refusal()));
}

// The last argument takes the test name's suffix from the case, as in
// Activities/BusyActivityTest.CleaningUninstallAndTheRaceWindowsCloseWaitForIt/BugReport.
INSTANTIATE_TEST_SUITE_P(Activities, BusyActivityTest,
    testing::Values(BusyCase {"RaceDownload",
                        [](MaintenanceProgram &p, support::FtpTestServer &) {
                            // This click has to come first: the apply button is disabled until
                            // race mode is chosen, and clicking a disabled button does nothing.
                            p.windows.raceMode->enableRace->click();
                            p.windows.raceMode->applyButton->click();
                        }},
        BusyCase {"BugReport",
            [](MaintenanceProgram &p, support::FtpTestServer &) {
                p.windows.bugReport->bugReport().Send({"Max", 4, "black hangar", {}});
            }},
        BusyCase {"Synchronisation",
            [](MaintenanceProgram &p, support::FtpTestServer &) {
                // No synchronisation runs here; the flag alone makes the program busy. The timer
                // clears it after 300 ms, but can fire only when events are processed, as in the
                // test's wait.
                p.library.SyncRunning = true;
                QTimer::singleShot(300, [&p] { p.library.SyncRunning = false; });
            }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RaceModeWindow, ClosingWithRaceOffReturnsToTheWelcomeWindowWithoutANewStartUp)
{
    MaintenanceProgram p;
    QSignalSpy shown(p.windows.welcome, &app::WelcomeWindow::shown);
    p.windows.raceMode->showFor(false, "VE");
    QSignalSpy hidden(p.windows.raceMode->hideWelcomeTimer, &QTimer::timeout);
    // Shown after showFor() so that the one-shot timer has a visible window to hide.
    p.windows.welcome->show();
    ASSERT_TRUE(hidden.wait(5000)); // the one-shot hides the welcome window
    EXPECT_FALSE(p.windows.welcome->isVisible());
    EXPECT_FALSE(p.windows.raceMode->applyButton->isEnabled());
    p.windows.raceMode->enableRace->click();
    EXPECT_TRUE(p.windows.raceMode->applyButton->isEnabled());

    p.windows.raceMode->close();
    EXPECT_TRUE(p.windows.welcome->isVisible());
    EXPECT_TRUE(p.context->flags.WelcomeReshown); // the start-up does not run again
    EXPECT_FALSE(p.context->flags.ProgramEnding);

    // With race mode on, closing ends the program.
    writeBytes(p.game + "/res_mods/version.txt", "1.0");
    p.windows.raceMode->showFor(true, "1.0");
    p.windows.raceMode->close();
    EXPECT_TRUE(p.context->flags.ProgramEnding);
}

TEST(ReplayWindow, WithoutAServerReplayTheButtonWaitsForAChoice)
{
    support::FtpTestServer server;
    QDir().mkpath(server.root() + "/Brelan4/Varnok"); // without server.wotreplay
    MaintenanceProgram p(builtinFor(server));
    maintenance::ReplayWindow *window = p.windows.replay;

    // No replays folder: nothing to play until a choice is made.
    window->show();
    EXPECT_FALSE(window->playButton->isEnabled());
    EXPECT_TRUE(window->testReplay->isChecked());
    EXPECT_FALSE(window->replays->isEnabled());
    // The test replay is already checked, so this click does not change its state and toggled() is
    // not emitted. The play button has to be enabled by the click itself.
    window->testReplay->click();
    EXPECT_TRUE(window->playButton->isEnabled());

    QSignalSpy ended(&window->replayTest(), &maintenance::ReplayTest::ended);
    window->playButton->click();
    EXPECT_FALSE(window->playButton->isEnabled());
    ASSERT_TRUE(ended.wait(30000));
    EXPECT_EQ(p.world.prompter.texts().last(),
        "ERROR: Server replay File not found on the Server. Please select one of your own Replays");
    // The failed test leaves the button disabled, so a new choice is needed before another try.
    EXPECT_FALSE(window->playButton->isEnabled());
    window->close();

    // The player's replays, the last one chosen.
    writeBytes(p.game + "/replays/a.wotreplay", "a");
    writeBytes(p.game + "/replays/z/b.wotreplay", "b");
    window->show();
    // The second replay lies in the subfolder z, so the search has to go below the replays folder.
    // Rows count from 0, which makes row 1 the last of the two.
    EXPECT_EQ(window->replays->count(), 2);
    EXPECT_EQ(window->replays->currentRow(), 1);
    window->userReplay->click();
    EXPECT_TRUE(window->replays->isEnabled());
    EXPECT_TRUE(window->playButton->isEnabled());
    window->close();
    // Closing empties the list, and showing the window fills it from the folder again.
    EXPECT_EQ(window->replays->count(), 0);
}

} // namespace
