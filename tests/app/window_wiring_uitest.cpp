/*
 * Checks how the program's real windows behave once they are created and connected to each other:
 * moving between them, ending the program, and showing start-up and transfer state. Each test
 * builds a fresh fixture holding a test world, an application context and the wired windows, then
 * drives it through button clicks, window closes, emitted signals or direct calls on the context.
 * Results are read back from widgets, context flags and the log history file. Transfer and
 * start-up results arrive through the event loop, so those tests wait with a time limit.
 */
#include "app/startup.h"
#include "app/ui/startup_windows.h"
#include "app/ui/welcome_window.h"
#include "app/ui/window_set.h"
#include "app/ui/window_wiring.h"
#include "core/server_settings.h"
#include "core/ui/log_window.h"
#include "core/ui/settings_window.h"
#include "library/library_state.h"
#include "library/ui/main_window.h"
#include "net/transfer_channel.h"
#include "presets/ui/presets_window.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Every window of the program, wired as the program wires them, on a test world.
struct ProgramWindows
{
    // Members are destroyed in reverse order, after the destructor body has deleted the windows.
    // Keep the world, context and library above the window set, so that what the windows were
    // built on outlives them.
    TestWorld world;
    std::unique_ptr<core::AppContext> context;
    library::LibraryState library;
    app::WindowSet windows;

    explicit ProgramWindows(core::BuiltinSettings builtin = {})
    {
        context = world.makeContext(builtin);
        // The windows are created with references to the context and the library, so the context
        // must exist first, and connecting needs the filled set.
        windows = app::createWindows(*context, library);
        app::connectWindows(windows, *context);
    }
    // The list owns the windows, including one a test appends later, so a test must not delete
    // them itself.
    ~ProgramWindows() { qDeleteAll(windows.all); }

    QString history() const { return context->dataFile("vnloghistory.log"); }
};

} // namespace

TEST(ProgramWindows, AWindowNotBuiltYetReturnsThePlayerToTheWindowTheyCameFrom)
{
    ProgramWindows p;
    app::WindowSet &w = p.windows;
    // Every window of the program is built now; one that comes later would stand in like this.
    w.all.append(new app::PendingWindow("TFormLater", "A later window"));
    w.welcome->show();
    // The placeholder joined the list after the windows were connected, so this works only while
    // opening looks windows up in the list at call time.
    w.open("TFormLater", w.welcome);
    QWidget *pending = w.byClassName("TFormLater");
    ASSERT_TRUE(dynamic_cast<app::PendingWindow *>(pending));
    EXPECT_TRUE(pending->isVisible());
    // Hidden by hand, so that its being visible after the close can only come from the
    // placeholder's return.
    w.welcome->hide();
    pending->close();
    EXPECT_TRUE(w.welcome->isVisible());
    EXPECT_FALSE(pending->isVisible());

    // From the main window, which stays: closing the placeholder leaves it as it is.
    w.welcome->hide();
    w.main->show();
    w.open("TFormLater", w.main);
    EXPECT_TRUE(pending->isVisible());
    pending->close();
    EXPECT_TRUE(w.main->isVisible());
    EXPECT_FALSE(w.welcome->isVisible());
}

TEST(ProgramWindows, ClosingThePresetsWindowGoesBackToTheWelcomeWindowOnlyWithoutTheMainWindow)
{
    ProgramWindows p;
    app::WindowSet &w = p.windows;
    w.welcome->show();
    w.welcome->presetButton->setEnabled(true); // as the synchronisation leaves it

    // Qt ignores click() on a disabled button, hence the enabling above.
    w.welcome->presetButton->click();
    QWidget *presets = w.byClassName("TForm11");
    EXPECT_EQ(presets, static_cast<QWidget *>(w.presets));
    EXPECT_TRUE(presets->isVisible());
    EXPECT_FALSE(w.welcome->isVisible());
    presets->close();
    EXPECT_TRUE(w.welcome->isVisible());
    EXPECT_FALSE(presets->isVisible());
    // Shown again, not started again: the start-up sees the re-show and only sets the focus.
    EXPECT_TRUE(p.context->flags.WelcomeReshown);
    // focusWidget() names the child that last received focus within the window, so the check does
    // not depend on the desktop making the window active.
    EXPECT_EQ(w.welcome->focusWidget(), w.welcome->fakeFocusButton);

    p.context->flags.WelcomeReshown = false;
    w.welcome->hide();
    w.main->show();
    w.main->presetButton->click();
    EXPECT_TRUE(presets->isVisible());
    presets->close();
    EXPECT_TRUE(w.main->isVisible());
    EXPECT_FALSE(w.welcome->isVisible());
}

TEST(ProgramWindows, EveryEndingAppendsTheLogHistoryOnce)
{
    const std::pair<const char *, std::function<void(app::WindowSet &, core::AppContext &)>> endings[] = {
        {"welcome closed", [](app::WindowSet &w, core::AppContext &) { w.welcome->close(); }},
        {"main window closed", [](app::WindowSet &w, core::AppContext &) { w.main->close(); }},
        {"log window terminate", [](app::WindowSet &w, core::AppContext &) { emit w.log->terminateRequested(); }},
        {"settings window", [](app::WindowSet &w, core::AppContext &) { emit w.settings->endProgramRequested(); }},
        // The admin prompt's "X" and "Close VN" of the running-game question end through the
        // start-up's view.
        {"start-up", [](app::WindowSet &w, core::AppContext &c) { app::StartupWindows(c, w).endProgram(); }},
    };
    for (const auto &[name, end] : endings) {
        // A new world for each ending keeps the ending flag and the history of one case out of the
        // next.
        ProgramWindows p;
        p.world.useLibrary(*p.context);
        p.windows.welcome->show();
        p.windows.main->show();
        p.context->log.LogLine("INFO: this run");

        end(p.windows, *p.context);
        EXPECT_TRUE(p.context->flags.ProgramEnding) << name;
        EXPECT_FALSE(p.windows.welcome->isVisible()) << name;
        // The other endings that follow (the welcome window closing, say) add nothing.
        p.windows.welcome->close();
        p.windows.main->close();
        // A count of 0 would mean the ending wrote no history, and 2 that one of the later closes
        // wrote it again.
        const QStringList lines = support::TextFile::read(p.history()).lines;
        EXPECT_EQ(lines.count("INFO: this run"), 1) << name;
    }
}

TEST(ProgramWindows, ShortServerSettingsShowTheirReasonOnTheWelcomeWindow)
{
    support::FtpTestServer server;
    const QString serverFolder = server.root() + "/Brelan4/Varnok";
    QDir().mkpath(serverFolder);
    QStringList settings(20, QString("x"));
    support::TextFile::write(serverFolder + "/Setting_Server.txt", settings, support::TextEncoding::Ansi);
    core::BuiltinSettings builtin = builtinFor(server);
    builtin.backupDnsHost = "127.0.0.2";
    builtin.backupHost = "127.0.0.2";
    ProgramWindows p(builtin);
    p.world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    app::StartupWindows view(*p.context, p.windows);
    app::Startup startup(*p.context, view);
    // The spy exists before the run so that an early signal is counted; wait() alone sees only
    // signals emitted after it is called, hence the count() check first.
    QSignalSpy ended(&startup, &app::Startup::settingsThreadEnded);
    p.windows.welcome->show();

    ASSERT_TRUE(startup.run());
    ASSERT_TRUE(ended.count() || ended.wait(20000));
    QLabel *status = p.windows.welcome->statusLabel;
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text(), "ERROR: Setting_Server.txt has 20 lines, 32 are needed");
    EXPECT_TRUE(p.context->log.lines().contains(status->text()));
}

TEST(ProgramWindows, DuringAnInstallTheMainWindowShowsTheTransfer)
{
    ProgramWindows p;
    library::MainWindow *main = p.windows.main;
    net::TransferChannel &channel = p.context->connections.channel(net::TransferChannelId::Main);
    main->smallProgress->setMaximum(10 * 1024); // KiB: a 10 MB install
    // Only the button is off here, which stands for a running install. The next test turns off the
    // whole window, which also makes its child buttons report themselves disabled, and expects a
    // different result.
    main->installButton->setEnabled(false);
    channel.begin();
    // That is 3145733 bytes: 3 whole MB for the label and 3072 whole KiB for the bar, the 5 spare
    // bytes being dropped in both.
    channel.progress(3 * 1048576 + 5);

    ASSERT_TRUE(QTest::qWaitFor([&] { return main->downloadLabel->text().endsWith("\n3 / 10 MB"); }, 20000));
    EXPECT_TRUE(main->downloadLabel->text().endsWith(" KB/s\n3 / 10 MB"));
    EXPECT_EQ(main->smallProgress->value(), 3 * 1024);
}

// While the options window shows, the main window is off but no install runs: its "DLC" size
// stays as it is.
TEST(ProgramWindows, TheDownloadSizeStaysWhileOnlyTheWindowIsOff)
{
    ProgramWindows p;
    library::MainWindow *main = p.windows.main;
    net::TransferChannel &channel = p.context->connections.channel(net::TransferChannelId::Main);
    main->downloadLabel->setText("DLC : 4 MB");
    main->setEnabled(false);
    channel.begin();
    channel.progress(3 * 1048576 + 5);
    // The same display tick writes the presets window's speed first.
    QLabel *presetsSpeed = p.windows.presets->speedLabel;
    // Emptied first, so that text appearing here proves a display tick ran after the progress
    // report. Without that proof the unchanged size below could simply mean no tick had come yet.
    presetsSpeed->clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return presetsSpeed->text().startsWith("Speed:"); }, 20000));
    EXPECT_EQ(main->downloadLabel->text(), "DLC : 4 MB");
}
