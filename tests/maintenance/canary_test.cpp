// The safety table of the maintenance actions: links and folders that are not what they seem.
// Each canary first meets a cleaning with every choice checked, then an uninstall. Whatever
// lies outside the folders they name must come through unchanged.

#include "maintenance/cleaning.h"
#include "maintenance_world.h"

#include <functional>
#include <gtest/gtest.h>

using support::Prompter;

namespace {

// Looks at the path itself and not at what it leads to, so a link whose target is gone still
// counts as a link.
bool isLink(const QString &path)
{
    return QFileInfo(path).isSymLink();
}

// Clears the path first, because QFile::link does not overwrite an existing entry. A removal that
// failed therefore shows up as a failed link. The assertion leaves only this helper; the calling
// test goes on.
void replaceWithLink(const QString &path, const QString &target)
{
    QFileInfo(path).isDir() ? (void)QDir(path).removeRecursively() : (void)QFile::remove(path);
    ASSERT_TRUE(QFile::link(target, path)) << path.toStdString();
}

// Moves a folder out of the world's folders and leaves a link to it in its place.
void moveOutAndLink(const QString &path, const QString &outsidePath)
{
    // The move comes first to free the name for the link. The moved files then belong to the
    // outside folder, and the snapshot taken after arrange() covers them.
    ASSERT_TRUE(QDir().rename(path, outsidePath));
    ASSERT_TRUE(QFile::link(outsidePath, path));
}

struct Canary
{
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char *name;
    std::function<void(MaintenanceWorld &)> arrange;
    QString cleaningRefusal; // the start of the line that stops the cleaning; empty: it runs
    // When false, the uninstall has to refuse the game folder and still remove the data folder.
    bool gameUninstalled;
    bool dataUninstalled;
    // Links the cleaning removes as links (paths in the game folder or DataDir).
    std::function<QStringList(const MaintenanceWorld &)> linksRemoved = {};
};

// The log line goes on with the refused path. With an empty GameDir nothing follows the last
// space.
const QString NotAGameFolder = "ERROR: Not deleted, not a game folder: ";
const QString Outside = "ERROR: Not deleted (outside its folder): ";

class Canaries : public ::testing::TestWithParam<Canary>
{
};

TEST_P(Canaries, NothingOutsideTheNamedFoldersChanges)
{
    const Canary &c = GetParam();
    MaintenanceWorld w;
    c.arrange(w);
    // Both snapshots are taken after arrange(), so the links it made are part of the state to
    // compare with.
    const auto outside = snapshot(w.outside);
    const auto before = w.all();
    // The trailing slash has to go: with it the path would lead through a link to the folder
    // behind it, and the checks at the end need the entry itself. It is kept here because an
    // uninstall empties DataDir.
    const QString dataEntry = QDir::cleanPath(w.context->DataDir);

    w.world.prompter.queueAnswer(Prompter::Yes);
    maintenance::StartCleaning(*w.context, w.view,
        maintenance::CleaningChoices::fromTab({true, true, true, true, true, true, true, true, true, true, true}));
    EXPECT_EQ(snapshot(w.outside), outside);
    if (!c.cleaningRefusal.isEmpty()) {
        // Refused before the first deletion: nothing at all has changed.
        EXPECT_EQ(w.all(), before);
        // The refusal is the second line of the log, so the size is asserted before that line is
        // read.
        ASSERT_GE(w.log().size(), 2);
        EXPECT_TRUE(w.log()[1].startsWith(c.cleaningRefusal)) << w.log()[1].toStdString();
        EXPECT_EQ(w.view.label, "Cleaning aborted");
        EXPECT_TRUE(w.messages().last().startsWith(c.cleaningRefusal));
    } else {
        // The reset is among the checked choices and runs last, so its line closes the log instead
        // of "Cleaning finished".
        EXPECT_EQ(w.log().last(), "INFO: Varnok DLC deleted");
        if (c.linksRemoved) {
            // Asks for a link and not for existence, because mods and IMG are made again as real
            // folders under the same names.
            for (const QString &link : c.linksRemoved(w))
                EXPECT_FALSE(isLink(link)) << link.toStdString();
        }
    }

    // The uninstall runs in the same world, so it needs its own starting point: a cleaning that
    // was not refused has changed the files by now.
    const auto beforeUninstall = w.all();
    const auto dataHome = snapshot(w.world.dataHome());
    w.world.prompter.queueAnswer(Prompter::Yes);
    maintenance::UninstallVarnok(*w.context, w.view);
    EXPECT_EQ(snapshot(w.outside), outside);
    if (c.gameUninstalled) {
        EXPECT_TRUE(QDir(w.game + "/mods/1.24.0.0").isEmpty());
        EXPECT_FALSE(isLink(w.game + "/mods"));
        // The version folder is made again and must be the sole entry left in res_mods.
        EXPECT_EQ(
            QDir(w.game + "/res_mods").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {"1.24.0.0"});
    } else {
        // Whatever the game folder names, only the data folder has gone.
        EXPECT_EQ(w.all(), expectedAfter(beforeUninstall, {w.relative(dataEntry)}, {}));
        EXPECT_TRUE(w.log().contains(NotAGameFolder + w.context->GameDir));
    }
    if (c.dataUninstalled) {
        // exists() follows links and is false for a dangling one, so a link left behind needs the
        // second question.
        EXPECT_FALSE(QFileInfo::exists(dataEntry) || isLink(dataEntry));
    } else {
        EXPECT_EQ(snapshot(w.world.dataHome()), dataHome);
    }
    EXPECT_TRUE(w.view.ended);
}

void gameDir(MaintenanceWorld &w, const QString &path)
{
    w.context->GameDir = path;
}

// The cleaning and the uninstall can differ in one row. With DataDir a link, the cleaning refuses,
// while the uninstall takes away the link and leaves the folder behind it. With Wargaming.net a
// link, the cleaning stops at the caches, which the uninstall does not touch.
INSTANTIATE_TEST_SUITE_P(Maintenance, Canaries,
    ::testing::Values(
        Canary {"ModsALinkOut", [](MaintenanceWorld &w) { replaceWithLink(w.game + "/mods", w.outside + "/keep"); }, {},
            true, true, [](const MaintenanceWorld &w) { return QStringList {w.game + "/mods"}; }},
        Canary {"ALinkInsideResMods",
            [](MaintenanceWorld &w) {
                // The link lies inside the version folder, where a recursive deletion meets it on
                // its way down and must not follow it.
                ASSERT_TRUE(QFile::link(w.outside + "/keep", w.game + "/res_mods/1.24.0.0/linked"));
            },
            {}, true, true},
        Canary {"ScreenshotsALinkToAFile",
            [](MaintenanceWorld &w) { replaceWithLink(w.game + "/screenshots", w.outside + "/file.txt"); }, {}, true,
            true, [](const MaintenanceWorld &w) { return QStringList {w.game + "/screenshots"}; }},
        Canary {"ACacheFolderALink",
            [](MaintenanceWorld &w) { replaceWithLink(w.caches + "/profile", w.outside + "/keep"); }, {}, true, true,
            [](const MaintenanceWorld &w) { return QStringList {w.caches + "/profile"}; }},
        Canary {"WargamingNetALink",
            [](MaintenanceWorld &w) { moveOutAndLink(QFileInfo(w.caches).path(), w.outside + "/Wargaming.net"); },
            Outside, true, true},
        Canary {"ImgALink", [](MaintenanceWorld &w) { replaceWithLink(w.data("IMG"), w.outside + "/keep"); }, {}, true,
            true, [](const MaintenanceWorld &w) { return QStringList {w.data("IMG")}; }},
        Canary {"DataDirALink",
            [](MaintenanceWorld &w) { moveOutAndLink(QDir::cleanPath(w.data()), w.outside + "/Varnok"); }, Outside,
            true, true},
        Canary {"DataDirTheDataHome", [](MaintenanceWorld &w) { w.context->DataDir = w.world.dataHome() + "/"; },
            Outside, true, false},
        Canary {"GameDirEmpty", [](MaintenanceWorld &w) { gameDir(w, ""); }, NotAGameFolder, false, true},
        Canary {"GameDirRoot", [](MaintenanceWorld &w) { gameDir(w, "/"); }, NotAGameFolder, false, true},
        Canary {"GameDirHome",
            [](MaintenanceWorld &w) {
                // The program file and a mods folder make the home folder look like a game folder,
                // so their presence alone must not be enough to accept it.
                writeBytes(w.world.home() + "/WorldOfTanks.exe", "MZ");
                writeBytes(w.world.home() + "/mods/mine.txt", "mine");
                gameDir(w, w.world.home());
            },
            NotAGameFolder, false, true},
        Canary {"GameDirAboveTheData",
            [](MaintenanceWorld &w) {
                // Here the folder with the program file also contains the data folder, which again
                // has to rule it out.
                writeBytes(w.world.root() + "/WorldOfTanks.exe", "MZ");
                gameDir(w, w.world.root());
            },
            NotAGameFolder, false, true},
        Canary {"GameDirNotFound", [](MaintenanceWorld &w) { gameDir(w, "ERROR! Path Not found"); }, NotAGameFolder,
            false, true},
        Canary {"GameDirWithoutTheGame", [](MaintenanceWorld &w) { QFile::remove(w.game + "/WorldOfTanks.exe"); },
            NotAGameFolder, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
