/*
 * Checks how Windows paths are turned into local paths of a Wine prefix and back, and where the
 * application data folders are found. The fixture tests build a small prefix on disk, change its
 * links, registry file or profile folders as needed, and then question one LinuxKnownFolders
 * object about it. The registry is handed to that object, so a user.reg written by a test reaches
 * the folder lookup through it. The last two tests need no real prefix and steer the answers with
 * environment variables alone.
 */
#include "platform/linux_known_folders.h"
#include "platform/wine_prefix.h"
#include "platform/wine_registry.h"

#include "platform_fixture.h"

#include <QTemporaryDir>

using platform::LinuxKnownFolders;
using platform::WineRegistry;
using namespace platform_test;

namespace {

// Backslashes are doubled because the registry format escapes them; the raw string passes them on
// untouched. The user is spelled "Player" here but the fixture makes "player", so a path taken
// from this text only matches the disk when case is ignored.
const char *ShellFoldersReg = R"(WINE REGISTRY Version 2
[Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1700000000
"AppData"="C:\\users\\Player\\AppData\\Roaming"
"Personal"="C:\\users\\Player\\Documents"
)";

// A prefix as winecfg leaves it: drive_c, dosdevices links for c: and d:, and a Z: drive.
class KnownFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        makeDir(m_prefix + "/drive_c/Games/World_of_Tanks");
        makeDir(m_prefix + "/drive_c/users/player/AppData/Roaming");
        makeDir(m_prefix + "/dosdevices");
        // A relative link target is resolved from the folder that holds the link, so this reaches
        // drive_c next to dosdevices.
        makeLink("../drive_c", m_prefix + "/dosdevices/c:");
        makeDir(m_root + "/otherdisk/Data");
        // D: leads outside the prefix, so only code that follows the link can find files on it.
        makeLink(m_root + "/otherdisk", m_prefix + "/dosdevices/d:");
    }

    // Members are built in this order, and each one below uses one above it: the root needs the
    // existing temporary folder, the prefix needs the root, and the folders object takes the
    // registry. Reordering them would read members before they are constructed.
    QTemporaryDir m_temp;
    // Canonical, so results that went through the drive links compare equal.
    const QString m_root = QFileInfo(m_temp.path()).canonicalFilePath();
    const QString m_prefix = m_root + "/prefix";
    WineRegistry m_registry {m_prefix};
    LinuxKnownFolders m_folders {m_prefix, m_registry};
};

TEST_F(KnownFoldersTest, MapsWindowsPathsIntoThePrefix)
{
    // Parts that exist take their spelling from the disk, while missing parts keep the one given:
    // "d:\DATA\x.txt" becomes Data/x.txt. Going up stops at the root of the drive, so
    // "C:\..\..\etc" ends in drive_c/etc. A colon inside a name gives an empty result.
    const QString game = m_prefix + "/drive_c/Games/World_of_Tanks";
    const struct
    {
        QString windows;
        QString local;
    } cases[] = {
        {"C:\\Games\\World_of_Tanks", game},
        {"c:\\games\\world_of_tanks", game},
        {"C:/Games/World_of_Tanks/", game},
        {"C:\\Games\\.\\Mods\\..\\\\World_of_Tanks", game},
        {"C:\\..\\..\\etc", m_prefix + "/drive_c/etc"},
        {"C:", m_prefix + "/drive_c"},
        {"C:\\", m_prefix + "/drive_c"},
        {"C:\\Games\\New Folder", m_prefix + "/drive_c/Games/New Folder"},
        {"d:\\DATA\\x.txt", m_root + "/otherdisk/Data/x.txt"},
        {"C:\\Games\\a:b", ""},
        // Already local, or nothing a drive could map.
        {"/home/player/Games", "/home/player/Games"},
        {"Games\\World_of_Tanks", "Games\\World_of_Tanks"},
        {"\\\\server\\share\\x", "\\\\server\\share\\x"},
        {"C:relative", "C:relative"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(m_folders.localPath(c.windows), c.local) << c.windows.toStdString();
}

TEST_F(KnownFoldersTest, LocalPathsAsTheGameSeesThem)
{
    makeDir(m_root + "/home/player/.local/share/Varnok/IMG");
    const QString replay = m_root + "/home/player/.local/share/Varnok/IMG/User.wotreplay";
    // Z: links to "/", so the leading slash turns into the backslash after the colon: /tmp/x would
    // be Z:\tmp\x.
    const QString z = "Z:" + QString(m_root + "/home/player/.local/share/Varnok/IMG/User.wotreplay").replace('/', '\\');
    const struct
    {
        QString local;
        QString windows;
        bool withZ;
    } cases[] = {
        {m_prefix + "/drive_c/Games/World_of_Tanks/WorldOfTanks.exe", "C:\\Games\\World_of_Tanks\\WorldOfTanks.exe",
            true},
        {m_prefix + "/drive_c", "C:\\", true},
        // The closest drive wins: D: reaches the other disk more closely than Z:.
        {m_root + "/otherdisk/Data/x.txt", "D:\\Data\\x.txt", true},
        {replay, z, true},
        {replay, "", false}, // no drive reaches it
        {"C:\\already\\windows", "C:\\already\\windows", true},
        {m_root + "/missing-folder/x", "", false},
    };
    for (const auto &c : cases) {
        // The rows share one prefix, and QFile::link does not replace an existing name, so the
        // link is removed first and made again only where the row wants it. As the same object
        // answers with and without Z:, it must not keep the drives it saw earlier.
        QFile::remove(m_prefix + "/dosdevices/z:");
        if (c.withZ)
            makeLink("/", m_prefix + "/dosdevices/z:");
        EXPECT_EQ(m_folders.windowsPath(c.local), c.windows) << c.local.toStdString();
    }
}

TEST_F(KnownFoldersTest, DriveCWithoutDosdevicesLinkIsDriveC)
{
    ASSERT_TRUE(QFile::remove(m_prefix + "/dosdevices/c:"));
    // The lower-case "games" still finds Games, so the fallback to drive_c matches names like a
    // linked drive does.
    EXPECT_EQ(m_folders.localPath("C:\\games"), m_prefix + "/drive_c/Games");
}

TEST_F(KnownFoldersTest, GameAppDataComesFromTheRegistry)
{
    writeFile(m_prefix + "/user.reg", ShellFoldersReg);
    // A USER that differs from the registry's profile shows that the registry decides: guessing
    // from USER would not lead to "player".
    const ScopedEnv user("USER", QString("someoneelse"));
    EXPECT_EQ(m_folders.gameAppData(), m_prefix + "/drive_c/users/player/AppData/Roaming");
}

// The profile named by USER wins if its folder exists. Otherwise an existing steamuser is taken,
// also when USER is unset. With neither, the path is still built from USER, as for "alice", whose
// folder is never made.
TEST_F(KnownFoldersTest, GameAppDataWithoutRegistryIsTheProfileFolder)
{
    const QString users = m_prefix + "/drive_c/users/";
    const struct
    {
        QStringList profiles; // besides "player"
        std::optional<QString> user;
        QString expected;
    } cases[] = {
        {{}, "player", users + "player/AppData/Roaming"},
        {{"steamuser"}, "player", users + "player/AppData/Roaming"},
        {{"steamuser"}, "alice", users + "steamuser/AppData/Roaming"},
        {{"steamuser"}, std::nullopt, users + "steamuser/AppData/Roaming"},
        {{}, "alice", users + "alice/AppData/Roaming"},
    };
    for (const auto &c : cases) {
        // A steamuser folder made for one row would change the answer of the next, so it is
        // cleared each time. The "player" folder from SetUp stays.
        QDir(users + "steamuser").removeRecursively();
        for (const QString &profile : c.profiles)
            makeDir(users + profile);
        const ScopedEnv user("USER", c.user);
        EXPECT_EQ(m_folders.gameAppData(), c.expected) << c.user.value_or("(unset)").toStdString();
    }
}

TEST(KnownFolders, AppDataIsTheXdgDataHome)
{
    const WineRegistry registry("/nonexistent");
    const LinuxKnownFolders folders("/nonexistent", registry);
    {
        const ScopedEnv xdg("XDG_DATA_HOME", QString("/tmp/varnok-data-home"));
        EXPECT_EQ(folders.appData(), "/tmp/varnok-data-home");
    }
    const ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(folders.appData(), QDir::homePath() + "/.local/share");
}

TEST(KnownFolders, WinePrefixIsWineprefixElseDotWine)
{
    {
        // The trailing slash is dropped, so paths joined to the prefix get no double slash.
        const ScopedEnv prefix("WINEPREFIX", QString("/games/prefix/"));
        EXPECT_EQ(platform::winePrefix(), "/games/prefix");
    }
    const ScopedEnv prefix("WINEPREFIX", std::nullopt);
    EXPECT_EQ(platform::winePrefix(), QDir::homePath() + "/.wine");
}

} // namespace
