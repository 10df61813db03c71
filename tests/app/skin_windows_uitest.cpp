/*
 * Clicks through one skin install, from the welcome window to the skin manager and back, and
 * checks at each stage which windows are enabled and visible. The click on the install button
 * returns while the transfer is still pending, so the locked state is checked right after it and
 * the released state after installFinished.
 */
#include "app/ui/busy_overlay.h"
#include "app/ui/welcome_window.h"
#include "app/ui/window_set.h"
#include "app/ui/window_wiring.h"
#include "skins/skin_fixture.h"
#include "skins/ui/my_collection_window.h"
#include "skins/ui/skin_manager_window.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(SkinWindows, AnInstallKeepsTheWindowsAroundItWaitingAndTheWelcomeWindowComesBack)
{
    SkinWorld w;
    w.countries({"Germany"});
    // The first three path parts are the country, type and tank chosen below; Desert is the name
    // that gameFile looks up at the end.
    w.serveSkin("Germany/Heavy/Tiger/Desert", randomBytes(300000));
    app::WindowSet windows = app::createWindows(*w.context, w.state);
    app::connectWindows(windows, *w.context);
    app::connectSkinWindows(windows, *w.manager, *w.installed);
    windows.welcome->show();
    windows.welcome->skinButton->click();
    EXPECT_FALSE(windows.welcome->skinButton->isEnabled());
    ASSERT_TRUE(windows.skinManager->isVisible());
    windows.skinManager->manageButton->click();
    EXPECT_TRUE(windows.myCollection->isVisible());

    w.chooseCountry("Germany");
    w.chooseType("Heavy");
    w.chooseTank("Tiger");
    // Attached before the click, so that the signal can't come unseen.
    QSignalSpy finished(w.manager.get(), &skins::SkinManager::installFinished);
    windows.skinManager->installButton->click();
    // The download's finish waits for the event loop, so the install is still running here.
    ASSERT_TRUE(finished.isEmpty());
    EXPECT_FALSE(windows.skinManager->isEnabled());
    EXPECT_FALSE(windows.myCollection->isEnabled());
    EXPECT_FALSE(windows.welcome->isEnabled());
    EXPECT_TRUE(windows.busy->isVisible());
    EXPECT_TRUE(windows.skinManager->busyPanel->isVisible());
    ASSERT_TRUE(support::waitUntil([&finished] { return !finished.isEmpty(); }, 10));
    EXPECT_TRUE(windows.skinManager->isEnabled());
    EXPECT_TRUE(windows.myCollection->isEnabled());
    EXPECT_TRUE(windows.welcome->isEnabled());
    EXPECT_TRUE(windows.welcome->isVisible());
    EXPECT_FALSE(windows.busy->isVisible());
    EXPECT_TRUE(QFileInfo::exists(w.gameFile("Desert")));

    windows.skinManager->close();
    EXPECT_TRUE(windows.welcome->skinButton->isEnabled());
    EXPECT_TRUE(windows.welcome->isVisible());
    // The set holds plain pointers, so the test deletes the windows itself, while the world they
    // were built on still exists.
    qDeleteAll(windows.all);
}
