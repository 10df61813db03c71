#include "admin/mod_package.h"
#include "core/runtime_log.h"
#include "library/catalogue.h"
#include "library/installed_state.h"
#include "support/archive.h"
#include "support/error.h"
#include "support/test_world.h"
#include "support/text_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

using admin::ModPackage;
using admin::PackageFileLists;
using support::TextEncoding;
using support::TextFile;

namespace {

// An operator's mod as it lies on disk: a published "Res_Mods" folder (letter case as the
// operator typed it) with an empty folder, a second "mods" folder, a BreConfig folder beside
// the published one and an options template; and the console's Admin folder.
struct ModOnDisk
{
    QTemporaryDir dir;
    QString mod = dir.path() + "/mymod";
    QString admin = dir.path() + "/Admin";
    QString multiUse = admin + "/MultiUse";
    QString upload = admin + "/Upload";
    ModPackage package;

    ModOnDisk()
    {
        writeBytes(mod + "/Res_Mods/1.0/gui/a.swf", randomBytes(30000));
        writeBytes(mod + "/Res_Mods/1.0/gui/shared.dds", QByteArray(20000, 'd'));
        writeBytes(mod + "/Res_Mods/readme.txt", "read me");
        QDir().mkpath(mod + "/Res_Mods/1.0/empty");
        writeBytes(mod + "/second/mods/1.0/x.wotmod", "second folder's");
        writeBytes(mod + "/BreConfig/blue/a.swf", "blue");
        writeBytes(admin + "/Templates/77.opt3", "options\r\n");
        package.modNumber = "77";
        package.modsFolder = mod + "/Res_Mods";
        package.secondModsFolder = mod + "/second/mods";
        package.breConfigFolder = mod + "/BreConfig";
        package.optionTemplate = admin + "/Templates/77.opt3";
        package.info = {"uploader", "developer", "https://dev", "https://video", "14.12.2026 10:00:00"};
    }

    QStringList otherModList(const QString &n, const QStringList &paths) const
    {
        QDir().mkpath(multiUse);
        TextFile::write(multiUse + "/" + n + ".inf", paths, TextEncoding::Ansi);
        return paths;
    }
};

const QStringList AllFiles
    = {"mods\\1.0\\x.wotmod", "res_mods\\1.0\\gui\\a.swf", "res_mods\\1.0\\gui\\shared.dds", "res_mods\\readme.txt"};

QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const support::Error &error) {
        return error.text();
    }
    return {};
}

} // namespace

// The whole package: exactly the expected entries, which the player's extraction accepts for
// that mod number, and whose list lets the player's uninstall keep the shared file.
TEST(ModPackage, ArchiveHoldsTheModAsThePlayersLibraryTakesIt)
{
    ModOnDisk m;
    QStringList multiUseList = {"shared.dds"};
    const PackageFileLists lists = admin::BuildPackageFileLists(m.package, m.multiUse, multiUseList, false);
    EXPECT_EQ(lists.allFiles, AllFiles);
    EXPECT_EQ(lists.deletableFiles,
        QStringList({"mods\\1.0\\x.wotmod", "res_mods\\1.0\\gui\\a.swf", "res_mods\\readme.txt"}));
    EXPECT_EQ(TextFile::read(m.multiUse + "/77.inf").lines, AllFiles);

    const QString archive = admin::WritePackageArchive(m.package, lists, m.upload);
    EXPECT_EQ(archive, m.upload + "/77.zip");
    QStringList names = support::archiveEntryNames(archive);
    names.sort();
    EXPECT_EQ(names,
        QStringList({"Files/77.opt3", "Files/77/BreConfig/blue/a.swf", "Files/77/mods/1.0/x.wotmod",
            "Files/77/res_mods/1.0/gui/a.swf", "Files/77/res_mods/1.0/gui/shared.dds", "Files/77/res_mods/readme.txt",
            "INF_FILES/77.inf", "INF_INFO/77.inf"}));
    // Only the generated files lie in the working folder: the mod is packed where it lies.
    QStringList working;
    for (QDirIterator it(m.upload, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        working << QDir(m.upload).relativeFilePath(it.next());
    working.sort();
    EXPECT_EQ(working, QStringList({"77.zip", "INF_FILES/77.inf", "INF_INFO/77.inf"}));

    const QString data = m.dir.path() + "/player/";
    const QString game = m.dir.path() + "/game";
    library::StageModArchive(archive, data, "77").commit();
    EXPECT_EQ(readBytes(data + "Files/77/res_mods/1.0/gui/a.swf"), readBytes(m.mod + "/Res_Mods/1.0/gui/a.swf"));
    EXPECT_EQ(readBytes(data + "Files/77.opt3"), "options\r\n");
    EXPECT_EQ(TextFile::read(data + "INF_INFO/77.inf").lines, m.package.info);
    EXPECT_THROW(library::StageModArchive(archive, data, "78"), support::Error);

    std::atomic_bool isAdmin {false};
    core::RuntimeLog log(isAdmin);
    ASSERT_TRUE(library::InstallModFiles(log, data, game, "77"));
    EXPECT_EQ(readBytes(game + "/mods/1.0/x.wotmod"), "second folder's");
    library::UninstallModFiles(data, game, "77");
    EXPECT_FALSE(QFileInfo::exists(game + "/res_mods/1.0/gui/a.swf"));
    EXPECT_FALSE(QFileInfo::exists(game + "/mods/1.0/x.wotmod"));
    EXPECT_TRUE(QFileInfo::exists(game + "/res_mods/1.0/gui/shared.dds"));
}

// A second folder and a published "mods" folder meet in the package's "mods" part: one entry
// per path (letter case aside), the second folder's file.
TEST(ModPackage, SecondFolderWinsWhereBothGiveOnePath)
{
    ModOnDisk m;
    writeBytes(m.mod + "/MODS/1.0/x.WOTMOD", "published folder's");
    writeBytes(m.mod + "/MODS/1.0/only.txt", "only");
    m.package.modsFolder = m.mod + "/MODS";
    m.package.breConfigFolder.clear();
    m.package.optionTemplate.clear();
    QStringList multiUseList;
    const PackageFileLists lists = admin::BuildPackageFileLists(m.package, m.multiUse, multiUseList, false);
    EXPECT_EQ(lists.allFiles, QStringList({"mods\\1.0\\only.txt", "mods\\1.0\\x.wotmod"}));

    const QString archive = admin::WritePackageArchive(m.package, lists, m.upload);
    EXPECT_EQ(support::archiveEntryNames(archive),
        QStringList(
            {"Files/77/mods/1.0/only.txt", "Files/77/mods/1.0/x.wotmod", "INF_INFO/77.inf", "INF_FILES/77.inf"}));
    support::extractArchive(archive, m.dir.path() + "/out");
    EXPECT_EQ(readBytes(m.dir.path() + "/out/Files/77/mods/1.0/x.wotmod"), "second folder's");
}

// The undefined multi-use check looks at the other mods' lists only, compares paths and names
// without letter case, and adds each new name once.
TEST(ModPackage, UndefinedMultiUseCheckAddsNamesSharedWithOtherMods)
{
    ModOnDisk m;
    m.otherModList("12", {"RES_MODS\\1.0\\GUI\\A.swf", "res_mods\\readme.txt", "res_mods\\other.txt"});
    m.otherModList("13", {"res_mods/1.0/gui/a.swf"});
    m.otherModList("77", {"mods\\1.0\\x.wotmod"}); // the mod's own earlier list
    QStringList multiUseList = {"README.TXT "};

    QStringList unchecked = multiUseList;
    const PackageFileLists plain = admin::BuildPackageFileLists(m.package, m.multiUse, unchecked, false);
    EXPECT_TRUE(plain.undefinedMultiUse.isEmpty());
    EXPECT_EQ(unchecked, multiUseList);

    const PackageFileLists lists = admin::BuildPackageFileLists(m.package, m.multiUse, multiUseList, true);
    EXPECT_EQ(lists.undefinedMultiUse, QStringList {"a.swf"});
    EXPECT_EQ(multiUseList, QStringList({"README.TXT ", "a.swf"}));
    EXPECT_EQ(lists.allFiles, AllFiles);
    EXPECT_EQ(lists.deletableFiles, QStringList({"mods\\1.0\\x.wotmod", "res_mods\\1.0\\gui\\shared.dds"}));
    EXPECT_EQ(TextFile::read(m.multiUse + "/77.inf").lines, AllFiles); // the own list is replaced
}

TEST(ModPackage, UndefinedMultiUseMessageText)
{
    EXPECT_EQ(admin::UndefinedMultiUseMessage("a.swf"),
        "!!! UNDEFINED MULTIUSE FOUND !!!\r\n\r\nFILE:        a.swf       added to MultiUse List!\r\n\r\n"
        "VERY IMPORTANT: RE-UPLOAD ALL MODS WITH THIS FILE INSIDE!");
}

// Lists stay 8-bit like the library's; a name the code page cannot hold makes the list UTF-8
// with byte-order mark instead of turning into "?".
TEST(ModPackage, ListsKeepNamesTheCodePageCannotHold)
{
    ModOnDisk m;
    writeBytes(m.mod + "/second/mods/1.0/Звук.bnk", "sound");
    QStringList multiUseList;
    admin::BuildPackageFileLists(m.package, m.multiUse, multiUseList, false);
    const TextFile saved = TextFile::read(m.multiUse + "/77.inf");
    EXPECT_EQ(saved.encoding, TextEncoding::Utf8Bom);
    EXPECT_TRUE(saved.lines.contains("mods\\1.0\\Звук.bnk"));

    m.package.secondModsFolder.clear();
    admin::BuildPackageFileLists(m.package, m.multiUse, multiUseList, false);
    EXPECT_EQ(TextFile::read(m.multiUse + "/77.inf").encoding, TextEncoding::Ansi);
}

// Whatever cannot be packed fails the package with its name, before anything is written.
TEST(ModPackage, WhatCannotBeReadFailsWithItsName)
{
    ModOnDisk m;
    QStringList multiUseList;
    const PackageFileLists lists = admin::BuildPackageFileLists(m.package, m.multiUse, multiUseList, false);

    const QString link = m.mod + "/Res_Mods/1.0/gone.dds";
    ASSERT_TRUE(QFile::link(m.mod + "/nowhere.dds", link));
    EXPECT_EQ(errorOf([&] { admin::BuildPackageFileLists(m.package, m.multiUse, multiUseList, false); }),
        "Cannot read " + link);
    EXPECT_EQ(errorOf([&] { admin::WritePackageArchive(m.package, lists, m.upload); }), "Cannot read " + link);
    EXPECT_FALSE(QFileInfo::exists(m.upload + "/77.zip"));
    QFile::remove(link);

    m.package.optionTemplate = m.admin + "/Templates/missing.opt3";
    EXPECT_TRUE(
        errorOf([&] { admin::WritePackageArchive(m.package, lists, m.upload); }).contains(m.package.optionTemplate));
    EXPECT_FALSE(QFileInfo::exists(m.upload + "/77.zip"));

    m.package.optionTemplate.clear();
    m.package.modsFolder = m.mod + "/second";
    EXPECT_TRUE(errorOf([&] {
        admin::WritePackageArchive(m.package, lists, m.upload);
    }).contains("neither \"mods\" nor \"res_mods\""));
    m.package.modsFolder = m.mod + "/gone/res_mods";
    EXPECT_TRUE(errorOf([&] { admin::WritePackageArchive(m.package, lists, m.upload); }).contains("does not exist"));
}
