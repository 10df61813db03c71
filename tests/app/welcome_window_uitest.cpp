/*
 * Shows the welcome window by itself and checks its controls, its single ping measurement and the
 * panel that covers it while the game runs. The ping and the panel change only as the event loop
 * runs, so the tests wait for a signal or a condition there.
 */
#include "app/ui/welcome_window.h"
#include "support/fake_game_process.h"
#include "support/test_world.h"
#include "support/threads.h"

#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

TEST(WelcomeWindow, HasItsControlsAndMeasuresThePingOnce)
{
    // Stands in for the server the ping is measured against. listen() picks a free port, so it
    // must come before serverPort() is put into the settings.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    TestWorld world;
    core::BuiltinSettings builtin;
    builtin.host = "127.0.0.1";
    builtin.port = server.serverPort();
    auto context = world.makeContext(builtin);
    app::WelcomeWindow window(*context);
    window.show();

    EXPECT_EQ(window.windowTitle(), "Welcome to Varnok");
    EXPECT_EQ(window.size(), QSize(355, 577));
    EXPECT_EQ(window.languageChooser->count(), 4);
    EXPECT_EQ(window.languageChooser->itemText(3), "RU");
    EXPECT_FALSE(window.raceButton->isEnabled());
    EXPECT_FALSE(window.gameRunningPanel->isVisible());
    for (const char *caption : {"Load Preset's", "Skin Manager", "enter Varnok", "Race Mode"})
        EXPECT_NE(window.findChild<QPushButton *>(caption), nullptr) << caption;

    QSignalSpy measured(&window, &app::WelcomeWindow::pingMeasured);
    ASSERT_TRUE(measured.wait(5000));
    EXPECT_TRUE(window.pingLabel->text().startsWith("Ping:"));
    EXPECT_FALSE(window.pingTimer->isActive()); // one measurement per start or click

    window.skinButton->click();
    EXPECT_FALSE(window.skinButton->isEnabled());
}

TEST(WelcomeWindow, RunningGameCoversTheWindowExceptForAdministrators)
{
    TestWorld world;
    auto context = world.makeContext();
    app::WelcomeWindow window(*context);
    // A check every 10 ms makes each change below show up well within its wait.
    window.gameTimer->setInterval(10);
    window.show();

    FakeGameProcess game(*context, world.root());
    game.start();
    ASSERT_TRUE(support::waitUntil([&] { return window.gameRunningPanel->isVisible(); }, 10));
    // The panel fills the window's whole area, so the controls under it can't be clicked.
    EXPECT_EQ(window.gameRunningPanel->geometry(), window.rect());

    // The flag takes effect while the game is running: setting it uncovers the window, and
    // clearing it covers the window again.
    context->flags.AdminMode = true;
    ASSERT_TRUE(support::waitUntil([&] { return !window.gameRunningPanel->isVisible(); }, 10));
    context->flags.AdminMode = false;
    ASSERT_TRUE(support::waitUntil([&] { return window.gameRunningPanel->isVisible(); }, 10));
    game.end();
    ASSERT_TRUE(support::waitUntil([&] { return !window.gameRunningPanel->isVisible(); }, 10));
}
