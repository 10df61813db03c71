/*
 * Runs the skin manager from opening to removal against a local FTP server, a recording view and a
 * temporary game folder, and checks what lands in the game, the cache, the favourites and the log.
 * A test fills the server first, opens the manager, chooses country, type, tank and skin in that
 * order, then installs or removes. The fixture's choose helpers let the transfers finish, whereas
 * ChooseTank and ChooseSkin called on the manager itself do not, which the tests on overlapping
 * requests rely on. The search for installed skins reports a .wotmod in the game folder when the
 * Skins cache holds one of the same name.
 */
#include "library/game_start.h"
#include "skin_fixture.h"
#include "skins/skin_incompatibility.h"

#include <QDirIterator>
#include <gtest/gtest.h>

namespace {

// Serves both as a folder on the server and as the start of a favourite: country, type and tank,
// to which the skin's name is added.
const QString Tiger = "Germany/Heavy/Tiger";

// A world with one tank of two described skins and a country list.
struct TigerWorld : SkinWorld
{
    // The options go to the server when the base class is built, so a test has to set its delays
    // and faults before it creates the world.
    explicit TigerWorld(support::FtpServerOptions options = {})
        : SkinWorld(options)
    {
        // "Collection" stands in the country list but leads to the collections. The view shows it
        // with the others, while the countries offered for an upload leave it out.
        countries({"Germany", "Soviet", "Collection"});
        serveSkin(Tiger + "/Desert");
        serveSkin(Tiger + "/Winter");
        // Desert alone gets a description and pictures. Winter has neither and so shows the
        // defaults, "Author: NA" and empty pictures.
        describe(Tiger + "/Desert", {"Hans", "https://example.org/hans"});
        picture(Tiger + "/Desert", 1, jpeg(Qt::yellow));
        picture(Tiger + "/Desert", 2, jpeg(Qt::red));
    }
};

} // namespace

TEST(OpenSkinManager, FirstOpeningReadsTheCountriesOnceAndARemovedListOnlyStopsAFirstOpening)
{
    TigerWorld w;
    w.context->adminRole = core::AdminRole::SkinAdmin;
    // Attached before Open, because the signal comes while the manager opens.
    QSignalSpy upload(w.manager.get(), &skins::SkinManager::uploadCountriesChanged);
    w.manager->Open();
    EXPECT_EQ(w.view.shown, 1);
    EXPECT_TRUE(w.view.adminButton);
    EXPECT_EQ(w.view.countries, QStringList({"Germany", "Soviet", "Collection"}));
    ASSERT_EQ(upload.size(), 1);
    EXPECT_EQ(upload.first().first().toStringList(), QStringList({"Germany", "Soviet"}));
    EXPECT_TRUE(QFileInfo::exists(w.data("Fav.skin")));
    EXPECT_TRUE(QFileInfo::exists(w.data("Skins/Country.txt")));

    // The run keeps its list when the server withdraws it.
    QFile::remove(w.skins("Country.txt"));
    w.manager->Open();
    EXPECT_EQ(w.view.shown, 2);
    EXPECT_TRUE(w.messages().isEmpty());

    // A world in which countries() was not called has no Country.txt on the server. Its first
    // opening ends with the message and one call of the closed callback, and the view is not
    // shown.
    SkinWorld fresh;
    fresh.manager->Open();
    EXPECT_EQ(fresh.messages(), QStringList({"Skins DISABLED by Server Admin"}));
    EXPECT_EQ(fresh.view.shown, 0);
    EXPECT_EQ(fresh.closedCalls, 1);
    EXPECT_FALSE(fresh.view.adminButton);
}

TEST(OpenSkinManager, AServerThatIsDownShowsTheErrorAndStaysClosed)
{
    SkinWorld w;
    w.countries({"Germany"});
    // The server goes away after the world took its settings, so the manager tries a server that
    // no longer answers. This must give a connection error, not the "DISABLED" message of a
    // missing country list.
    w.server.reset();
    w.manager->Open();
    const QStringList messages = w.messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.at(0).startsWith("Connection Error: ")) << messages.at(0).toStdString();
    EXPECT_EQ(messages.at(1), "Not connected :(");
    EXPECT_EQ(w.view.shown, 0);
    EXPECT_EQ(w.closedCalls, 1); // the welcome window's button works again
}

TEST(BrowseSkins, ATankListsEveryEntryButItsPreviewFolderWithTheExtensionCut)
{
    TigerWorld w;
    writeBytes(w.skins(Tiger + "/Stripes.zip"), "not checked when listing");
    writeBytes(w.skins(Tiger + "/Odd.rar"), "x");
    QDir().mkpath(w.skins("Germany/Medium/Panther"));
    w.manager->Open();
    w.chooseCountry("Germany");
    EXPECT_EQ(w.view.types, QStringList({"Heavy", "Medium"}));
    w.chooseType("Heavy");
    EXPECT_EQ(w.view.tanks, QStringList({"Tiger"}));
    w.chooseTank("Tiger");
    // The extension is cut from Odd.rar as well as from Stripes.zip. The names are expected in
    // order, which makes Desert the first entry and so the skin chosen at once.
    EXPECT_EQ(w.view.skins, QStringList({"Desert", "Odd", "Stripes", "Winter"}));

    // The first skin is chosen: its description and two pictures; the third is hidden.
    EXPECT_EQ(w.view.selected, "Desert");
    EXPECT_EQ(w.view.author, "Author: Hans");
    EXPECT_EQ(w.view.status, skins::InstallStatus::No);
    EXPECT_EQ(readBytes(w.view.pictures[1]), jpeg(Qt::yellow));
    EXPECT_EQ(readBytes(w.view.pictures[2]), jpeg(Qt::red));
    EXPECT_TRUE(w.view.pictureHidden[3]);
    EXPECT_TRUE(w.view.installButton && w.view.removeButton);
    EXPECT_EQ(w.manager->chosenSkinPath(), Tiger + "/Desert");

    w.chooseSkin("Winter");
    EXPECT_EQ(w.view.author, "Author: NA");
    // Winter has no picture, so Desert's must be cleared and not stay beside Winter's description.
    EXPECT_TRUE(w.view.pictures[1].isEmpty());

    // Back to the first: everything from the cache, the preview folder not listed again.
    const int retrs = w.count("RETR"), lists = w.count("MLSD") + w.count("LIST"), sizes = w.count("SIZE");
    // The counters were read just before this choice. SIZE must not rise either: within one run a
    // picture already checked is not compared with the server again.
    w.chooseSkin("Desert");
    EXPECT_EQ(w.count("RETR"), retrs);
    EXPECT_EQ(w.count("MLSD") + w.count("LIST"), lists);
    EXPECT_EQ(w.count("SIZE"), sizes);
    EXPECT_EQ(w.view.author, "Author: Hans");
}

// "Delete Skin" on a skin that is not in the game says so; an installed one goes silently.
TEST(BrowseSkins, DeletingASkinThatIsNotInstalledSaysSo)
{
    TigerWorld w;
    w.openTank(Tiger);
    w.chooseSkin("Desert");
    w.manager->Remove();
    ASSERT_FALSE(w.messages().isEmpty());
    EXPECT_EQ(w.messages().last(), "This skin is not installed: Desert");
    const qsizetype shown = w.messages().size();
    // Just the game file is written, with no cached copy and no favourite. That is enough for
    // Remove to find the skin and delete it without a message.
    writeBytes(w.gameFile("Desert"), "skin");
    w.manager->Remove();
    EXPECT_FALSE(QFileInfo::exists(w.gameFile("Desert")));
    EXPECT_EQ(w.messages().size(), shown);
}

TEST(BrowseSkins, ACachedPictureThatIsDamagedOrNoLongerTheServersIsFetchedAgain)
{
    TigerWorld w;
    // These 17 bytes differ in length from the served JPEG, so comparing sizes is enough to have
    // this picture fetched again while the tank opens.
    writeBytes(w.data("IMG/Desert.zip-1.jpg"), "a damaged picture");
    const QByteArray red = jpeg(Qt::red);
    // As long as the server's picture, so a comparison of sizes cannot tell them apart. The damage
    // shows when the picture is read.
    QByteArray sameSize(red.size(), 'x');
    writeBytes(w.data("IMG/Desert.zip-2.jpg"), sameSize);
    w.openTank(Tiger);
    EXPECT_EQ(readBytes(w.data("IMG/Desert.zip-1.jpg")), jpeg(Qt::yellow)); // its size differs
    // Same size but unreadable: dropped, so the next choice fetches it.
    EXPECT_FALSE(QFileInfo::exists(w.data("IMG/Desert.zip-2.jpg")));
    w.chooseSkin("Desert");
    EXPECT_EQ(readBytes(w.data("IMG/Desert.zip-2.jpg")), red);
}

TEST(BrowseSkins, TheAuthorLinkOpensOnlyWebAddresses)
{
    TigerWorld w;
    // Takes the place of the platform's shell, so a link is written down and no browser starts.
    struct RecordingShell : platform::Shell
    {
        QStringList opened;
        bool open(const QString &target) override
        {
            opened << target;
            return true;
        }
        bool startProgram(const QString &, const QStringList &, const QString &) override { return false; }
    };
    auto shell = std::make_unique<RecordingShell>();
    // The context owns the shell after the move below. The plain pointer stays valid because w
    // lives until the end of the test.
    RecordingShell *recording = shell.get();
    w.context->platform.shell = std::move(shell);
    // Winter's link has the file scheme, so the second OpenAuthorLink must add nothing to the
    // recorded list.
    w.describe(Tiger + "/Winter", {"Eve", "file:///bin/sh"});
    w.openTank(Tiger);
    w.manager->OpenAuthorLink();
    w.chooseSkin("Winter");
    w.manager->OpenAuthorLink();
    EXPECT_EQ(recording->opened, QStringList({"https://example.org/hans"}));
}

TEST(InstallSkin, OneSkinPerTankTheChosenOneInTheFavouritesAndACachedSkinWithoutTransfer)
{
    TigerWorld w;
    // The first favourite belongs to another tank and must outlast both installs; the second is
    // the Tiger's and gives way to Winter.
    writeBytes(w.data("Fav.skin"), "Soviet/Heavy/IS/Red\r\nGermany/Heavy/Tiger/Desert\r\n");
    w.openTank(Tiger);
    w.install(); // Desert
    EXPECT_EQ(readBytes(w.gameFile("Desert")), "skin Desert");
    // The archive is deleted once its skin is unpacked. What stays in the cache is the .wotmod,
    // from which the last part of this test installs again.
    EXPECT_FALSE(QFileInfo::exists(w.data("Skins/Desert.zip")));
    EXPECT_EQ(w.view.status, skins::InstallStatus::Yes);
    EXPECT_FALSE(w.view.busy);
    EXPECT_EQ(w.busyCalls, QList<bool>({true, false}));
    EXPECT_TRUE(w.welcomeShown);
    EXPECT_TRUE(w.context->flags.WelcomeReshown);
    EXPECT_EQ(w.installed->InstalledSkins(), QStringList({"Desert.wotmod"}));

    w.chooseSkin("Winter");
    w.install();
    // Installing Winter takes Desert out of the game because both belong to the Tiger, and the log
    // names the pair.
    EXPECT_FALSE(QFileInfo::exists(w.gameFile("Desert")));
    EXPECT_EQ(readBytes(w.gameFile("Winter")), "skin Winter");
    EXPECT_TRUE(w.logLines().contains("INFO: Deleted Skin: Desert because conflict with: Winter"));
    EXPECT_EQ(w.favourites(), QStringList({"Soviet/Heavy/IS/Red", "Germany/Heavy/Tiger/Winter"}));

    const int retrs = w.count("RETR");
    // Removes Winter from the game but not from the cache, so the next install has a copy to use
    // and the RETR count stays the same.
    QFile::remove(w.gameFile("Winter"));
    w.install();
    EXPECT_EQ(w.count("RETR"), retrs);
    EXPECT_EQ(readBytes(w.gameFile("Winter")), "skin Winter");
}

// Opening the manager again (from the welcome or the main window) while its install runs on
// the skins connection shows the running install; nothing reconnects under it.
TEST(InstallSkin, OpeningTheManagerDuringItsInstallShowsTheInstall)
{
    support::FtpServerOptions slow;
    // Slows the server's answers so that the install is still running when Open is called. The
    // check of busy() below fails if it ended too soon.
    slow.delayMs = 30;
    TigerWorld w(slow);
    w.openTank(Tiger);
    const int shown = w.view.shown;
    const int logins = w.count("USER");
    // Attached before Install, so the end of the install cannot slip by between the calls that
    // follow.
    QSignalSpy finished(w.manager.get(), &skins::SkinManager::installFinished);
    w.manager->Install();
    ASSERT_TRUE(w.manager->busy());
    w.manager->Open();
    EXPECT_EQ(w.view.shown, shown + 1);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(readBytes(w.gameFile("Desert")), "skin Desert");
    EXPECT_EQ(w.count("USER"), logins + 1); // the install's own login only
    EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join('\n').toStdString();
}

// The game version folder comes from the server's settings: empty or a path, it cannot hold
// skins. Choosing and installing say so; no skin lands anywhere in the game folder.
TEST(InstallSkin, AGameVersionFolderThatIsNoFolderNameRefusesSkins)
{
    // Used as one part of a path, "" would drop out, "../x" would climb to the folder above, and
    // "a/b" would lead one level too deep.
    for (const QString version : {"", "../x", "a/b"}) {
        SCOPED_TRACE(version.toStdString());
        TigerWorld w;
        w.context->GameVersionDir = version;
        w.openTank(Tiger);
        w.chooseSkin("Desert");
        w.manager->Install();
        processEvents();
        EXPECT_FALSE(w.manager->busy());
        ASSERT_FALSE(w.messages().isEmpty());
        EXPECT_TRUE(w.messages().last().startsWith("Skins cannot be installed: the game version folder"))
            << w.messages().last().toStdString();
        QDirIterator files(w.game, {"*.wotmod"}, QDir::Files, QDirIterator::Subdirectories);
        // gtest evaluates the streamed text just when the check fails, so next() is called when
        // there is a file to name and not on an iterator at its end.
        EXPECT_FALSE(files.hasNext()) << files.next().toStdString();
        EXPECT_FALSE(QFileInfo::exists(w.game + "/x"));
    }
}

// The chosen skin goes into the game folder first: when that fails, the tank keeps the skin it
// had, and the favourites with it.
TEST(InstallSkin, ACopyThatFailsKeepsTheInstalledSkin)
{
    TigerWorld w;
    w.openTank(Tiger);
    w.install(); // Desert
    ASSERT_EQ(readBytes(w.gameFile("Desert")), "skin Desert");
    // A folder under the target's name makes the copy fail for any user, whereas write permissions
    // would not stop root.
    QDir().mkpath(w.gameFile("Winter")); // a folder where the skin would go
    w.chooseSkin("Winter");
    w.install();
    EXPECT_EQ(readBytes(w.gameFile("Desert")), "skin Desert");
    EXPECT_EQ(w.favourites(), QStringList({"Germany/Heavy/Tiger/Desert"}));
    EXPECT_FALSE(w.logLines().filter("ERROR: Skin Winter not installed: ").isEmpty())
        << w.logLines().join('\n').toStdString();
    // The status describes the chosen Winter, not Desert, which is still in the game.
    EXPECT_EQ(w.view.status, skins::InstallStatus::No);
}

TEST(InstallSkin, ASkinTheServerLacksCostsNothingInstalled)
{
    TigerWorld w;
    w.openTank(Tiger);
    w.install(); // Desert
    const QStringList favourites = w.favourites();
    // Taken away after the tank was listed, so Winter can still be chosen and its absence shows
    // when the install asks for it.
    QFile::remove(w.skins(Tiger + "/Winter.zip"));
    w.chooseSkin("Winter");
    w.install();
    EXPECT_TRUE(w.logLines().contains("Skin not found on Server : Winter.zip"));
    EXPECT_EQ(w.view.status, skins::InstallStatus::No);
    EXPECT_TRUE(QFileInfo::exists(w.gameFile("Desert")));
    EXPECT_EQ(w.favourites(), favourites);
}

TEST(InstallSkin, NothingChosenOrAnIncompatibleModInstalledRefusesBeforeAnythingChanges)
{
    TigerWorld w;
    w.manager->Open();
    // No tank has been opened yet, so there is no chosen skin and the install stops at its first
    // check.
    w.manager->Install();
    EXPECT_EQ(w.messages(), QStringList({"Nothing selected !"}));

    w.state.ServerCatalogue = {"Big Sight,12,Sights,1", "Damage Panel,40,Panels,1"};
    // Both catalogue mods are on the list, but INF_ACTIVE holds a file for 40 alone, so the
    // message names just that one. Its text comes from the first and third field of "Damage
    // Panel,40,Panels,1", giving "Damage Panel [Panels]". The line that is no number is passed
    // over.
    writeBytes(w.data("MCL.mcl"), "12\r\nnot a number\r\n40\r\n");
    writeBytes(w.data("INF_ACTIVE/40.inf"), "x");
    w.chooseCountry("Germany");
    w.chooseType("Heavy");
    w.chooseTank("Tiger");
    w.manager->Install();
    EXPECT_EQ(w.messages().last(), "SKINS ARE INCOMPATIBLE WITH: Damage Panel [Panels]");
    EXPECT_FALSE(w.view.busy);
    EXPECT_FALSE(QFileInfo::exists(w.gameFile("Desert")));
}

// "Delete Collect." right after choosing a collection, before its list arrived from a slow
// server, deletes what the list names; a list that cannot be fetched deletes nothing and says so.
TEST(RemoveCollection, BeforeItsListArrivedDeletesWhatItNames)
{
    // Both rounds call Remove while the list is still on its way. In the first it arrives late, in
    // the second the connection drops on it.
    for (const bool listFails : {false, true}) {
        SCOPED_TRACE(listFails ? "list fails" : "list slow");
        support::FtpServerOptions options;
        options.delayMs = 40;
        if (listFails)
            options.dropOn = "Desert Pack.sklst";
        SkinWorld w(options);
        w.countries({"Germany", "Collection"});
        w.collection("Desert Pack", {"Germany/Heavy/Tiger/A", "Germany/Heavy/Tiger/B"});
        for (const QString skin : {"A", "B", "Other"})
            writeBytes(w.gameFile(skin), "skin");
        w.manager->Open();
        w.chooseCountry("Collection");
        w.manager->ChooseSkin("Desert Pack"); // not waited for
        w.manager->Remove();
        // Remove has to wait for the list itself. A and B are still there exactly when the list
        // failed, so the expected value is listFails; Other is in no list and stays either way.
        EXPECT_EQ(QFileInfo::exists(w.gameFile("A")), listFails);
        EXPECT_EQ(QFileInfo::exists(w.gameFile("B")), listFails);
        EXPECT_TRUE(QFileInfo::exists(w.gameFile("Other")));
        if (listFails) {
            ASSERT_FALSE(w.messages().isEmpty());
            EXPECT_TRUE(w.messages().last().startsWith("The list of the collection Desert Pack could not be fetched"))
                << w.messages().last().toStdString();
        }
        // Lets what ChooseSkin started come to an end before the world and its server are
        // destroyed.
        w.settle();
    }
}

TEST(InstallCollection, InstallsWhatIsMissingCountsTheFetchesAndKeepsEachFavouriteOnce)
{
    SkinWorld w;
    w.countries({"Germany", "Collection"});
    for (const QString &skin : QStringList {"A", "B", "C", "D"})
        w.serveSkin("Germany/Heavy/Tiger/" + skin);
    w.collection("Desert Pack",
        {"Germany/Heavy/Tiger/A", "Germany/Heavy/Tiger/B", "Germany/Heavy/Tiger/C", "Germany/Heavy/Tiger/D"});
    // "Gone" is named in the list but not served, so this collection can never be complete.
    w.collection("Broken", {"Germany/Heavy/Tiger/A", "Germany/Heavy/Tiger/Gone"});
    // The entries start out differently: A is in the game, B is in the cache, and C and D are on
    // the server alone.
    writeBytes(w.gameFile("A"), "skin A");
    writeBytes(w.data("Skins/B.wotmod"), "skin B");
    writeBytes(w.data("Fav.skin"), "Germany/Heavy/Tiger/A\r\n");
    w.manager->Open();
    w.chooseCountry("Collection");
    EXPECT_TRUE(w.view.collectionMode);
    EXPECT_EQ(w.view.skins, QStringList({"Broken", "Desert Pack"}));
    EXPECT_EQ(w.view.selected, "Broken");
    w.chooseSkin("Desert Pack");
    EXPECT_EQ(w.view.entries.size(), 4);
    // One of the four entries, A, is in the game, which makes the collection neither absent nor
    // installed.
    EXPECT_EQ(w.view.status, skins::InstallStatus::NotComplete);

    w.install();
    // A and B need no transfer and count as done, so the captions start with the fetch of C as 3
    // of 4, followed by D as 4 of 4.
    EXPECT_EQ(w.view.busyCaptions.mid(0, 2), QStringList({"working 3 / 4", "working 4 / 4"}));
    // All four are skins of the same tank. The rule of one skin per tank holds for single installs
    // and not within a collection.
    for (const QString &skin : QStringList {"A", "B", "C", "D"})
        EXPECT_EQ(readBytes(w.gameFile(skin)), "skin " + skin.toUtf8());
    // A was a favourite before the install and must still appear once, not twice.
    EXPECT_EQ(w.favourites(),
        QStringList(
            {"Germany/Heavy/Tiger/A", "Germany/Heavy/Tiger/B", "Germany/Heavy/Tiger/C", "Germany/Heavy/Tiger/D"}));
    EXPECT_EQ(w.view.status, skins::InstallStatus::Yes);
    EXPECT_TRUE(QFileInfo::exists(w.data("Skins/C.wotmod")));

    w.chooseSkin("Broken");
    w.install();
    EXPECT_TRUE(w.logLines().contains("Skin not found on Server : Gone.zip"));
    // A is in the game and Gone could not be fetched, so Broken stays half installed.
    EXPECT_EQ(w.view.status, skins::InstallStatus::NotComplete);

    // Removing the collection takes its entries out of the game, the cache and the favourites.
    w.chooseSkin("Desert Pack");
    w.manager->Remove();
    for (const QString &skin : QStringList {"A", "B", "C", "D"})
        EXPECT_FALSE(QFileInfo::exists(w.gameFile(skin)));
    // Installing Broken made Gone a favourite although its file never came. Desert Pack does not
    // name it, so removing that collection leaves the line.
    EXPECT_EQ(w.favourites(), QStringList({"Germany/Heavy/Tiger/Gone"}));
    EXPECT_TRUE(w.installed->InstalledSkins().isEmpty());
}

// A Skins folder that is a link (to a shared drive, say) goes as the link: what it points at
// stays.
TEST(MyCollection, DeletingAllThroughALinkedSkinsFolderLeavesWhatItPointsAt)
{
    SkinWorld w;
    const QString elsewhere = w.world.root() + "/shared-skins";
    writeBytes(elsewhere + "/Desert.wotmod", "kept");
    writeBytes(elsewhere + "/notes.txt", "kept");
    // The real folder has to go first, because the link takes its name.
    QDir(w.data("Skins")).removeRecursively();
    ASSERT_TRUE(QFile::link(elsewhere, w.data("Skins")));
    writeBytes(w.gameFile("Desert"), "x");
    // InstalledSkins hands out what the last search found, so the search has to run after the
    // files are in place and before the list is used.
    w.installed->RefreshInstalledSkins();
    skins::DeleteAllSkins(*w.context, w.installed->InstalledSkins());
    EXPECT_FALSE(QFileInfo::exists(w.gameFile("Desert")));
    EXPECT_EQ(readBytes(elsewhere + "/Desert.wotmod"), "kept");
    EXPECT_EQ(readBytes(elsewhere + "/notes.txt"), "kept");
    EXPECT_FALSE(QFileInfo(w.data("Skins")).isSymLink());
    EXPECT_TRUE(QDir(w.data("Skins")).isEmpty());
}

TEST(MyCollection, DeletingOneSkinDropsItsNameFromEveryTankAndDeletingAllEmptiesTheCache)
{
    SkinWorld w;
    for (const QString &skin : QStringList {"Desert", "Winter"}) {
        writeBytes(w.gameFile(skin), "x");
        writeBytes(w.data("Skins/" + skin + ".wotmod"), "x");
    }
    // Has no copy in the Skins cache. It is therefore missing from the search below and still in
    // the game after all skins are deleted.
    writeBytes(w.gameFile("Foreign"), "not installed by the skin manager");
    // Two tanks have a Desert. DeleteInstalledSkin gets a file name without a tank, so it drops
    // both lines and leaves Winter's.
    writeBytes(w.data("Fav.skin"),
        "Germany/Heavy/Tiger/Desert\r\nUSA/Medium/Sherman/Desert\r\nGermany/Heavy/Tiger/Winter\r\n");
    w.installed->RefreshInstalledSkins();
    QStringList found = w.installed->InstalledSkins();
    found.sort();
    EXPECT_EQ(found, QStringList({"Desert.wotmod", "Winter.wotmod"}));

    skins::DeleteInstalledSkin(*w.context, "Desert.wotmod");
    EXPECT_FALSE(QFileInfo::exists(w.gameFile("Desert")));
    EXPECT_FALSE(QFileInfo::exists(w.data("Skins/Desert.wotmod")));
    EXPECT_EQ(w.favourites(), QStringList({"Germany/Heavy/Tiger/Winter"}));

    w.installed->RefreshInstalledSkins();
    // DeleteAllSkins takes its names from the list passed in, so that list is read anew after
    // Desert was deleted.
    skins::DeleteAllSkins(*w.context, w.installed->InstalledSkins());
    EXPECT_FALSE(QFileInfo::exists(w.gameFile("Winter")));
    EXPECT_TRUE(QFileInfo::exists(w.gameFile("Foreign")));
    EXPECT_TRUE(QDir(w.data("Skins")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(w.data("Fav.skin")));

    // Before the version folder is known nothing is searched.
    w.context->GameVersionDir.clear();
    w.installed->RefreshInstalledSkins();
    EXPECT_TRUE(w.installed->InstalledSkins().isEmpty());
}

TEST(SkinIncompatibility, TheListFollowsTheServerAndRefusesListedModsOnlyWhileSkinsAreInstalled)
{
    SkinWorld w;
    // The list comes over the main connection. No skin manager is opened here to connect anything,
    // so the test does it.
    w.context->connections.main().setSettings(w.server->settings());
    w.context->connections.main().connect();
    // A copy from earlier with no counterpart on the server: the refresh has to delete it, or mod
    // 12 would go on being refused.
    writeBytes(w.data("MCL.mcl"), "12\r\n");
    skins::RefreshSkinIncompatibility(*w.context, *w.installed);
    EXPECT_FALSE(QFileInfo::exists(w.data("MCL.mcl")));
    EXPECT_FALSE(skins::modClashesWithSkins(*w.context, *w.installed, "12"));

    writeBytes(w.serverRoot + "/MCL.mcl", "12\r\n40\r\n");
    skins::RefreshSkinIncompatibility(*w.context, *w.installed);
    EXPECT_EQ(readBytes(w.data("MCL.mcl")), "12\r\n40\r\n");
    // 40 is on the list, but no skin is installed yet, so there is nothing to clash with.
    EXPECT_FALSE(skins::modClashesWithSkins(*w.context, *w.installed, "40"));
    writeBytes(w.gameFile("Desert"), "x");
    writeBytes(w.data("Skins/Desert.wotmod"), "x");
    // The test does not refresh the installed skins after writing the two files; the check has to
    // notice the new skin by itself. 41 is not on the list and stays allowed.
    EXPECT_TRUE(skins::modClashesWithSkins(*w.context, *w.installed, "40"));
    EXPECT_FALSE(skins::modClashesWithSkins(*w.context, *w.installed, "41"));

    // A failed transfer keeps the copy; the start-up goes on.
    w.server.reset();
    // A server that cannot be reached is not the same as one without a list. The first keeps the
    // local copy, the second deletes it, as at the start of this test.
    w.context->connections.main().disconnect();
    skins::RefreshSkinIncompatibility(*w.context, *w.installed);
    EXPECT_EQ(readBytes(w.data("MCL.mcl")), "12\r\n40\r\n");
}

namespace {

struct BadArchive
{
    // Becomes part of the test's name, where gtest accepts letters, digits and underscores, and
    // must differ from case to case.
    const char *name;
    QList<std::pair<QString, QByteArray>> members; // empty: a damaged file instead
};

class BadSkinArchive : public ::testing::TestWithParam<BadArchive>
{
};

} // namespace

TEST_P(BadSkinArchive, LogsAnErrorAndLeavesTheGameAndTheCacheAsTheyWere)
{
    TigerWorld w;
    // Shares the cache folder with Country.txt. The archive of another skin must overwrite neither
    // of them.
    writeBytes(w.data("Skins/Winter.wotmod"), "the cached Winter");
    const QList<std::pair<QString, QByteArray>> members = GetParam().members;
    if (members.isEmpty())
        writeBytes(w.skins(Tiger + "/Desert.zip"), "PK\x03\x04 damaged");
    else
        w.serveSkin(Tiger + "/Desert", {}, members);
    w.openTank(Tiger);
    const QByteArray countries = readBytes(w.data("Skins/Country.txt"));
    w.install();

    EXPECT_TRUE(std::any_of(w.logLines().cbegin(), w.logLines().cend(), [](const QString &line) {
        return line.startsWith("ERROR: Skin Desert not installed: ");
    })) << w.logLines().join("\n").toStdString();
    EXPECT_EQ(w.view.status, skins::InstallStatus::No);
    EXPECT_FALSE(QFileInfo::exists(w.gameFile("Desert")));
    EXPECT_FALSE(QFileInfo::exists(w.data("Skins/Desert.wotmod")));
    EXPECT_EQ(readBytes(w.data("Skins/Winter.wotmod")), "the cached Winter");
    EXPECT_EQ(readBytes(w.data("Skins/Country.txt")), countries);
    EXPECT_FALSE(QFileInfo::exists(w.data("x")));
    // Taken from the Skins folder, "../x" leads to the data folder; with its dots dropped it would
    // end up in Skins itself. Neither file may exist.
    EXPECT_FALSE(QFileInfo::exists(w.data("Skins/x")));
    // Hidden entries are listed too, so a temporary file or folder left by the failed install
    // would be noticed.
    QStringList left = QDir(w.data("Skins")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, QStringList({"Country.txt", "Winter.wotmod"}));
    EXPECT_TRUE(w.favourites().isEmpty());
}

// "escaping" also holds a proper Desert.wotmod, so one bad member refuses the whole archive.
// "other_skin" carries the names of files that are already in the cache, "no_skin" has nothing to
// install, and the empty list of "damaged" makes the test write broken bytes.
INSTANTIATE_TEST_SUITE_P(Archives, BadSkinArchive,
    ::testing::Values(BadArchive {"escaping", {{"../x", "x"}, {"Desert.wotmod", "skin"}}},
        BadArchive {"other_skin", {{"Winter.wotmod", "not the cached Winter"}, {"Country.txt", "evil"}}},
        BadArchive {"no_skin", {{"readme.txt", "hello"}}}, BadArchive {"damaged", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BadSkinNames, NamesThatWouldLeadElsewhereAreSkippedWithAnErrorLine)
{
    SkinWorld w;
    w.countries({"Germany", "../x", "Collection"});
    w.serveSkin("Germany/Heavy/Tiger/Desert");
    // A backslash is an ordinary character in a Linux file name, so this makes one file inside the
    // Tiger's folder whose name would lead upwards where backslashes separate folders.
    writeBytes(w.skins("Germany/Heavy/Tiger/..\\evil.zip"), "x");
    w.serveSkin("Germany/Heavy/Tiger/Good");
    w.collection("Pack", {"Germany/Heavy/Tiger/Good", "a/../../x/y", "Germany/Heavy/Tiger/Desert"});
    w.manager->Open();
    EXPECT_EQ(w.view.countries, QStringList({"Germany", "Collection"}));
    w.chooseCountry("Germany");
    w.chooseType("Heavy");
    w.chooseTank("Tiger");
    EXPECT_EQ(w.view.skins, QStringList({"Desert", "Good"}));
    w.chooseCountry("Collection");
    // The middle entry of the list is dropped and the other two keep their order, so one bad line
    // does not cost the collection.
    EXPECT_EQ(w.view.entries, QStringList({"Germany/Heavy/Tiger/Good", "Germany/Heavy/Tiger/Desert"}));
    w.install();
    EXPECT_TRUE(QFileInfo::exists(w.gameFile("Good")));
    // Both skins of the Tiger become favourites, since a collection may hold several for one tank.
    EXPECT_EQ(w.favourites(), QStringList({"Germany/Heavy/Tiger/Good", "Germany/Heavy/Tiger/Desert"}));
    const QStringList errors = w.logLines().filter("ERROR: ");
    EXPECT_EQ(errors.size(), 4) << errors.join("\n").toStdString(); // country, skin, entry (read twice)
    EXPECT_FALSE(QFileInfo::exists(w.world.root() + "/x"));

    // The favourites share the rule: the name after the last "/" must be one safe part.
    writeBytes(w.data("Fav.skin"), "a/b/c/..\\..\\x\r\n");
    // Gives the restore something to copy: if it cut the bad favourite down to its last part, "x",
    // the skin would turn up in the game and fail the check.
    writeBytes(w.data("Skins/x.wotmod"), "x");
    library::RestoreFavouriteSkins(*w.context, false);
    EXPECT_FALSE(QFileInfo::exists(w.gameFile("x")));
}

TEST(ServerFaults, AServerWithoutMlsdListsTheSameTree)
{
    support::FtpServerOptions options;
    // Listings cannot come through MLSD here, yet types, tanks, skins and pictures must be the
    // same as with it.
    options.noMlsd = true;
    TigerWorld w(options);
    w.openTank(Tiger);
    EXPECT_EQ(w.view.skins, QStringList({"Desert", "Winter"}));
    EXPECT_EQ(w.view.author, "Author: Hans");
    EXPECT_EQ(readBytes(w.view.pictures[2]), jpeg(Qt::red));
}

TEST(ServerFaults, ADownloadCutShortInstallsNothingAndKeepsTheInstalledSkin)
{
    support::FtpServerOptions options;
    // Lies between the two skins served below. Desert's 10000 bytes pass whole, while Winter's
    // 200000 are cut; random data hardly shrinks in a zip, so the archives keep roughly these
    // sizes.
    options.cutAfter = 20000;
    TigerWorld w(options);
    w.serveSkin(Tiger + "/Desert", randomBytes(10000));
    w.serveSkin(Tiger + "/Winter", randomBytes(200000));
    w.openTank(Tiger);
    w.install(); // Desert, small enough
    ASSERT_TRUE(QFileInfo::exists(w.gameFile("Desert")));
    w.chooseSkin("Winter");
    w.install();
    EXPECT_TRUE(w.logLines().filter("ERROR: Skin Winter not installed: ").size() == 1)
        << w.logLines().join("\n").toStdString();
    EXPECT_TRUE(QFileInfo::exists(w.gameFile("Desert")));
    EXPECT_FALSE(QFileInfo::exists(w.gameFile("Winter")));
    // The part that did arrive is deleted, so a later install cannot take it for the complete
    // archive.
    EXPECT_FALSE(QFileInfo::exists(w.data("Skins/Winter.zip")));
    EXPECT_EQ(w.favourites(), QStringList({Tiger + "/Desert"}));
}

TEST(ServerFaults, AServerAllowingTwoConnectionsStillBrowsesAndInstalls)
{
    support::FtpServerOptions options;
    // The limit must not show: the description, both pictures, the install and a further choice
    // all work, and the log has no error line.
    options.maxConsPerIp = 2;
    TigerWorld w(options);
    w.openTank(Tiger);
    EXPECT_EQ(w.view.author, "Author: Hans");
    EXPECT_EQ(readBytes(w.view.pictures[1]), jpeg(Qt::yellow));
    EXPECT_EQ(readBytes(w.view.pictures[2]), jpeg(Qt::red));
    w.install();
    EXPECT_EQ(readBytes(w.gameFile("Desert")), "skin Desert");
    w.chooseSkin("Winter");
    EXPECT_EQ(w.view.author, "Author: NA");
    EXPECT_TRUE(w.logLines().filter("ERROR: ").isEmpty()) << w.logLines().join("\n").toStdString();
}

TEST(ServerFaults, AConnectionDroppedOnAPictureCostsThatPictureOnly)
{
    support::FtpServerOptions options;
    // The connection breaks when the second picture is asked for, after the description and the
    // first picture.
    options.dropOn = "Desert.zip-2.jpg";
    TigerWorld w(options);
    w.openTank(Tiger);
    EXPECT_EQ(w.view.author, "Author: Hans");
    EXPECT_EQ(readBytes(w.view.pictures[1]), jpeg(Qt::yellow));
    EXPECT_TRUE(w.view.pictures[2].isEmpty());
    // One lost picture gives one error line; the drop must not bring further errors with it.
    EXPECT_EQ(w.logLines().filter("ERROR: ").size(), 1) << w.logLines().join("\n").toStdString();
    EXPECT_FALSE(QFileInfo::exists(w.data("IMG/Desert.zip-2.jpg")));
    // Choosing and installing another skin shows that browsing and transfers work again after the
    // drop.
    w.chooseSkin("Winter");
    EXPECT_EQ(w.view.author, "Author: NA");
    w.install();
    EXPECT_EQ(readBytes(w.gameFile("Winter")), "skin Winter");
}

TEST(BrowseSkins, ALaterChoiceSupersedesWhatAnEarlierOneStillWaitsFor)
{
    support::FtpServerOptions options;
    // Keeps the answers to the first choice on their way when the second one is made.
    options.delayMs = 20;
    TigerWorld w(options);
    // Winter gets a picture in this test, because without one a late arrival could not show up in
    // the history.
    w.picture(Tiger + "/Winter", 1, jpeg(Qt::blue));
    w.serveSkin("Germany/Heavy/Maus/Grey");
    w.describe("Germany/Heavy/Maus/Grey", {"Otto"});
    w.manager->Open();
    w.chooseCountry("Germany");
    w.chooseType("Heavy");
    // Quick clicks: what the first choice asked is still on its way; none of it may show.
    w.manager->ChooseTank("Tiger");
    w.manager->ChooseTank("Maus");
    w.settle();
    // Looks at the lists shown so far and not just the last one, so a Tiger list that flashed up
    // and was replaced would be found.
    EXPECT_FALSE(w.view.skinLists.contains(QStringList({"Desert", "Winter"}))); // the Tiger's list never showed
    EXPECT_EQ(w.view.skins, QStringList({"Grey"}));
    EXPECT_EQ(w.view.author, "Author: Otto");
    EXPECT_EQ(w.manager->chosenSkinPath(), "Germany/Heavy/Maus/Grey");

    w.chooseTank("Tiger");
    // Opening the Tiger has already shown pictures. Cleared here, the history holds what the two
    // quick choices bring.
    w.view.pictureHistory.clear();
    w.manager->ChooseSkin("Winter");
    w.manager->ChooseSkin("Desert");
    w.settle();
    // Winter was chosen first and superseded by Desert, so its blue picture must not have been
    // shown even for a moment.
    EXPECT_EQ(w.view.pictureHistory.filter("Winter").size(), 0);
    EXPECT_EQ(w.view.author, "Author: Hans");
    EXPECT_EQ(readBytes(w.view.pictures[1]), jpeg(Qt::yellow));
    w.chooseSkin("Winter"); // the superseded fetch left nothing half done
    EXPECT_EQ(readBytes(w.view.pictures[1]), jpeg(Qt::blue));
}
