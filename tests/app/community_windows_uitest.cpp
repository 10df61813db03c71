/*
 * Checks the community windows through the wiring the program itself uses: how they are reached
 * from the main, settings and welcome windows, and what closing them restores. CommunityWindows
 * builds the whole set of windows and connects it, and the tests then click buttons, emit signals
 * or call the hooks as the main window would. No server is connected, so the texts come from a
 * file written by the test or from the windows' own placeholders.
 */
#include "app/ui/community_windows.h"
#include "app/ui/welcome_window.h"
#include "app/ui/window_set.h"
#include "app/ui/window_wiring.h"
#include "community/change_lists.h"
#include "community/comments.h"
#include "community/jobs.h"
#include "community/ui/change_log_window.h"
#include "community/ui/comments_window.h"
#include "community/ui/jobs_window.h"
#include "community/ui/server_changes_window.h"
#include "core/ui/settings_window.h"
#include "library/library_state.h"
#include "library/ui/main_window.h"
#include "support/test_world.h"
#include "support/text_file.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Every window of the program with the community windows wired as the program wires them.
struct CommunityWindows
{
    // The windows are built on the context and the library, so the destructor deletes them in its
    // body, while these members still exist.
    TestWorld world;
    std::unique_ptr<core::AppContext> context = world.makeContext();
    library::LibraryState library;
    app::WindowSet windows;
    community::JobsBoard jobs {*context};
    community::Comments comments {*context};
    library::MainWindowHooks hooks;

    CommunityWindows()
    {
        // The windows have to exist before either connect call, and the last call also fills in
        // hooks.
        windows = app::createWindows(*context, library);
        app::connectWindows(windows, *context);
        app::connectCommunityWindows(windows, jobs, comments, hooks);
    }
    ~CommunityWindows() { qDeleteAll(windows.all); }

    // A text that fits its window has maximum 0 and value 0, which would pass as scrolled to the
    // end; maximum() > 0 rules that out.
    bool changesAtEnd() const
    {
        const QScrollBar *bar = windows.serverChanges->memo->verticalScrollBar();
        return windows.serverChanges->isVisible() && bar->maximum() > 0 && bar->value() == bar->maximum();
    }
};

} // namespace

TEST(CommunityWindows, TheServerChangesShowScrolledToTheirEndFromEveryWayIn)
{
    CommunityWindows p;
    app::WindowSet &w = p.windows;
    EXPECT_EQ(w.serverChanges->memo->toPlainText(), "\nNot available...");
    QStringList log;
    // Each turn adds two lines, a date and an entry, so the text has 600 lines and needs its
    // scroll bar.
    for (int i = 0; i < 300; ++i)
        log << QString(" %1.12.26").arg(i) << "<b>New Mod</b>: X [Sounds]";
    const QString file = p.world.root() + "/ServerLog.log";
    support::TextFile::write(file, log, support::TextEncoding::Utf16LE);
    w.serverChanges->setChanges(community::ReadServerChanges(file));
    EXPECT_EQ(w.serverChanges->memo->toPlainText(), log.join('\n'));

    const std::function<void()> ways[] = {
        [&] { emit w.main->serverChangesRequested(); }, // status label, progress bar
        [&] {
            w.settings->show();
            w.settings->info()->serverLog->click();
        },
    };
    // Each way starts from a closed window scrolled to the top, so the end position left by the
    // way before it cannot pass the check.
    for (const auto &way : ways) {
        w.serverChanges->memo->verticalScrollBar()->setValue(0);
        w.serverChanges->close();
        way();
        EXPECT_TRUE(QTest::qWaitFor([&] { return p.changesAtEnd(); }, 5000));
    }

    w.serverChanges->applicationChanges->click();
    EXPECT_TRUE(w.changeLog->isVisible());
    EXPECT_TRUE(w.changeLog->memo->toPlainText().startsWith("Version "));
}

TEST(CommunityWindows, ClosingTheChangeHistoryPutsTheSettingsWindowBackOnTop)
{
    CommunityWindows p;
    app::WindowSet &w = p.windows;
    w.settings->show();
    w.settings->info()->changeLog->click();
    EXPECT_TRUE(w.changeLog->isVisible());
    EXPECT_FALSE(w.settings->windowFlags().testFlag(Qt::WindowStaysOnTopHint)); // else it hides the history
    // The flag is taken off only while the history is open; closing it must bring the flag back
    // and leave the settings window shown.
    w.changeLog->closeButton->click();
    EXPECT_TRUE(w.settings->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w.settings->isVisible());
}

TEST(CommunityWindows, TheWelcomeWindowsJobsButtonStartsTheLoadingOnce)
{
    CommunityWindows p;
    app::WindowSet &w = p.windows;
    w.welcome->jobsButton->click();
    EXPECT_TRUE(w.jobs->isVisible());
    // Only the armed one-second timer is checked; the test ends without waiting for it to fire.
    EXPECT_TRUE(w.jobs->loadTimer->isActive());
    EXPECT_EQ(w.jobs->loadTimer->interval(), 1000);
}

TEST(CommunityWindows, TheMainWindowsHooksReachTheCommentsWindow)
{
    CommunityWindows p;
    app::WindowSet &w = p.windows;
    ASSERT_TRUE(p.hooks.editComments);
    ASSERT_TRUE(p.hooks.showComments);
    // Filled beforehand, so that the empty text checked below proves the hook replaced the
    // description.
    w.main->description->setPlainText("shown\n\nUploader: Eve");
    p.hooks.editComments("40"); // no server: the comments are "No Comments..."
    EXPECT_TRUE(w.comments->isVisible());
    EXPECT_TRUE(w.comments->editing());
    EXPECT_FALSE(w.main->description->isReadOnly());
    EXPECT_TRUE(w.main->description->toPlainText().isEmpty()); // the library has no description file
    // Disabled by hand, so that closing the comments window has something to undo.
    w.main->setEnabled(false);
    w.comments->close();
    EXPECT_TRUE(w.main->description->isReadOnly());
    EXPECT_TRUE(w.main->isEnabled());
}
