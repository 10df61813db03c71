#include "app/ui/busy_overlay.h"
#include "app/ui/welcome_window.h"
#include "app/ui/window_set.h"
#include "app/ui/window_wiring.h"
#include "core/settings_store.h"
#include "core/ui/settings_window.h"
#include "library/library_state.h"
#include "library/ui/main_window.h"
#include "maintenance/ui/bug_report_window.h"
#include "maintenance/ui/replay_window.h"
#include "options/ui/options_window.h"
#include "presets/ui/presets_window.h"
#include "skins/ui/user_upload_window.h"
#include "support/test_world.h"
#include "support/ui/window_behaviour.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct ProgramWindows
{
    TestWorld world;
    std::unique_ptr<core::AppContext> context;
    library::LibraryState library;
    app::WindowSet windows;

    ProgramWindows()
    {
        context = world.makeContext();
        windows = app::createWindows(*context, library);
        app::connectWindows(windows, *context);
    }
    ~ProgramWindows() { qDeleteAll(windows.all); }

    QList<QWidget *> secondaryWindows() const
    {
        QList<QWidget *> secondary;
        for (QWidget *window : windows.all)
            if (window != windows.welcome && window != windows.main && window != windows.busy)
                secondary.append(window);
        return secondary;
    }
};

} // namespace

TEST(WindowBehaviour, FitsAWindowIntoTheScreenHoldingMostOfIt)
{
    const QRect left(0, 0, 1280, 720);
    const QRect right(1280, 0, 1600, 1000);
    struct Case
    {
        const char *what;
        QRect frame;
        QRect fitted;
    };
    const Case cases[] = {
        {"inside stays", {100, 100, 400, 300}, {100, 100, 400, 300}},
        {"past the right edge moves in", {1000, 100, 400, 300}, {880, 100, 400, 300}},
        {"mostly on the second screen goes there", {1200, 100, 400, 300}, {1280, 100, 400, 300}},
        {"far off goes to the nearest screen", {4000, 3000, 2500, 1800}, {1280, 0, 1600, 1000}},
        {"above and left moves in", {-300, -50, 400, 300}, {0, 0, 400, 300}},
        {"too large shrinks to the screen", {10, 10, 2000, 900}, {0, 0, 1280, 720}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(support::fitIntoScreens(c.frame, {left, right}), c.fitted) << c.what;
    EXPECT_EQ(support::fitIntoScreens({5, 5, 10, 10}, {}), QRect(5, 5, 10, 10));
}

TEST(WindowBehaviour, ASavedMainWindowGeometryOffTheScreenStartsInsideIt)
{
    ProgramWindows p;
    p.context->settings.values().mainPos = QPoint(4000, 3000);
    p.context->settings.values().mainSize = QSize(2500, 1800);
    emit p.context->settings.applied();
    p.windows.main->show();
    // Only a screen smaller than the window's minimum leaves it larger, from the screen's corner.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = p.windows.main->frameGeometry();
    EXPECT_TRUE(screen.contains(frame.topLeft())) << frame.x() << "," << frame.y();
    EXPECT_LE(p.windows.main->width(), std::max(screen.width(), p.windows.main->minimumWidth()));
    EXPECT_LE(p.windows.main->height(), std::max(screen.height(), p.windows.main->minimumHeight()));
    if (frame.width() <= screen.width() && frame.height() <= screen.height())
        EXPECT_TRUE(screen.contains(frame));
}

TEST(WindowBehaviour, EscapeClosesEverySecondaryWindow)
{
    ProgramWindows p;
    p.windows.main->show();
    for (QWidget *window : p.secondaryWindows()) {
        p.windows.open(window->objectName(), p.windows.main);
        ASSERT_TRUE(window->isVisible()) << window->objectName().toStdString();
        // As the player presses it: to the control with the focus, which leaves it to the window.
        QWidget *focus = window->focusWidget() ? window->focusWidget() : window;
        const qsizetype messages = p.world.prompter.calls.size();
        QTest::keyClick(focus, Qt::Key_Escape);
        // The settings window stays while the game folder is wrong, and says why, as on its close button.
        const bool mayNotClose = window == p.windows.settings;
        EXPECT_EQ(window->isVisible(), mayNotClose) << window->objectName().toStdString();
        if (mayNotClose)
            EXPECT_GT(p.world.prompter.calls.size(), messages);
        window->hide();
    }
    // The main window is no secondary window: it stays.
    QTest::keyClick(p.windows.main, Qt::Key_Escape);
    EXPECT_TRUE(p.windows.main->isVisible());
}

TEST(WindowBehaviour, ReturnPressesTheDefaultButton)
{
    ProgramWindows p;
    app::WindowSet &w = p.windows;
    const QList<QPair<QWidget *, QPushButton *>> cases = {
        {w.options, w.options->saveButton},
        {w.bugReport, w.bugReport->sendButton},
        {w.userUpload, w.userUpload->uploadButton},
        {w.presets, w.presets->installButton},
        {w.replay, w.replay->playButton},
    };
    w.main->show();
    for (const auto &[window, button] : cases) {
        w.open(window->objectName(), w.main);
        button->setEnabled(true);
        EXPECT_TRUE(button->isDefault()) << window->objectName().toStdString();
        QSignalSpy clicked(button, &QPushButton::clicked);
        QTest::keyClick(window, Qt::Key_Return);
        EXPECT_EQ(clicked.size(), 1) << window->objectName().toStdString();
        window->hide();
    }
}

// A small download or install never leaves the bar in Qt's busy animation (maximum 0).
TEST(WindowBehaviour, ProgressBarsNeverShowTheBusyAnimation)
{
    ProgramWindows p;
    library::MainWindow *main = p.windows.main;
    main->setSmallProgressMaximumBytes(700);
    main->setSmallProgressBytes(0);
    EXPECT_GT(main->smallProgress->maximum(), main->smallProgress->minimum());
    QProgressBar bar;
    support::setProgressMaximum(&bar, 0);
    EXPECT_EQ(bar.maximum(), 1);
    support::setProgressMaximum(&bar, qint64(1) << 40);
    EXPECT_GT(bar.maximum(), 0);
}

// The running step's line gives way to its result: one status line.
TEST(WindowBehaviour, WelcomeWindowShowsOneUpdateState)
{
    ProgramWindows p;
    app::WelcomeWindow *welcome = p.windows.welcome;
    welcome->show();
    EXPECT_TRUE(welcome->updateTextLabel->isVisible());
    welcome->showUpdateResult(QStringLiteral("Update OK"));
    EXPECT_FALSE(welcome->updateTextLabel->isVisible());
    EXPECT_EQ(welcome->statusLabel->text(), QStringLiteral("Update OK"));
    welcome->showUpdateStep(QStringLiteral("Update in progress...."));
    EXPECT_TRUE(welcome->updateTextLabel->isVisible());
}

// Opened from a window, a secondary window centres on it; from a hidden one, on the screen.
TEST(WindowBehaviour, SecondaryWindowsOpenCentredOnTheirOpener)
{
    ProgramWindows p;
    app::WindowSet &w = p.windows;
    w.main->resize(500, 400);
    w.main->move(20, 30);
    w.main->show();
    w.open(QStringLiteral("TForm9"), w.main);
    EXPECT_LE((w.bugReport->frameGeometry().center() - w.main->frameGeometry().center()).manhattanLength(), 4);
    w.bugReport->close();
    w.main->hide();
    QCoreApplication::processEvents(); // a window shown again at once keeps its place
    w.open(QStringLiteral("TForm9"), w.main);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = w.bugReport->frameGeometry();
    EXPECT_TRUE(screen.contains(frame));
    if (frame.width() < screen.width() && frame.height() < screen.height())
        EXPECT_LE((frame.center() - screen.center()).manhattanLength(), 4);
}
