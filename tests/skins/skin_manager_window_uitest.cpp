/*
 * Checks the real windows of the skin manager: their captions, sizes, and which controls show in
 * which state. The manager's logic drives the window as its view, and the window passes the user's
 * choices back to it, so both have to be connected before Open. Countries, skins and pictures come
 * from the same test server as in the logic's tests, and the checks read the widgets directly.
 */
#include "skin_fixture.h"
#include "skins/ui/my_collection_window.h"
#include "skins/ui/skin_manager_window.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// The skin manager logic on its real window.
struct WindowWorld : SkinWorld
{
    // Built after the base class, whose context it needs, and destroyed before it, so the context
    // outlives the window.
    skins::SkinManagerWindow window {*context};

    WindowWorld()
    {
        // The two links go in opposite directions: the manager shows its results on the window,
        // and the window hands choices to the manager.
        manager->setView(&window);
        window.setLogic(manager.get());
        countries({"Germany", "Collection"});
        serveSkin("Germany/Heavy/Tiger/Desert");
        picture("Germany/Heavy/Tiger/Desert", 1, jpeg(Qt::yellow, 490, 320));
        // Winter is named here but never served, so the collection stays incomplete even when
        // Desert is installed.
        collection("Pack", {"Germany/Heavy/Tiger/Desert", "Germany/Heavy/Tiger/Winter"});
    }
    ~WindowWorld() { window.hide(); }
};

} // namespace

TEST(SkinManagerWindow, CaptionsAndSizes)
{
    TestWorld world;
    auto context = world.makeContext();
    skins::SkinManagerWindow manager(*context);
    EXPECT_EQ(manager.windowTitle(), " Skin Manager");
    EXPECT_EQ(manager.size(), QSize(1076, 679));
    EXPECT_EQ(manager.objectName(), "TForm16");
    EXPECT_EQ(manager.uploadLabel->text(), "Upload your Skin into the Database");
    EXPECT_FALSE(manager.uploadLabel->isEnabled()); // no upload window yet
    EXPECT_EQ(manager.manageButton->text(), "Manage Skins");

    skins::MyCollectionWindow collection(*context);
    EXPECT_EQ(collection.windowTitle(), " My Collection");
    EXPECT_EQ(collection.size(), QSize(692, 339));
    EXPECT_EQ(collection.pages->tabText(0), "All installed Skins");
    EXPECT_FALSE(collection.pages->isTabVisible(1));
    EXPECT_EQ(collection.deleteButton->text(), "Delete selected Skin");
    EXPECT_EQ(collection.deleteAllButton->text(), "Delete ALL Skins from WoT");
}

TEST(SkinManagerWindow, TheAdminButtonShowsForTheSkinRolesOnly)
{
    const std::pair<core::AdminRole, bool> roles[] = {{core::AdminRole::Admin, true},
        {core::AdminRole::SkinAdmin, true}, {core::AdminRole::LanguageAdmin, false}, {core::AdminRole::None, false}};
    for (const auto &[role, shown] : roles) {
        // A new world for each role, with the role set before Open, so that no button state
        // carries over from the role before.
        WindowWorld w;
        w.context->adminRole = role;
        w.manager->Open();
        EXPECT_EQ(w.window.adminButton->isVisible(), shown) << int(role);
    }
}

TEST(SkinManagerWindow, ChoicesShowTheirListsCaptionsStatusAndPictures)
{
    WindowWorld w;
    w.manager->Open();
    // Qt reports a child widget as visible only while its window is, so every isVisible check
    // below depends on this.
    ASSERT_TRUE(w.window.isVisible());
    EXPECT_EQ(w.window.countryList->count(), 2);
    EXPECT_FALSE(w.window.installButton->isVisible());

    w.openTank("Germany/Heavy/Tiger");
    EXPECT_EQ(w.window.skinList->currentItem()->text(), "Desert");
    EXPECT_EQ(w.window.statusLabel->text(), "Installed: NO");
    EXPECT_TRUE(w.window.statusLabel->styleSheet().contains("#ff8000"));
    EXPECT_EQ(w.window.installButton->text(), "Install Skin");
    EXPECT_TRUE(w.window.installButton->isVisible());
    // The widgets count from 0 and the server's pictures from 1: picture 1 is in pictures[0], and
    // the two places without a picture are hidden.
    EXPECT_FALSE(w.window.pictures[0]->pixmap().isNull());
    EXPECT_FALSE(w.window.pictures[1]->isVisible());
    EXPECT_FALSE(w.window.pictures[2]->isVisible());
    EXPECT_EQ(w.window.authorLabel->text(), "Author: NA");

    w.install();
    EXPECT_EQ(w.window.statusLabel->text(), "Installed: YES");
    EXPECT_TRUE(w.window.statusLabel->styleSheet().contains("#00ff00"));
    // The window must be usable again after the install, with the busy panel gone.
    EXPECT_TRUE(w.window.isEnabled());
    EXPECT_FALSE(w.window.busyPanel->isVisible());

    w.chooseCountry("Collection");
    EXPECT_FALSE(w.window.typeList->isVisible());
    EXPECT_FALSE(w.window.tankList->isVisible());
    EXPECT_EQ(w.window.installButton->text(), "Install Collect.");
    EXPECT_EQ(w.window.removeButton->text(), "Delete Collect.");
    EXPECT_TRUE(w.window.entryList->isVisible());
    EXPECT_TRUE(w.window.note->isVisible());
    EXPECT_EQ(w.window.entryList->count(), 2);
    // Desert was installed above and Winter was not, so one of the two entries is missing.
    EXPECT_EQ(w.window.statusLabel->text(), "Installed: Not or not complete");

    // Going back to a country has to undo the collection's layout: the type list returns, the
    // entry list goes, and the button gets its caption for single skins again.
    w.chooseCountry("Germany");
    EXPECT_TRUE(w.window.typeList->isVisible());
    EXPECT_FALSE(w.window.entryList->isVisible());
    EXPECT_EQ(w.window.installButton->text(), "Install Skin");
}
