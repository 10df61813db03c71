/*
 * Tests deletion confined to a root folder, and the two checks that decide which folders may be
 * used for it. The fixture sets a tree below the root beside an outside folder, and links from one
 * to the other show whether a deletion escapes. inspectConfined and removeConfined are given the
 * same paths, because they must agree: Present goes with true, Missing with false, and Refused
 * with a RefusedPath exception. The last two tests check isValidGameDir and isDirectChild against
 * tables of paths.
 */
#include "support/confined_removal.h"
#include "support/test_world.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using support::ConfinedPath;
using support::EntryState;

namespace {

// A root with a tree below it and, beside it, an outside folder that links point into.
class ConfinedRemovalTest : public ::testing::Test
{
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no test deletes anything
    // without a valid temporary folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        writeBytes(root + "/mods/1.24/a.wotmod", "a");
        writeBytes(root + "/mods/1.24/deep/b.xml", "b");
        writeBytes(outside + "/keep/c.txt", "c");
        writeBytes(outside + "/file.txt", "f");
    }

    // QFileInfo::exists follows links and is false for a dangling one; isSymLink adds that case,
    // so a link left behind is always seen.
    bool exists(const QString &path) const
    {
        const QFileInfo entry(path);
        return entry.exists() || entry.isSymLink();
    }

    // Must stay declared before root and outside, which are initialised from it in the order of
    // declaration.
    QTemporaryDir m_dir;
    const QString root = m_dir.path() + "/root";
    const QString outside = m_dir.path() + "/outside";
};

TEST_F(ConfinedRemovalTest, DeletesATreeAndRemovesLinksInItAsLinks)
{
    ASSERT_TRUE(QFile::link(outside + "/keep", root + "/mods/1.24/linked_folder"));
    ASSERT_TRUE(QFile::link(outside + "/file.txt", root + "/mods/linked_file"));
    // Nothing exists at the target of this link. A removal that looked through links would take it
    // for missing and could not empty the folder.
    ASSERT_TRUE(QFile::link(outside + "/gone", root + "/mods/dangling"));

    EXPECT_EQ(support::inspectConfined({root, "mods"}), EntryState::Present);
    EXPECT_TRUE(support::removeConfined({root, "mods"}));
    EXPECT_FALSE(exists(root + "/mods"));
    EXPECT_TRUE(QFileInfo::exists(root)); // never the root
    EXPECT_EQ(readBytes(outside + "/keep/c.txt"), "c");
    EXPECT_EQ(readBytes(outside + "/file.txt"), "f");
    EXPECT_FALSE(support::removeConfined({root, "mods"})); // nothing left to delete
}

TEST_F(ConfinedRemovalTest, ATargetThatIsALinkGoesAsTheLink)
{
    // Here the last part of the path is itself the link, to a folder and then to a file. That is
    // allowed, since only the link goes.
    ASSERT_TRUE(QFile::link(outside + "/keep", root + "/res_mods"));
    ASSERT_TRUE(QFile::link(outside + "/file.txt", root + "/screenshots"));
    for (const char *target : {"res_mods", "screenshots"}) {
        EXPECT_EQ(support::inspectConfined({root, target}), EntryState::Present);
        EXPECT_TRUE(support::removeConfined({root, target})) << target;
        EXPECT_FALSE(exists(root + "/" + target)) << target;
    }
    EXPECT_EQ(readBytes(outside + "/keep/c.txt"), "c");
    EXPECT_EQ(readBytes(outside + "/file.txt"), "f");
}

TEST_F(ConfinedRemovalTest, APathThroughALinkedFolderIsRefusedAndChangesNothing)
{
    ASSERT_TRUE(QFile::link(outside, root + "/Wargaming.net"));
    // The link is now in the middle of the path: following it would delete the outside keep
    // folder. Compare the test above, where nothing comes after the link.
    const ConfinedPath target {root, "Wargaming.net/keep"};
    EXPECT_EQ(support::inspectConfined(target), EntryState::Refused);
    EXPECT_THROW(support::removeConfined(target), support::RefusedPath);
    EXPECT_EQ(readBytes(outside + "/keep/c.txt"), "c");
    EXPECT_TRUE(exists(root + "/Wargaming.net"));
}

TEST_F(ConfinedRemovalTest, UnsafeNamesAndRootsAreRefused)
{
    // The empty name and "." stand for the root itself. "mods/../../outside" begins with a folder
    // that exists and only then climbs out, and the last four are absolute or drive names in Unix
    // or Windows spelling.
    for (const QString &relative : {"", ".", "..", "../outside", "mods/../../outside", "/etc", "\\x", "C:\\x", "C:x"}) {
        EXPECT_EQ(support::inspectConfined({root, relative}), EntryState::Refused) << relative.toStdString();
        EXPECT_THROW(support::removeConfined({root, relative}), support::RefusedPath) << relative.toStdString();
    }
    // A relative or empty root is refused outright, whereas an absolute root that does not exist
    // only counts as missing, as a later test shows.
    EXPECT_THROW(support::removeConfined({"relative/root", "mods"}), support::RefusedPath);
    EXPECT_THROW(support::removeConfined({"", "mods"}), support::RefusedPath);
    EXPECT_EQ(readBytes(outside + "/keep/c.txt"), "c");
    EXPECT_EQ(readBytes(root + "/mods/1.24/a.wotmod"), "a");
}

TEST_F(ConfinedRemovalTest, NamesAreMatchedAsOnWindows)
{
    writeBytes(root + "/Python.log", "log");
    // Needs a case-sensitive file system; elsewhere this would write into the existing mods
    // folder.
    writeBytes(root + "/MODS/other.txt", "other"); // a case variant beside the exact spelling
    // No entry has exactly this spelling, so the variant Python.log is taken.
    EXPECT_TRUE(support::removeConfined({root, "python.LOG"}));
    EXPECT_FALSE(exists(root + "/Python.log"));
    // The exact spelling wins, then the first variant in code-unit order.
    EXPECT_TRUE(support::removeConfined({root, "mods"}));
    EXPECT_FALSE(exists(root + "/mods"));
    EXPECT_TRUE(exists(root + "/MODS/other.txt"));
    // mods is gone by now and no entry is spelled Mods, so the name resolves to MODS. The
    // backslash separates folders as on Windows.
    EXPECT_TRUE(support::removeConfined({root, "Mods\\other.txt"}));
    EXPECT_FALSE(exists(root + "/MODS/other.txt"));
}

TEST_F(ConfinedRemovalTest, AMissingTargetOrRootIsNothingToDelete)
{
    writeBytes(root + "/afile", "x");
    // In afile/below a plain file stands where a folder is needed. That counts as missing, not as
    // refused and not as an error.
    for (const ConfinedPath &target : {ConfinedPath {root, "missing"}, ConfinedPath {root, "missing/deeper"},
             ConfinedPath {root, "afile/below"}, ConfinedPath {root + "/nowhere", "mods"}}) {
        EXPECT_EQ(support::inspectConfined(target), EntryState::Missing) << target.path().toStdString();
        EXPECT_FALSE(support::removeConfined(target)) << target.path().toStdString();
    }
}

// The user's own choice of root may be a link, so the root is resolved first; the ban on links
// starts with the parts below it.
TEST_F(ConfinedRemovalTest, ALinkedRootIsFollowedButNothingBelowIt)
{
    ASSERT_TRUE(QFile::link(root, m_dir.path() + "/game-link"));
    EXPECT_TRUE(support::removeConfined({m_dir.path() + "/game-link", "mods/1.24/a.wotmod"}));
    EXPECT_FALSE(exists(root + "/mods/1.24/a.wotmod"));
    EXPECT_TRUE(exists(m_dir.path() + "/game-link"));
}

TEST(GameFolderCheck, OnlyAGameFolderBelowHomeAndDataMayHoldDeletions)
{
    TestWorld world;
    const QString game = world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    // The spelling differs from the WorldOfTanks.exe written below, so the executable has to be
    // found whatever its case.
    writeBytes(game + "/worldoftanks.EXE", "MZ");
    const QString noExe = world.makeWindowsFolder("C:\\Games\\Empty");
    const QString data = world.dataHome() + "/Varnok/";
    // Gets no executable, so the case for data itself is refused for that reason as well as for
    // being protected.
    QDir().mkpath(data);
    // Folders that would hold a game executable but contain the home or the data folder.
    for (const QString &above : {world.home(), world.root(), world.dataHome()})
        writeBytes(above + "/WorldOfTanks.exe", "MZ");
    QFile::link(game, world.root() + "/game-link");
    // One entry has no closing slash and the other has one, so the check must cope with both
    // forms.
    const QStringList protectedFolders = {world.home(), data};

    // The folders above home and data hold an executable, so only the protection can refuse them.
    // The relative path and the error text are refused because a game folder must be absolute.
    const struct
    {
        QString gameDir;
        bool valid;
    } cases[] = {
        {game, true},
        {game + "/", true},
        {world.root() + "/game-link", true},
        {"", false},
        {"/", false},
        {"ERROR! Path Not found", false},
        {"prefix/drive_c/Games/World_of_Tanks", false},
        {noExe, false},
        {world.home(), false},
        {world.root(), false}, // above home and data
        {world.dataHome(), false}, // above data
        {data, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(support::isValidGameDir(c.gameDir, protectedFolders), c.valid) << c.gameDir.toStdString();
}

// Only an entry directly below the data home passes, with or without a closing slash. The data
// home itself, anything deeper and a path that climbs out by ".." are refused, so a deletion can
// never take more than one application's folder.
TEST(DataFolderCheck, TheDataFolderIsAnEntryOfTheDataHome)
{
    TestWorld world;
    const QString home = world.dataHome();
    QFile::link(world.root() + "/elsewhere", home + "/Linked");
    const struct
    {
        QString folder;
        bool valid;
    } cases[] = {
        {home + "/Varnok/", true},
        {home + "/Varnok", true},
        {home + "/Linked/", true}, // a link there is removed as the link
        {home + "/", false},
        {home, false},
        {home + "/Varnok/IMG/", false},
        {home + "/..", false},
        {"Varnok/", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(support::isDirectChild(c.folder, home), c.valid) << c.folder.toStdString();
}

} // namespace
