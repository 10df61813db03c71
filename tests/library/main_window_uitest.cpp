/*
 * Runs the library's main window and its list editor as a user would, through widgets, key presses
 * and signals, and checks the effects on disk, in the log and in the recorded prompts. MainWorld
 * supplies the surroundings: a local FTP server, a game folder, a data folder and a library state
 * with four catalogue entries. A test first puts files and state in place, then attaches signal
 * spies and queues prompt answers, and only then clicks, closes or selects, because questions are
 * asked inside those calls. The state is shared with the window, so a test changes its lists and
 * flags directly and expects the window to follow.
 */
#include "core/data_store.h"
#include "library/install_engine.h"
#include "library/library_state.h"
#include "library/ui/incompatible_list_editor.h"
#include "library/ui/main_window.h"
#include "library/ui/picture_view.h"
#include "mod_archive_fixture.h"
#include "recording_install_view.h"
#include "support/fake_game_process.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"
#include "support/threads.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using library::MainWindow;
using support::ScriptedPrompter;

namespace {

// A main window on a data folder and a game folder, its server a real FTP server. The Windows
// runner is a script that records what it was asked to start, and where.
struct MainWorld
{
    // The order of these members matters. serverFolder, game and started are computed from server
    // and world, which must exist by then. The window works on the context and the state, so it
    // comes last and is destroyed before them.
    support::FtpTestServer server;
    TestWorld world;
    QString game = world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    QString serverFolder = server.root() + "/Brelan4/Varnok";
    // This file does not exist until the runner has been called, so tests also use its absence as
    // proof that nothing was started.
    QString started = world.startedLog();
    std::unique_ptr<core::AppContext> context;
    library::LibraryState state;
    std::unique_ptr<MainWindow> window;

    MainWorld()
    {
        QDir().mkpath(serverFolder);
        core::BuiltinSettings builtin = builtinFor(server);
        // The backup hosts are set to another loopback address, so a fallback connection stays on
        // this machine.
        builtin.backupDnsHost = "127.0.0.2";
        builtin.backupHost = "127.0.0.2";
        builtin.runner = world.makeRecordingRunner(); // stands in for wine
        context = world.makeContext(builtin);
        world.useLibrary(*context);
        context->GameDir = game;
        context->GameVersionDir = "1.24.0.0";
        // Makes the indexes 0 to 31 valid, each holding an empty string.
        context->ServerSettings = QStringList(32, QString());
        // A line holds the name, the number, the category, the date and the optional flag. Tests
        // pick an entry by its name but name its files by its number: "Alpha Cross" is 3, so its
        // main picture is IMG/3-0.jpg. The names are deliberately out of alphabetical order here.
        state.LocalCatalogue = {"zeta Sight,7,Crosshairs,1-1-2020 10:00:00,Optional=NEIN",
            "Alpha Cross,3,Crosshairs,1-1-2020 10:00:00,Optional=NEIN",
            "Map One,5,Minimaps,1-1-2020 10:00:00,Optional=NEIN",
            "beta Dot,9,Crosshairs,1-1-2020 10:00:00,Optional=JA"};
        state.ServerCatalogue = state.LocalCatalogue;
        state.UpdateFinished = true;
        window = std::make_unique<MainWindow>(*context, state);
        window->setCategories({"Crosshairs", "Minimaps", "Empty"});
    }

    // The two parts are joined without a slash, so DataDir has to end in one.
    QString data(const QString &relative) const { return context->DataDir + relative; }
    ScriptedPrompter &prompter() { return world.prompter; }

    // Selects an entry and waits until its details are shown.
    bool select(int category, const QString &text)
    {
        // The spy is attached before the category is selected, because filling the list already
        // selects an entry and starts loading its details. Attached later, it could miss that
        // signal.
        QSignalSpy shown(window.get(), &MainWindow::detailsShown);
        window->selectCategory(category);
        const auto items = window->modList->findItems(text, Qt::MatchExactly);
        if (items.isEmpty())
            return false;
        // If the fill has already picked the wanted entry, selecting it again would change
        // nothing, and the loop below then waits for the load that the fill started.
        if (window->modList->currentItem() != items.first())
            window->modList->setCurrentItem(items.first());
        while (shown.wait(2000)) // the fill loads the first entry, the click the chosen one
            if (window->modList->currentItem() == items.first() && !window->detailsBusy())
                break;
        return shown.count() > 0;
    }

    // What the runner was asked to start, once it has started.
    QByteArray startedProgram() const
    {
        // Polls every 20 ms for at most 10 seconds. It sleeps without running the event loop, so
        // the code under test must have launched the runner before this is called; a launch still
        // waiting in this thread's event queue would not happen. The text has the form
        // "folder|program", the folder being the one the program was started in.
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(started) && waited.elapsed() < 10000)
            QThread::msleep(20);
        return readBytes(started).trimmed();
    }
};

// Saves a JPEG of one colour, after creating the folder, which QImage::save does not do. Tests
// tell pictures apart by their size, since JPEG compression may alter colours slightly. A failed
// ASSERT_TRUE leaves only this helper, and the calling test goes on.
void writePicture(const QString &path, QColor colour, QSize size = {64, 40})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(image.save(path, "JPG"));
}

// Covers the entry list alone, so it builds its own context without an FTP server. An entry is
// ticked for either of two reasons: its number is in a queue, or an INF_ACTIVE file bears its
// number.
TEST(MainWindow, CategoryListShowsSortedEntriesTickedWhenInstalledOrQueuedAndReportsTicks)
{
    TestWorld world;
    auto context = world.makeContext();
    ASSERT_EQ(core::PrepareDataStore(*context), core::PrepareResult::Ready);
    library::LibraryState state;
    state.LocalCatalogue = {"zeta Sight,7,Crosshairs,1-1-2020 10:00:00,Optional=NEIN",
        "Alpha Cross,3,Crosshairs,1-1-2020 10:00:00,Optional=NEIN",
        "Map One,5,Minimaps,1-1-2020 10:00:00,Optional=NEIN", "beta Dot,9,Crosshairs,1-1-2020 10:00:00,Optional=JA"};
    state.FetchList = {"9"};
    // Marks zeta Sight, number 7, as installed. With 9 queued above for beta Dot, only Alpha Cross
    // starts unticked, at row 0, which is why row 1 becomes the current one.
    writeBytes(context->DataDir + "INF_ACTIVE/7.inf", "x\r\n");

    library::MainWindow window(*context, state);
    window.setCategories({"Crosshairs", "Minimaps"});
    window.selectCategory(0);
    QListWidget *list = window.modList;
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "Alpha Cross");
    EXPECT_EQ(list->item(1)->text(), "beta Dot");
    EXPECT_EQ(list->item(2)->text(), "zeta Sight");
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked); // queued
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked); // installed
    EXPECT_EQ(list->currentRow(), 1); // the first ticked entry is selected
    EXPECT_EQ(state.CurrentMod, "9");

    // Attached after the fill, so the counts begin with the changes made below. The first argument
    // of each signal is the category and the second the entry's name.
    QSignalSpy ticked(&window, &library::MainWindow::modTicked);
    QSignalSpy unticked(&window, &library::MainWindow::modUnticked);
    list->item(0)->setCheckState(Qt::Checked);
    list->item(2)->setCheckState(Qt::Unchecked);
    ASSERT_EQ(ticked.count(), 1);
    EXPECT_EQ(ticked[0][0].toString(), "Crosshairs");
    EXPECT_EQ(ticked[0][1].toString(), "Alpha Cross");
    ASSERT_EQ(unticked.count(), 1);
    EXPECT_EQ(unticked[0][1].toString(), "zeta Sight");

    // The keyboard: the arrows move through the list, Space ticks and unticks.
    window.show();
    list->setFocus();
    // Row 2 is zeta Sight, unticked a moment ago. Up leads to row 1, beta Dot, which is still
    // ticked, so Space unticks it and brings that count to 2. Down returns to row 2, where Space
    // ticks zeta Sight and brings the other count to 2.
    list->setCurrentRow(2);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentRow(), 1);
    QTest::keyClick(list, Qt::Key_Space);
    ASSERT_EQ(unticked.count(), 2);
    EXPECT_EQ(unticked[1][1].toString(), "beta Dot");
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space);
    ASSERT_EQ(ticked.count(), 2);
    EXPECT_EQ(ticked[1][1].toString(), "zeta Sight");

    // Alpha Cross is ticked at this point, so the call has a box to clear, and the unchanged
    // counts show that neither signal goes out.
    window.setEntryChecked("3", false); // the engine's correction is not a player's choice
    EXPECT_EQ(ticked.count(), 2);
    EXPECT_EQ(unticked.count(), 2);

    window.selectCategory(1);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "Map One");
}

TEST(MainWindow, LayoutCaptionsAndInstallCount)
{
    MainWorld w;
    MainWindow &window = *w.window;
    EXPECT_EQ(window.windowTitle(), "Varnok v 1.0.2");
    EXPECT_EQ(window.size(), QSize(1183, 631));
    EXPECT_EQ(window.statusLabel->text(), "Database update ...");
    EXPECT_EQ(window.categoryGroup->title(), "Categories");
    EXPECT_EQ(window.downloadLabel->text(), "DLC: 0 MB");
    EXPECT_EQ(window.updateProgress->toolTip(), "Progress of Mod UPDATE");
    QStringList buttons;
    for (QPushButton *button :
        {window.presetButton, window.skinButton, window.xvmButton, window.cleaningButton, window.settingsButton,
            window.bugReportButton, window.donateButton, window.discordButton, window.replayButton})
        buttons << button->text();
    EXPECT_EQ(buttons,
        QStringList({"Install a Preset", "Skin Manager", "XVM", "Cleaning", "Settings", "BugReport", "Donate",
            "Discord", "TEST REPLAY"}));
    EXPECT_EQ(window.startButton->text(), "Start Game");
    EXPECT_EQ(window.startUpdaterAction->text(), "Start Game Updater");
    // The window has not been shown yet, so isVisible() would be false for every child.
    // isVisibleTo() tells whether the widget would appear together with the window.
    EXPECT_FALSE(window.syncButton->isVisibleTo(&window));
    EXPECT_FALSE(window.titleLabel->isVisibleTo(&window));
    EXPECT_EQ(window.installButton->text(), "Install selected Mods (0)");
    w.state.ReadyList = {"3"};
    w.state.FetchList = {"9"};
    // The caption adds up both lists, one number in each giving 2. The lists are assigned directly
    // and no signal announces it, so the test has to wait for the window to notice.
    ASSERT_TRUE(support::waitUntil([&] { return window.installButton->text() == "Install selected Mods (2)"; }, 50));

    window.show();
    // Nothing is clipped at the design size.
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        // Hidden buttons are left out because the layout need not have given them their proper
        // width. One pixel of shortfall is tolerated.
        if (button->isVisible()) {
            EXPECT_GE(button->width(), button->sizeHint().width() - 1) << button->text().toStdString();
        }
    }

    window.setAdminRole(core::AdminRole::Admin, true);
    EXPECT_TRUE(window.titleLabel->isVisible());
    EXPECT_EQ(window.titleLabel->text(), "Admin");
    window.setAdminRole(core::AdminRole::SkinAdmin, false);
    EXPECT_FALSE(window.titleLabel->isVisible());

    w.context->settings.values().gamePaths = {"C:\\Games\\World_of_Tanks", "D:\\WoT"};
    // With two game paths and this flag set the button appears. Below, the flag stays set and one
    // path is removed, which alone is enough to hide it. The settings are written directly, so
    // refreshSyncButton() has to be called after each change.
    w.context->settings.values().multiPath[3] = true;
    window.refreshSyncButton();
    EXPECT_TRUE(window.syncButton->isVisible());
    w.context->settings.values().gamePaths = {"C:\\Games\\World_of_Tanks"};
    window.refreshSyncButton();
    EXPECT_FALSE(window.syncButton->isVisible());
}

TEST(MainWindow, SelectingAnEntryShowsItsPicturesDescriptionAndLinks)
{
    MainWorld w;
    // The four files share the mod number 3: -0 is the main picture and the first thumbnail, -1
    // and -2 are the other thumbnails, and the mp3 makes the sound button appear. The different
    // sizes of -0 and -2 show later which one is displayed.
    writePicture(w.data("IMG/3-0.jpg"), Qt::red, {320, 160});
    writeBytes(w.data("IMG/3-1.jpg"), "not a picture");
    writePicture(w.data("IMG/3-2.jpg"), Qt::blue);
    writeBytes(w.data("IMG/3.mp3"), "sample");
    support::TextFile::write(
        w.data("TXT/3Info.txt"), {"A clean crosshair.", "Second line."}, support::TextEncoding::Ansi);
    // The lines are the uploader, the developer, the source link, the video link and the upload
    // date, in that order. The video link is not printed in the description; it only makes the
    // video button appear.
    support::TextFile::write(w.data("INF_INFO/3.inf"),
        {"Brelan", "Tankist", "https://example.org/source", "https://example.org/video", "12-1-2024 18:04:11"},
        support::TextEncoding::Ansi);

    ASSERT_TRUE(w.select(0, "Alpha Cross"));
    MainWindow &window = *w.window;
    EXPECT_FALSE(window.mainPicture->isEmpty());
    EXPECT_EQ(window.mainPicture->picture().size(), QSize(320, 160)); // scaled when drawn, never distorted
    EXPECT_FALSE(window.thumbnails[0]->isEmpty());
    EXPECT_TRUE(window.thumbnails[1]->isEmpty());
    EXPECT_FALSE(QFileInfo::exists(w.data("IMG/3-1.jpg"))); // a picture that fails to load is deleted
    EXPECT_FALSE(window.thumbnails[2]->isEmpty());
    EXPECT_EQ(window.description->toPlainText(),
        "A clean crosshair.\nSecond line.\n\nUpload Date: 12-1-2024 18:04:11\nUploader: Brelan\nDeveloper: "
        "Tankist\n\nSource Link: https://example.org/source");
    EXPECT_FALSE(window.videoButton->isHidden());
    EXPECT_FALSE(window.soundButton->isHidden());
    for (QLabel *label : window.downloadAllLabels)
        EXPECT_TRUE(label->isHidden()); // the picture was in the library

    // Clicking a thumbnail shows it as the main picture.
    emit window.thumbnails[2]->clicked();
    // 64 by 40 is the size of 3-2.jpg, while 3-0.jpg, shown until now, is 320 by 160.
    EXPECT_EQ(window.mainPicture->picture().size(), QSize(64, 40));

    // A description file of five lines with empty links adds the three data lines only; one
    // of fewer than four lines is deleted.
    support::TextFile::write(
        w.data("INF_INFO/7.inf"), {"Up", "Dev", "", "", "1-2-2024 10:00:00"}, support::TextEncoding::Ansi);
    support::TextFile::write(w.data("INF_INFO/9.inf"), {"Up", "Dev", ""}, support::TextEncoding::Ansi);
    ASSERT_TRUE(w.select(0, "zeta Sight"));
    // Mod 7 has no info text, so the description starts with the line break that would otherwise
    // separate the text from the data.
    EXPECT_EQ(window.description->toPlainText(), "\nUpload Date: 1-2-2024 10:00:00\nUploader: Up\nDeveloper: Dev");
    EXPECT_TRUE(window.videoButton->isHidden());
    EXPECT_TRUE(window.soundButton->isHidden());
    EXPECT_TRUE(window.mainPicture->isEmpty()); // not in the library and not on the server
    ASSERT_TRUE(w.select(0, "beta Dot"));
    EXPECT_FALSE(QFileInfo::exists(w.data("INF_INFO/9.inf")));
    EXPECT_EQ(window.description->toPlainText(), "");
}

TEST(MainWindow, AMainPictureMissingInTheLibraryIsFetchedAndOffersAllPreviews)
{
    MainWorld w;
    // Neither picture is in the library, so selecting the entry has to fetch it from the server:
    // mod 5 gets a valid one and mod 7 bytes that are no picture.
    writePicture(w.serverFolder + "/5-0.jpg", Qt::green);
    writeBytes(w.serverFolder + "/7-0.jpg", "damaged");
    ASSERT_TRUE(w.select(1, "Map One"));
    MainWindow &window = *w.window;
    EXPECT_FALSE(window.mainPicture->isEmpty());
    EXPECT_TRUE(QFileInfo::exists(w.data("IMG/5-0.jpg")));
    for (QLabel *label : window.downloadAllLabels)
        EXPECT_FALSE(label->isHidden()) << label->text().toStdString();
    QSignalSpy previews(&window, &MainWindow::previewDownloadRequested);
    // One label is clicked and another is then found disabled, so a single click blocks the
    // request from there too.
    QTest::mouseClick(window.downloadAllLabels[1], Qt::LeftButton);
    EXPECT_EQ(previews.count(), 1);
    EXPECT_FALSE(window.downloadAllLabels[0]->isEnabled());
    EXPECT_TRUE(w.context->log.lines().contains("INFO: Start PreDownload Pictures..."));

    ASSERT_TRUE(w.select(0, "zeta Sight"));
    EXPECT_TRUE(window.mainPicture->isEmpty());
    EXPECT_FALSE(QFileInfo::exists(w.data("IMG/7-0.jpg"))); // fetched, failed to load, deleted
}

TEST(MainWindow, StartGameWithNothingQueuedStartsTheGameThroughTheRunnerAndEndsTheProgram)
{
    MainWorld w;
    writeBytes(w.game + "/WorldOfTanks.exe", "exe");
    // Starting the game first repairs the game folder: this script and the whole profile folder
    // are removed. The start of the updater, tested further down, removes the script but keeps the
    // profile.
    writeBytes(w.game + "/res/scripts/client/gui/mods/mod__.pyc", "broken");
    writeBytes(w.game + "/profile/settings.xml", "x");
    writeBytes(w.data("Fav.skin"), "Germany/Heavy/Tiger/Desert\r\n");
    writeBytes(w.data("Skins/Desert.wotmod"), "skin");
    QSignalSpy welcomeClosed(w.window.get(), &MainWindow::welcomeCloseRequested);
    w.window->startButton->click();
    EXPECT_EQ(w.startedProgram(), (w.game + "|" + w.game + "/WorldOfTanks.exe").toUtf8());
    EXPECT_TRUE(w.prompter().calls.isEmpty());
    EXPECT_EQ(welcomeClosed.count(), 1);
    EXPECT_FALSE(QFileInfo::exists(w.game + "/res/scripts/client/gui/mods/mod__.pyc"));
    EXPECT_FALSE(QFileInfo::exists(w.game + "/profile"));
    EXPECT_TRUE(w.context->log.lines().contains("INFO: Repair WoT res"));
    EXPECT_EQ(readBytes(w.game + "/mods/1.24.0.0/Desert.wotmod"), "skin");
}

TEST(MainWindow, StartGameWithModsQueuedAsksToInstallFirst)
{
    // Each answer gets a world of its own, so flags and the runner's log from the first round
    // cannot affect the second. No starts the game at once and leaves the queue alone, while Yes
    // only requests the install and sets two flags for what follows it.
    for (int answer : {ScriptedPrompter::No, ScriptedPrompter::Yes}) {
        MainWorld w;
        writeBytes(w.game + "/WorldOfTanks.exe", "exe");
        w.state.ReadyList = {"3"};
        w.prompter().queueAnswer(answer);
        QSignalSpy install(w.window.get(), &MainWindow::installRequested);
        QSignalSpy welcomeClosed(w.window.get(), &MainWindow::welcomeCloseRequested);
        w.window->StartGame();
        ASSERT_EQ(w.prompter().calls.size(), 1);
        EXPECT_EQ(w.prompter().calls[0].text, "    Install first Mods?    ");
        EXPECT_EQ(w.prompter().calls[0].buttons, ScriptedPrompter::YesButton | ScriptedPrompter::NoButton);
        if (answer == ScriptedPrompter::No) {
            EXPECT_EQ(install.count(), 0);
            EXPECT_FALSE(w.state.StartGameAfterInstall);
            EXPECT_EQ(w.startedProgram(), (w.game + "|" + w.game + "/WorldOfTanks.exe").toUtf8());
            EXPECT_EQ(welcomeClosed.count(), 1);
        } else {
            // The install starts the game and then closes the program.
            EXPECT_EQ(install.count(), 1);
            EXPECT_TRUE(w.state.StartGameAfterInstall);
            EXPECT_TRUE(w.state.CloseAfterInstall);
            EXPECT_EQ(welcomeClosed.count(), 0);
            // No engine is connected here, so the game must not start at all. The pause gives a
            // runner started by mistake time to write its log; without it the check could pass too
            // early.
            QThread::msleep(300);
            EXPECT_FALSE(QFileInfo::exists(w.started));
        }
    }
}

TEST(MainWindow, AMissingGameIsReportedAndTheUpdaterStartsTheLastLauncherFound)
{
    MainWorld w;
    QSignalSpy settings(w.window.get(), &MainWindow::settingsRequested);
    w.context->flags.AdminMode = true; // the program stays
    // The game folder has no WorldOfTanks.exe yet, so one message appears, the settings are
    // requested with the argument 0, and the runner is not called.
    w.window->StartGame();
    ASSERT_EQ(w.prompter().calls.size(), 1);
    EXPECT_EQ(w.prompter().calls[0].text,
        "Game Application not found (" + w.game + "\\WorldOfTanks.exe)\n\n    doesnt exists! Wrong WoT Path?");
    ASSERT_EQ(settings.count(), 1);
    EXPECT_EQ(settings[0][0].toInt(), 0);
    EXPECT_FALSE(QFileInfo::exists(w.started));

    // All three launchers are present and WoTLauncher.exe is the one started, although it is
    // neither the first nor the last file written here.
    writeBytes(w.game + "/WG.exe", "x");
    writeBytes(w.game + "/WoTLauncher.exe", "x");
    writeBytes(w.game + "/wgc.exe", "x");
    writeBytes(w.game + "/res/scripts/client/gui/mods/mod__.pyc", "broken");
    writeBytes(w.game + "/profile/settings.xml", "x");
    QSignalSpy closing(w.window.get(), &MainWindow::closing);
    w.window->show();
    w.window->startUpdaterAction->trigger();
    EXPECT_EQ(w.startedProgram(), (w.game + "|" + w.game + "/WoTLauncher.exe").toUtf8());
    EXPECT_EQ(closing.count(), 1);
    EXPECT_FALSE(QFileInfo::exists(w.game + "/res/scripts/client/gui/mods/mod__.pyc"));
    EXPECT_TRUE(QFileInfo::exists(w.game + "/profile/settings.xml")); // only the script goes
    EXPECT_TRUE(w.context->log.lines().contains("INFO: \"Repair\" WoT res !"));
}

TEST(MainWindow, ClosingWithQueuedModsAsksToSaveAndYesInstallsThenCloses)
{
    MainWorld w;
    // The real install engine behind the window, as the program wires it.
    RecordingInstallView view;
    library::InstallHooks hooks;
    // Closes the circle for the answer Yes: the window asks for the install, the engine runs it
    // and calls this hook, and the window's timer then closes it for good.
    hooks.closeProgram = [&] { w.window->startCloseTimer(); };
    // The engine is declared after the view and the hooks, so it is destroyed before them. As the
    // context object of the connection below, it also takes that connection with it, before the
    // window goes.
    library::InstallEngine engine(*w.context, w.state, view, hooks);
    QObject::connect(w.window.get(), &MainWindow::installRequested, &engine, [&] { engine.InstallSelected(); });
    // Only the server has this archive, so installing mod 3 includes a download. Its one file is
    // looked for in the game folder at the end.
    writeModArchive(w.serverFolder + "/3.zip", w.world.root() + "/staging", "3", {{"res_mods/1.24.0.0/a.xml", "a"}});
    w.state.FetchList = {"3"};
    w.state.QuietInstall = true;
    MainWindow &window = *w.window;
    window.show();
    QSignalSpy closing(&window, &MainWindow::closing);

    // While the synchronisation runs nothing is asked.
    w.state.SyncRunning = true;
    // Mod 3 is queued, yet the window closes without a question and emits closing for the first
    // time. It has to be shown again before the next attempt.
    window.close();
    EXPECT_TRUE(w.prompter().calls.isEmpty());
    EXPECT_EQ(closing.count(), 1);

    w.state.SyncRunning = false;
    window.show();
    // Cancel refuses the close: the window stays visible and the closing count stays at 1.
    w.prompter().queueAnswer(ScriptedPrompter::Cancel);
    window.close();
    ASSERT_EQ(w.prompter().calls.size(), 1);
    const ScriptedPrompter::Call &question = w.prompter().calls[0];
    EXPECT_EQ(question.text, "Save changes before exit?");
    EXPECT_EQ(question.caption, "Varnok");
    EXPECT_EQ(question.buttonCaptions, QStringList({"Yes", "No", "Cancel"}));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(closing.count(), 1);

    w.prompter().queueAnswer(ScriptedPrompter::Yes);
    // Attached before close(), because the answer Yes starts the install from within that call.
    QSignalSpy installed(&engine, &library::InstallEngine::installFinished);
    window.close();
    // Yes does not close the window at once either; it has to stay until the install has ended.
    EXPECT_TRUE(window.isVisible());
    ASSERT_TRUE(installed.wait(20000));
    ASSERT_TRUE(closing.wait(5000));
    EXPECT_EQ(closing.count(), 2);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(readBytes(w.game + "/res_mods/1.24.0.0/a.xml"), "a");
    EXPECT_EQ(w.prompter().calls.size(), 2); // the queue was empty when the close timer closed it
}

TEST(MainWindow, TheRunningGameCoversTheWindowExceptForAdministrators)
{
    MainWorld w;
    FakeGameProcess game(*w.context, w.world.root());
    game.start();

    MainWindow &window = *w.window;
    // The timer makes the window look for the game process. The short interval lets the waits
    // below end quickly.
    window.gameTimer->setInterval(10);
    window.show();
    ASSERT_TRUE(support::waitUntil([&] { return window.gameRunningPanel->isVisible(); }, 10));
    EXPECT_EQ(window.gameRunningPanel->geometry(), window.rect());
    window.resize(1300, 700);
    // Checked straight after the resize without waiting, so the panel has to follow the window's
    // size at once and not at the next timer tick.
    EXPECT_EQ(window.gameRunningPanel->geometry(), window.rect());

    // The game is still running here. Switching the flag on and off shows that the timer reads it
    // anew, so the panel disappears and comes back without a restart.
    w.context->flags.AdminMode = true;
    ASSERT_TRUE(support::waitUntil([&] { return !window.gameRunningPanel->isVisible(); }, 10));
    w.context->flags.AdminMode = false;
    ASSERT_TRUE(support::waitUntil([&] { return window.gameRunningPanel->isVisible(); }, 10));
    game.end();
    ASSERT_TRUE(support::waitUntil([&] { return !window.gameRunningPanel->isVisible(); }, 10));
}

TEST(MainWindow, ModOptionsNeedsATickedModWithOptionsAndDoesNothingWithoutTheOptionsWindow)
{
    MainWorld w;
    // Makes mod 3 count as installed, so its entry is ticked. The options button needs both that
    // tick and a file Files/3.opt3.
    writeBytes(w.data("INF_ACTIVE/3.inf"), "res_mods\\1.24.0.0\\a.xml\r\n");
    writeBytes(w.data("INF_FILES/3.inf"), "res_mods\\1.24.0.0\\a.xml\r\n");
    writeBytes(w.game + "/res_mods/1.24.0.0/a.xml", "a");
    ASSERT_TRUE(w.select(0, "Alpha Cross"));
    MainWindow &window = *w.window;
    EXPECT_FALSE(window.optionsButton->isEnabled()); // no option file
    writeBytes(w.data("Files/3.opt3"), "options");
    // The option file was created after the first selection, so the entry is selected again to
    // have the window look for it.
    ASSERT_TRUE(w.select(0, "Alpha Cross"));
    EXPECT_TRUE(window.optionsButton->isEnabled());
    ASSERT_TRUE(w.select(0, "beta Dot"));
    EXPECT_FALSE(window.optionsButton->isEnabled()); // not ticked

    ASSERT_TRUE(w.select(0, "Alpha Cross"));
    window.optionsButton->click();
    // No hook is set yet, so the click must leave the installed file and the quiet flag as they
    // were.
    EXPECT_TRUE(QFileInfo::exists(w.game + "/res_mods/1.24.0.0/a.xml"));
    EXPECT_FALSE(w.state.QuietInstall);

    QStringList opened;
    library::MainWindowHooks hooks;
    // The hook takes no argument; the mod is known from CurrentMod, which must already hold the
    // selected entry's number when the button is clicked.
    hooks.openModOptions = [&] { opened << w.state.CurrentMod; };
    window.setHooks(hooks);
    window.optionsButton->click();
    EXPECT_EQ(opened, QStringList {"3"});
}

TEST(MainWindow, BugReportNeedsTheServersCategoryList)
{
    MainWorld w;
    QSignalSpy bugReport(w.window.get(), &MainWindow::bugReportRequested);
    w.window->bugReportButton->click();
    ASSERT_EQ(w.prompter().calls.size(), 1);
    EXPECT_EQ(w.prompter().calls[0].text, "Report Bug Function Disabled by the Server Admin!");
    EXPECT_EQ(bugReport.count(), 0);

    // The list is put on the server only after the first click was refused, and the same window
    // then accepts the second one. A refusal is therefore not remembered. The fetched list is kept
    // in the data folder and the main connection is closed again.
    writeBytes(w.serverFolder + "/pythoncat.txt", "Crash\r\n");
    w.window->bugReportButton->click();
    EXPECT_EQ(bugReport.count(), 1);
    EXPECT_EQ(readBytes(w.data("pythoncat.txt")), "Crash\r\n");
    EXPECT_FALSE(w.context->connections.main().isConnected());
}

TEST(IncompatibleListEditor, SavesTheTemplateListOrRemovesItWhenEmpty)
{
    TestWorld world;
    auto context = world.makeContext();
    context->DataDir = world.dataHome() + "/Varnok/";
    library::IncompatibleListEditor editor(*context);
    EXPECT_EQ(editor.windowTitle(), "Add mod nr for incompatible mods.");
    EXPECT_TRUE(editor.stayOnTop->isChecked());
    EXPECT_TRUE(editor.windowFlags() & Qt::WindowStaysOnTopHint);
    editor.stayOnTop->setChecked(false);
    EXPECT_FALSE(editor.windowFlags() & Qt::WindowStaysOnTopHint);

    const QString file = context->DataDir + "Admin/Templates/601.inc";
    editor.show();
    editor.loadTemplate("601");
    // A template that does not exist yet loads as an empty list, without a prompt.
    EXPECT_EQ(editor.numbers->toPlainText(), "");
    editor.numbers->setPlainText("517\n12\n");
    editor.saveButton->click();
    EXPECT_FALSE(editor.isVisible());
    // Line ends are written in the Windows form. Loading turns them back and drops the last one,
    // so "517\r\n12\r\n" is shown as "517" and "12" with no empty line after them.
    EXPECT_EQ(readBytes(file), "517\r\n12\r\n");

    editor.loadTemplate("601");
    EXPECT_EQ(editor.numbers->toPlainText(), "517\n12");
    editor.numbers->clear();
    EXPECT_TRUE(editor.saveAndClose());
    EXPECT_FALSE(QFileInfo::exists(file)); // the next upload publishes no list

    // Put into the path as it stands, this would name Admin/601.inc, outside the Templates folder.
    // The editor refuses it, stays open with the text still in it and prompts once, the only
    // prompt of the whole test.
    editor.setModNumber("../601"); // no mod number: nothing is written anywhere
    editor.numbers->setPlainText("1");
    editor.show();
    EXPECT_FALSE(editor.saveAndClose());
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(world.prompter.calls.size(), 1);
}

} // namespace
