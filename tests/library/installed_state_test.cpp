#include "core/runtime_log.h"
#include "library/installed_state.h"
#include "support/test_world.h"
#include "support/text_file.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A library and a game folder side by side, with a file beside the game folder that hostile
// list lines aim at.
struct Folders
{
    QTemporaryDir dir;
    QString data = dir.path() + "/data/";
    QString game = dir.path() + "/game";
    QString outside = dir.path() + "/outside.txt";

    Folders()
    {
        QDir().mkpath(data + "INF_FILES");
        QDir().mkpath(data + "INF_ACTIVE");
        QDir().mkpath(game);
        writeBytes(outside, "keep me");
    }
    void list(const QString &n, const QStringList &lines) const
    {
        support::TextFile::write(data + "INF_FILES/" + n + ".inf", lines, support::TextEncoding::Ansi);
    }
    void gameFile(const QString &relative) const { writeBytes(game + "/" + relative, "x"); }
    QString marker(const QString &n) const { return data + "INF_ACTIVE/" + n + ".inf"; }
};

// Lines that would lead outside the game folder.
QStringList hostileLines(const Folders &f)
{
    return {"..\\outside.txt", "res_mods\\..\\..\\outside.txt", "C:\\outside.txt", "\\\\srv\\share\\outside.txt",
        f.outside, "/" + QFileInfo(f.outside).fileName()};
}

} // namespace

TEST(UninstallModFiles, DeletesListedGameFilesOnlyInsideTheGameFolder)
{
    Folders f;
    f.gameFile("res_mods/1.24.0.0/gui/a.xml");
    f.gameFile("res_mods/1.24.0.0/shared.py"); // on the MultiUse list, so not listed
    f.gameFile("mods/1.24.0.0/b.wotmod");
    f.list("7",
        QStringList({"RES_MODS\\1.24.0.0\\GUI\\A.xml", "mods/1.24.0.0/b.wotmod", "res_mods\\1.24.0.0", ""})
            + hostileLines(f));
    writeBytes(f.marker("7"), "x");

    library::UninstallModFiles(f.data, f.game, "7");
    EXPECT_FALSE(QFileInfo::exists(f.game + "/res_mods/1.24.0.0/gui/a.xml"));
    EXPECT_FALSE(QFileInfo::exists(f.game + "/mods/1.24.0.0/b.wotmod"));
    EXPECT_TRUE(QFileInfo::exists(f.game + "/res_mods/1.24.0.0/shared.py"));
    EXPECT_TRUE(QFileInfo(f.game + "/res_mods/1.24.0.0/gui").isDir());
    EXPECT_EQ(readBytes(f.outside), "keep me");
    EXPECT_FALSE(QFileInfo::exists(f.marker("7")));
    EXPECT_TRUE(QFileInfo::exists(f.data + "INF_FILES/7.inf"));

    // A mod without list only loses its marker; a name that is no number touches nothing.
    writeBytes(f.marker("8"), "x");
    library::UninstallModFiles(f.data, f.game, "8");
    EXPECT_FALSE(QFileInfo::exists(f.marker("8")));
    writeBytes(f.data + "INF_ACTIVE/x.inf", "x");
    library::UninstallModFiles(f.data, f.game, "../INF_ACTIVE/x");
    EXPECT_TRUE(QFileInfo::exists(f.data + "INF_ACTIVE/x.inf"));
}

// The game folder takes a mod's mods and res_mods trees only, and gives back nothing else.
TEST(InstallModFiles, CopiesOnlyTheGamesModFolders)
{
    Folders f;
    for (const QString relative :
        {"res_mods/1.24.0.0/a.xml", "Mods/1.24.0.0/b.wotmod", "BreConfig/c.xml", "WorldOfTanks.exe", "bin/x.dll"})
        writeBytes(f.data + "Files/7/" + relative, "mod's");
    f.gameFile("WorldOfTanks.exe");
    f.gameFile("bin/x.dll");
    std::atomic_bool admin {false};
    core::RuntimeLog log(admin);

    EXPECT_TRUE(library::InstallModFiles(log, f.data, f.game, "7"));
    EXPECT_EQ(readBytes(f.game + "/res_mods/1.24.0.0/a.xml"), "mod's");
    EXPECT_EQ(readBytes(f.game + "/Mods/1.24.0.0/b.wotmod"), "mod's");
    EXPECT_EQ(readBytes(f.game + "/WorldOfTanks.exe"), "x");
    EXPECT_EQ(readBytes(f.game + "/bin/x.dll"), "x");
    EXPECT_FALSE(QFileInfo::exists(f.game + "/BreConfig"));
    EXPECT_EQ(log.lines(),
        QStringList(
            {"ERROR: Mod 7: not copied into the game folder (only mods and res_mods are): bin, WorldOfTanks.exe"}));
    EXPECT_FALSE(library::InstallModFiles(log, f.data, f.game, "8")); // no library copy

    // A list naming the game's own files deletes none of them.
    f.list("7", {"res_mods\\1.24.0.0\\a.xml", "WorldOfTanks.exe", "bin\\x.dll", "mods"});
    library::UninstallModFiles(f.data, f.game, "7");
    EXPECT_FALSE(QFileInfo::exists(f.game + "/res_mods/1.24.0.0/a.xml"));
    EXPECT_EQ(readBytes(f.game + "/WorldOfTanks.exe"), "x");
    EXPECT_EQ(readBytes(f.game + "/bin/x.dll"), "x");
}

TEST(InstalledStateScan, MarksExactlyTheModsWhoseListedFilesAllExist)
{
    Folders f;
    f.gameFile("res_mods/1.24.0.0/a.xml");
    f.gameFile("res_mods/1.24.0.0/b.xml");
    f.gameFile("Mods/1.24.0.0/c.wotmod");

    struct Case
    {
        QString number;
        QStringList lines;
        bool markerBefore;
        bool markerAfter;
    };
    const QList<Case> cases = {
        {"1", {"res_mods\\1.24.0.0\\a.xml", "res_mods\\1.24.0.0\\b.xml"}, false, true},
        {"2", {"RES_MODS\\1.24.0.0\\A.XML", "mods/1.24.0.0/C.wotmod"}, false, true}, // letter case as on Windows
        {"3", {"res_mods\\1.24.0.0\\a.xml", "res_mods\\1.24.0.0\\gone.xml"}, true, false},
        {"4", {}, true, true}, // an empty list leaves the marker as it is
        {"5", {}, false, false},
        {"6", {"res_mods\\1.24.0.0"}, false, false}, // a folder is no installed file
        // Lines outside the mod folders were never copied: they do not count.
        {"7", {"res_mods\\1.24.0.0\\a.xml", "..\\outside.txt", "WorldOfTanks.exe", "gone.txt"}, true, true},
        {"8", {f.outside}, false, false},
    };
    for (const Case &c : cases) {
        f.list(c.number, c.lines);
        if (c.markerBefore)
            writeBytes(f.marker(c.number), "fakerestore\r\n");
    }
    f.list("x", {"res_mods\\1.24.0.0\\a.xml"}); // not a mod number: ignored

    library::InstalledStateScan(f.data, f.game);
    for (const Case &c : cases)
        EXPECT_EQ(QFileInfo::exists(f.marker(c.number)), c.markerAfter) << c.number.toStdString();
    EXPECT_EQ(readBytes(f.marker("2")), "RES_MODS\\1.24.0.0\\A.XML\r\nmods/1.24.0.0/C.wotmod\r\n");
    EXPECT_EQ(readBytes(f.marker("4")), "fakerestore\r\n");
    EXPECT_FALSE(QFileInfo::exists(f.marker("x")));
}
