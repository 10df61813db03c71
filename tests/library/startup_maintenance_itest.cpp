#include "core/data_store.h"
#include "library/library_state.h"
#include "library/startup_maintenance.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A server folder with the maintenance lists, a game folder and a data folder.
struct MaintenanceWorld
{
    support::FtpTestServer server;
    TestWorld world;
    QString game = world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    QString serverFolder = server.root() + "/Brelan4/Varnok";
    std::unique_ptr<core::AppContext> context;
    library::LibraryState state;

    explicit MaintenanceWorld(support::FtpServerOptions options = {})
        : server(options)
    {
        QDir().mkpath(serverFolder);
        core::BuiltinSettings builtin = builtinFor(server);
        builtin.backupDnsHost = "127.0.0.2";
        builtin.backupHost = "127.0.0.2";
        context = world.makeContext(builtin);
        world.useLibrary(*context);
        context->GameDir = game;
    }

    void serve(const QString &name, const QByteArray &content) const { writeBytes(serverFolder + "/" + name, content); }
    QString data(const QString &relative) const { return context->DataDir + relative; }
    bool gameHas(const QString &relative) const { return QFileInfo::exists(game + "/" + relative); }
    bool logged(const QString &line) const { return context->log.lines().contains(line); }
    void run() { library::StartupMaintenance(*context, state); }
};

TEST(StartupMaintenance, DeletesListedFilesAndVersionFoldersInsideTheGameFolderOnly)
{
    MaintenanceWorld w;
    w.context->flags.AdminMode = true;
    const QString outside = w.world.root() + "/outside.txt";
    writeBytes(outside, "keep");
    for (const char *file :
        {"res_mods/1.23.0.0/gui/old.xml", "mods/Stray.WOTMOD", "python.log", "keep.txt", "mods/1.22.0.0/a.wotmod",
            "res_mods/1.22.0.0/b/c.xml", "mods/1.24.0.0/current.wotmod", "res_mods/1.24.0.0/x.xml"})
        writeBytes(w.game + "/" + file, "x");
    // Windows spellings; a missing file; lines that would leave the game folder.
    w.serve("DeleteList.txt",
        "RES_MODS\\1.23.0.0\\gui\\old.xml\r\nmods\\stray.wotmod\r\npython.log\r\nmods\\gone.txt\r\n"
        "..\\..\\..\\..\\outside.txt\r\n"
            + outside.toUtf8() + "\r\nC:\\keep.txt\r\n\r\n");
    // "1.22.0.0" goes, the separators, ".." and "." are refused, a missing version is skipped.
    w.serve("versiondelete.txt", "1.22.0.0\r\n..\r\n.\r\n1.24.0.0\\..\r\nmods/1.24.0.0\r\n0.9.0\r\n");

    w.run();
    EXPECT_FALSE(w.gameHas("res_mods/1.23.0.0/gui/old.xml"));
    EXPECT_FALSE(w.gameHas("mods/Stray.WOTMOD"));
    EXPECT_FALSE(w.gameHas("python.log"));
    EXPECT_TRUE(w.gameHas("keep.txt"));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_FALSE(w.gameHas("mods/1.22.0.0"));
    EXPECT_FALSE(w.gameHas("res_mods/1.22.0.0"));
    EXPECT_TRUE(w.gameHas("mods/1.24.0.0/current.wotmod"));
    EXPECT_TRUE(w.gameHas("res_mods/1.24.0.0/x.xml"));
    EXPECT_TRUE(w.gameHas("res_mods/1.23.0.0/gui"));
    for (const char *line : {"ADMIN INFO: Delete Files on Startup OK",
             "ADMIN INFO: Delete Version Folder on Startup OK", "ADMIN INFO:  CUS-1 OK", "ADMIN INFO:  CUS-4 OK"})
        EXPECT_TRUE(w.logged(line)) << line;
    EXPECT_TRUE(QFileInfo::exists(w.data("DeleteList.txt")));
}

TEST(StartupMaintenance, MissingListsAreSwitchedOffAndLoggedOnlyForAdministrators)
{
    for (bool admin : {false, true}) {
        MaintenanceWorld w;
        w.context->flags.AdminMode = admin;
        writeBytes(w.game + "/mods/1.22.0.0/a.wotmod", "x");
        w.serve("versiondelete.txt", ""); // empty counts as absent
        w.run();
        EXPECT_TRUE(w.gameHas("mods/1.22.0.0/a.wotmod"));
        EXPECT_EQ(w.logged("ADMIN INFO: Delete Files on Startup DISABLED"), admin);
        EXPECT_EQ(w.logged("ADMIN INFO: Delete Version on Startup DISABLED"), admin);
        EXPECT_FALSE(w.logged("INFO: Mod Config update start"));
        EXPECT_FALSE(QFileInfo::exists(w.data("ConfigUpdateOld.txt")));
    }
}

TEST(StartupMaintenance, ANewConfigUpdateLineResetsThatKeysChoicesExactlyOnce)
{
    MaintenanceWorld w;
    const auto choices = [&](const QString &key) {
        writeBytes(w.data("MyConfig/" + key + ".opt3"), "chosen");
        writeBytes(w.data("NewXVMconfig/" + key + ".gxc"), "chosen");
    };
    const auto kept = [&](const QString &key) {
        return QFileInfo::exists(w.data("MyConfig/" + key + ".opt3"))
            && QFileInfo::exists(w.data("NewXVMconfig/" + key + ".gxc"));
    };
    for (const char *key : {"517", "518", "XXX", "Default"})
        choices(key);

    // The first start with only the publisher's first line resets nothing.
    w.serve("ConfigUpdateNew.txt", "XXX,Blank\r\n");
    w.run();
    EXPECT_EQ(support::TextFile::read(w.data("ConfigUpdateOld.txt")).lines, QStringList({"XXX,Blank"}));
    for (const char *key : {"517", "518", "Default"})
        EXPECT_TRUE(kept(key)) << key;
    EXPECT_TRUE(w.logged("INFO: Mod Config update start"));
    EXPECT_TRUE(w.logged("INFO: Mod Config update end"));

    // Two new lines: a mod number and an XVM configuration; a key with a path is refused.
    w.serve("ConfigUpdateNew.txt",
        "XXX,Blank\r\n517,3-4-202418:02:11\r\nDefault,3-4-202418:05:00\r\n..\\MyConfig\\518,1\r\n");
    w.run();
    EXPECT_FALSE(QFileInfo::exists(w.data("MyConfig/517.opt3")));
    EXPECT_FALSE(QFileInfo::exists(w.data("NewXVMconfig/Default.gxc")));
    EXPECT_TRUE(kept("518"));

    // Seen lines reset nothing at the next start.
    choices("517");
    choices("Default");
    w.run();
    EXPECT_TRUE(kept("517"));
    EXPECT_TRUE(kept("Default"));

    // A new stamp for the same mod resets it again, once.
    w.serve("ConfigUpdateNew.txt", "XXX,Blank\r\n517,3-4-202418:02:11\r\n517,9-5-202410:00:00\r\n");
    w.run();
    EXPECT_FALSE(QFileInfo::exists(w.data("MyConfig/517.opt3")));
    choices("517");
    w.run();
    EXPECT_TRUE(kept("517"));
}

// A list the server cuts short in the middle of a line, calling it complete, is not taken: the
// cut line would reset that mod's choices now, and its whole line once more at the next start.
TEST(StartupMaintenance, AConfigUpdateListCutShortResetsNothing)
{
    const QByteArray first = "XXX,Blank\r\n";
    const QByteArray list = first + "517,3-4-202418:02:11\r\n";
    support::FtpServerOptions options;
    options.shortFiles.insert("ConfigUpdateNew.txt", first.size() + 6);
    MaintenanceWorld w(options);
    writeBytes(w.data("MyConfig/517.opt3"), "chosen");
    w.serve("ConfigUpdateNew.txt", first); // shorter than the cut: arrives whole
    w.run();
    ASSERT_EQ(support::TextFile::read(w.data("ConfigUpdateOld.txt")).lines, QStringList({"XXX,Blank"}));

    w.serve("ConfigUpdateNew.txt", list);
    w.run();
    EXPECT_TRUE(QFileInfo::exists(w.data("MyConfig/517.opt3")));
    EXPECT_EQ(support::TextFile::read(w.data("ConfigUpdateOld.txt")).lines, QStringList({"XXX,Blank"}));
    EXPECT_EQ(readBytes(w.data("ConfigUpdateNew.txt")), first);
    const QString error
        = QString("ERROR: ConfigUpdateNew.txt: received %1 of %2 bytes").arg(first.size() + 6).arg(list.size());
    EXPECT_TRUE(w.logged(error)) << w.context->log.lines().join('\n').toStdString();
}

TEST(StartupMaintenance, ConfigUpdateLogsEachResetForAdministrators)
{
    MaintenanceWorld w;
    w.context->flags.AdminMode = true;
    int shown = 0;
    QObject::connect(&w.context->log, &core::RuntimeLog::showRequested, [&] { ++shown; });
    w.serve("ConfigUpdateNew.txt", "XXX,Blank\r\n");
    w.run();
    EXPECT_TRUE(w.logged("ADMIN INFO: tried now to delete config XXX"));
    for (const char *line : {"ADMIN INFO:  CUS-2 OK", "ADMIN INFO:  CUS-3 OK"})
        EXPECT_TRUE(w.logged(line)) << line;
    EXPECT_EQ(shown, 1);
    // The first old list is made with its seed line before the new list's lines are added.
    EXPECT_EQ(support::TextFile::read(w.data("ConfigUpdateOld.txt")).lines, QStringList({"XXX,Blank"}));
}

TEST(StartupMaintenance, FolderSizesCountFilesBelowEachFolderButNotDotFolders)
{
    MaintenanceWorld w;
    writeBytes(w.game + "/mods/a.bin", QByteArray(1500000, 'a'));
    writeBytes(w.game + "/mods/1.24.0.0/b.bin", QByteArray(700000, 'b'));
    writeBytes(w.game + "/mods/.git/big.bin", QByteArray(5000000, 'g'));
    writeBytes(w.game + "/Replays/r.wotreplay", QByteArray(2000001, 'r')); // found in any letter case
    const QList<library::CleaningFolderSize> sizes = library::CleaningFolderSizes(*w.context);
    ASSERT_EQ(sizes.size(), 5);
    EXPECT_EQ(sizes[0].caption, "Game mods Folder");
    EXPECT_EQ(sizes[0].bytes, 2200000);
    EXPECT_EQ(sizes[1].bytes, 0); // res_mods is missing
    EXPECT_EQ(sizes[2].caption, "Game Caches");
    EXPECT_EQ(sizes[4].caption, "Game Replays");
    EXPECT_EQ(sizes[4].bytes, 2000001);
    EXPECT_EQ(library::folderSizeSuffix(2200000), " (2 MB)");
    EXPECT_EQ(library::folderSizeSuffix(999999), " (0 MB)");
}

TEST(StartupMaintenance, AFailingListEndsTheListsWithAnErrorLine)
{
    MaintenanceWorld w;
    w.serve("DeleteList.txt", "a.txt\r\n");
    w.serve("versiondelete.txt", "1.22.0.0\r\n");
    writeBytes(w.game + "/mods/1.22.0.0/a.wotmod", "x");
    QDir().mkpath(w.data("DeleteList.txt")); // a folder where the download must go
    w.run();
    EXPECT_TRUE(std::any_of(w.context->log.lines().cbegin(), w.context->log.lines().cend(),
        [](const QString &line) { return line.startsWith("ERROR: "); }));
    EXPECT_TRUE(w.gameHas("mods/1.22.0.0/a.wotmod")); // the later lists were not applied
}

} // namespace
