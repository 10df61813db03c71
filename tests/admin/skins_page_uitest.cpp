/*
 * Works the admin windows through their real widgets and checks both what they show and what ends
 * up on a test server. SkinAdminWorld fills the server, wires the windows and runs the startup
 * decision that turns admin mode on, so a test can begin at the skin manager's admin button.
 * Clicks start asynchronous work in the logic object behind a window, and a test waits for that
 * object before it reads the widgets. Some windows act on closing, by saving, disconnecting or
 * enabling another window again, so close() is a tested step and not just cleanup.
 */
#include "admin/ui/admin_console_window.h"
#include "admin/ui/collection_editor_window.h"
#include "admin/ui/skin_developers_window.h"
#include "admin/ui/skin_incompatibility_window.h"
#include "admin/ui/skins_page.h"
#include "admin/ui/user_upload_review_window.h"
#include "app/startup.h"
#include "app/ui/startup_windows.h"
#include "app/ui/window_set.h"
#include "app/ui/window_wiring.h"
#include "library/library_state.h"
#include "library/ui/main_window.h"
#include "skins/skin_files.h"
#include "skins/skin_manager.h"
#include "skins/ui/skin_manager_window.h"
#include "skins/ui/user_upload_window.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"
#include "support/threads.h"
#include "support/wired_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The program's windows, wired as the program wires them, for a skin administrator whose
// server has Germany/Heavy/Tiger with one skin.
struct SkinAdminWorld
{
    // Members are destroyed in reverse order, so the windows go first, then the context they use,
    // and the server last.
    support::FtpTestServer server;
    TestWorld world;
    QString serverRoot = server.root() + "/Brelan4/Varnok";
    std::unique_ptr<core::AppContext> context;
    WiredWindows wired;
    app::WindowSet &windows = wired.windows;
    library::MainWindowHooks &hooks = wired.hooks;

    // The order matters: the context is made from the running server, the windows are wired to
    // that context, and Admin.txt has to exist before DecideAdminMode is called.
    SkinAdminWorld()
    {
        QDir().mkpath(serverRoot + "/SKINS/Germany/Heavy/Tiger/IMG");
        QDir().mkpath(serverRoot + "/SKINS/Soviet");
        writeBytes(serverRoot + "/SKINS/Germany/Heavy/Tiger/Desert.zip", "zip");
        support::TextFile::write(serverRoot + "/SKINS/Country.txt", {"Germany", "Soviet"}, support::TextEncoding::Ansi);
        context = world.makeContext(builtinFor(server));
        world.useLibrary(*context);
        wired.wire(*context);
        writeBytes(context->DataDir + "Admin.txt", "SkinAdmin\r\n");
        app::StartupWindows view(*context, windows);
        app::Startup startup(*context, view);
        // An ASSERT cannot be used in a constructor, since it returns a value-less result; EXPECT
        // records the failure and goes on.
        EXPECT_TRUE(startup.DecideAdminMode());
    }

    admin::SkinsPage *page() const { return windows.adminConsole->page<admin::SkinsPage>(); }
    void idle() const
    {
        support::waitUntil([this] { return !page()->logic().busy(); }, 10);
    }
    // Clicks the row of a list, as the operator does.
    static void click(QListWidget *list, const QString &text)
    {
        const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
        // ASSERT leaves this helper but not the calling test, which carries on with the row
        // unclicked.
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list->setCurrentItem(found.first());
        const QRect row = list->visualItemRect(found.first());
        // The click goes to the viewport, because that is the widget which receives a list's mouse
        // events and whose coordinates visualItemRect uses.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    }
    static QStringList items(const QListWidget *list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
};

} // namespace

TEST(SkinsPage, TheSkinManagersButtonOpensThePageAndEachLevelOpensTheNext)
{
    SkinAdminWorld w;
    w.windows.skinManager->adminButton->click();
    ASSERT_TRUE(w.windows.adminConsole->isVisible());
    admin::SkinsPage *page = w.page();
    // The pointer is checked before the test reads any widget through it.
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(w.windows.adminConsole->tabs()->currentWidget(), page);
    w.idle();
    EXPECT_TRUE(page->skinsOn->isChecked());
    EXPECT_EQ(SkinAdminWorld::items(page->countryList), QStringList({"Germany", "Soviet"}));
    // Nothing is chosen yet, so the lower levels are closed. Each choice below opens the next
    // level and its buttons.
    EXPECT_FALSE(page->typeList->isEnabled());
    EXPECT_FALSE(page->uploadFile->isEnabled());

    SkinAdminWorld::click(page->countryList, "Germany");
    w.idle();
    EXPECT_EQ(SkinAdminWorld::items(page->typeList), QStringList({"Heavy"}));
    EXPECT_TRUE(page->typeList->isEnabled() && page->typeAdd->isEnabled());
    EXPECT_FALSE(page->tankList->isEnabled());

    SkinAdminWorld::click(page->typeList, "Heavy");
    w.idle();
    EXPECT_FALSE(page->typeList->isEnabled()) << "a type choice closes the type list";
    EXPECT_TRUE(page->typeRemove->isEnabled()) << "and its \"-\" removes the chosen type";
    EXPECT_TRUE(page->tankList->isEnabled() && page->tankAdd->isEnabled());

    SkinAdminWorld::click(page->tankList, "Tiger");
    w.idle();
    EXPECT_FALSE(page->tankList->isEnabled());
    EXPECT_TRUE(page->tankRemove->isEnabled());
    EXPECT_TRUE(page->fileList->isEnabled() && page->uploadFile->isEnabled());
    // A tank is enough for uploading, but deleting needs a chosen file.
    EXPECT_FALSE(page->deleteSkin->isEnabled());
    EXPECT_EQ(SkinAdminWorld::items(page->fileList), QStringList({"Desert.zip"}));

    SkinAdminWorld::click(page->fileList, "Desert.zip");
    w.idle();
    EXPECT_TRUE(page->deleteSkin->isEnabled() && page->uploadAuthorInfo->isEnabled());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(page->pictureAdd[i]->isEnabled() && page->pictureRemove[i]->isEnabled());

    // "STAY ON TOP" shows the console again, which keeps the choices.
    page->stayOnTop->setChecked(true);
    w.idle();
    EXPECT_EQ(SkinAdminWorld::items(page->fileList), QStringList({"Desert.zip"}));
    EXPECT_TRUE(page->deleteSkin->isEnabled());

    // A new country choice clears what lies below and opens the type list again.
    SkinAdminWorld::click(page->countryList, "Soviet");
    w.idle();
    // Choosing Heavy had closed this list; a new country has to open it again, or no type could be
    // chosen for Soviet.
    EXPECT_TRUE(page->typeList->isEnabled());
    EXPECT_EQ(page->tankList->count(), 0);
    EXPECT_EQ(page->fileList->count(), 0);
    // The OR inside EXPECT_FALSE demands that all three buttons are disabled, including
    // uploadFile, which was open while a tank was chosen.
    EXPECT_FALSE(page->deleteSkin->isEnabled() || page->uploadAuthorInfo->isEnabled() || page->uploadFile->isEnabled());

    page->skinsOff->click();
    w.idle();
    EXPECT_FALSE(QFileInfo::exists(w.serverRoot + "/SKINS/Country.txt"));
    // The page works over a connection of its own, and closing the console must end it.
    w.windows.adminConsole->close();
    EXPECT_FALSE(w.context->connections.connection(net::ConnectionId::SkinTreeAdmin).isConnected());
}

TEST(SkinsPage, SkinDevelopersRoundTripBecomesTheDropDownAndTheFile)
{
    SkinAdminWorld w;
    w.windows.skinManager->adminButton->click();
    admin::SkinsPage *page = w.page();
    w.idle();
    EXPECT_EQ(page->author->count(), 5) << "the presets";
    page->editAuthors->click();
    admin::SkinDevelopersWindow *developers = w.windows.skinDevelopers;
    ASSERT_TRUE(developers->isVisible());
    EXPECT_EQ(developers->windowTitle(), "Skin Developers");
    // The memo shows one name per line, in the order of the presets.
    EXPECT_EQ(developers->memo->toPlainText().split('\n'), admin::PresetSkinCreators());
    // The newline at the end must not become a third, empty entry in the drop-down or in the file.
    developers->memo->setPlainText("Hans\nGrete\n");
    // Closing is what saves: no button is pressed, yet both the drop-down and skincreators.txt
    // have the new names afterwards.
    developers->close();
    QStringList items;
    for (int i = 0; i < page->author->count(); ++i)
        items << page->author->itemText(i);
    EXPECT_EQ(items, QStringList({"Hans", "Grete"}));
    EXPECT_EQ(
        support::TextFile::read(w.context->DataDir + "Admin/skincreators.txt").lines, QStringList({"Hans", "Grete"}));
}

TEST(SkinsPage, UserUploadsWithAnEmptyListShowsNoUserUploadsDisabled)
{
    SkinAdminWorld w;
    w.windows.skinManager->adminButton->click();
    w.idle();
    w.page()->userUploads->click();
    admin::UserUploadReviewWindow *review = w.windows.userUploadReview;
    ASSERT_TRUE(review->isVisible());
    EXPECT_EQ(review->windowTitle(), "User Uploads");
    // The review window has its own logic object, so waiting for the page with idle() would not
    // cover it.
    support::waitUntil([&] { return !review->logic().busy(); }, 10);
    EXPECT_EQ(SkinAdminWorld::items(review->proposalList), QStringList({"NO User Uploads"}));
    // The row is a notice and not an upload, so it must not be selectable, and the four buttons
    // have nothing to act on.
    EXPECT_FALSE(review->proposalList->isEnabled());
    for (QPushButton *button : {review->openButton, review->installButton, review->rejectButton, review->acceptButton})
        EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(review->deleteCopy->isChecked());
}

TEST(UserUploadWindow, TheSkinManagerWaitsMinimisedAndAPictureOverTheLimitIsDropped)
{
    SkinAdminWorld w;
    skins::UserUploadWindow *upload = w.windows.userUpload;
    w.windows.skinManager->show();
    // Sends the manager's signal directly instead of clicking, so the test depends on the wiring
    // between the two windows.
    emit w.windows.skinManager->uploadRequested();
    ASSERT_TRUE(upload->isVisible());
    EXPECT_EQ(upload->windowTitle(), "Upload your Skin");
    EXPECT_EQ(upload->size(), QSize(599, 299));
    EXPECT_FALSE(w.windows.skinManager->isEnabled());

    // 310001 bytes is above 300 Kb whether that is counted as 300000 or as 307200.
    writeBytes(w.world.root() + "/big.jpg", QByteArray(310001, 'x'));
    w.world.prompter.queuePick(w.world.root() + "/big.jpg");
    upload->choosePicture(0);
    EXPECT_EQ(w.world.prompter.calls.last().text, "Image is to big max 300 Kb");
    // The refused picture must leave its slot empty, or it would still be part of the form.
    EXPECT_TRUE(upload->form().pictures[0].isEmpty());

    upload->uploadButton->click();
    EXPECT_EQ(w.world.prompter.calls.last().text, "No Country selected !");
    // The form is checked before anything is sent, and the button keeps its normal caption after
    // the refusal.
    EXPECT_EQ(upload->uploadButton->text(), "Upload Skin");

    // The skin manager was disabled while this window was open; closing has to enable it again.
    upload->close();
    EXPECT_TRUE(w.windows.skinManager->isEnabled());
}

TEST(SkinEditors, TheCollectionEditorAddsTheBrowsersSkinAndTheIncompatibilityEditorClosesAfterItsUpload)
{
    SkinAdminWorld w;
    // The shared world has no collections, so they are added here, before the editor opens and
    // reads the names. Tigers gets a name but no .sklst file.
    QDir().mkpath(w.serverRoot + "/SKINS/Collection");
    support::TextFile::write(
        w.serverRoot + "/SKINS/Collection/Collections.skin", {"Tigers"}, support::TextEncoding::Ansi);
    w.windows.skinManager->adminButton->click();
    w.idle();

    w.page()->collections->click();
    admin::CollectionEditorWindow *collections = w.windows.collectionEditor;
    ASSERT_TRUE(collections->isVisible());
    EXPECT_EQ(collections->windowTitle(), "Admin Collection Editor");
    support::waitUntil([&] { return !collections->logic().busy(); }, 10);
    EXPECT_FALSE(collections->addSkin->isEnabled() || collections->save->isEnabled());
    SkinAdminWorld::click(collections->nameList, "Tigers");
    support::waitUntil([&] { return !collections->logic().busy(); }, 10);
    // Choosing a name unlocks editing even though the server has no list for it; the memo simply
    // starts empty.
    EXPECT_TRUE(collections->addSkin->isEnabled() && collections->save->isEnabled());
    // Stands in for the skin browser: the editor asks this function for the current skin when
    // addSkin is clicked.
    collections->setChosenSkin([] { return QStringLiteral("Germany/Heavy/Tiger/Desert"); });
    collections->addSkin->click();
    // The second click adds the same skin again, as the memo does not filter duplicates.
    collections->addSkin->click();
    EXPECT_EQ(collections->memoLines(), QStringList({"Germany/Heavy/Tiger/Desert", "Germany/Heavy/Tiger/Desert"}));
    collections->close();
    EXPECT_FALSE(w.context->connections.connection(net::ConnectionId::AdminCollectionEditor).isConnected());

    QDir().mkpath(w.context->DataDir + "Admin");
    // The window fills its memo from this local working copy, so the file has to be there before
    // the window opens.
    support::TextFile::write(w.context->DataDir + "Admin/MCL.mcl", {"517"}, support::TextEncoding::Ansi);
    w.page()->incompatibleMods->click();
    admin::SkinIncompatibilityWindow *incompatible = w.windows.skinIncompatibility;
    ASSERT_TRUE(incompatible->isVisible());
    EXPECT_EQ(incompatible->windowTitle(), "IncModSkins");
    EXPECT_EQ(incompatible->memo->toPlainText(), "517");
    incompatible->memo->setPlainText("517\n40");
    incompatible->uploadButton->click();
    // Waits for the window to vanish and not for busy(), because closing by itself after the
    // upload is the behaviour under test.
    support::waitUntil([&] { return !incompatible->isVisible(); }, 10);
    EXPECT_EQ(support::TextFile::read(w.serverRoot + "/MCL.mcl").lines, QStringList({"517", "40"}));
}
