/*
 * Exports and imports a player's configuration as a zip archive and checks the archive, the data
 * folder, the messages and the install an import starts. TransferWorld joins the fixture's install
 * engine and presets to one ConfigTransfer; a test queues a path in the prompter, then calls the
 * export or import, which takes its file from there. A successful import carries on
 * asynchronously, so the helper waits for the engine's signals before a test reads the game
 * folder. writeRawZip builds archives by hand, and the parameterised test checks that refused ones
 * leave the player's files as they were.
 */
#include "preset_fixture.h"
#include "presets/config_transfer.h"
#include "support/archive.h"

#include <gtest/gtest.h>
#include <zip.h>

namespace {

// A tester's world: the player's choices, the last install list, and the import and export.
struct TransferWorld : PresetWorld
{
    // Records the showBusy calls in order: {true, false} means the busy display went on and off
    // once, an empty list that the import stopped before showing it.
    QList<bool> busy;
    ::presets::ConfigTransfer transfer {
        *context, state, mainView, *install, *presets, {.showBusy = [this](bool shown) { busy << shown; }}};
    // The base class is constructed before the members, so world, install and presets exist when
    // these initialisers use them.
    QString vnc = world.root() + "/backup.VNC";

    // "Import / Install Config!" on file; true when the install ran and its scan ended.
    bool importAndInstall(const QString &file, bool deleteFirst = true)
    {
        // Both spies are attached before the import, because a signal may come while ImportConfig
        // still runs. count() catches that one; wait() would miss it, as it sees just signals
        // arriving after its call.
        QSignalSpy finished(install.get(), &library::InstallEngine::installFinished);
        QSignalSpy scanned(install.get(), &library::InstallEngine::scanFinished);
        world.prompter.queuePick(file);
        return transfer.ImportConfig(deleteFirst) && (finished.count() || finished.wait(30000))
            && (scanned.count() || scanned.wait(30000));
    }
    // The messages shown, without the pickers.
    QStringList shown() const
    {
        QStringList texts;
        for (const auto &call : world.prompter.calls)
            if (call.type == support::ScriptedPrompter::CallType::Message)
                texts << call.text;
        return texts;
    }
    bool exportTo(const QString &file)
    {
        world.prompter.queuePick(file);
        return transfer.ExportConfig();
    }
};

// Writes entries exactly as given: libzip does not check names, so this builds hostile files.
void writeRawZip(const QString &path, const QList<std::pair<QByteArray, QByteArray>> &entries)
{
    int code = 0;
    zip_t *archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const auto &[name, data] : entries) {
        // The final 0 leaves the buffer with the caller, and libzip reads it as late as zip_close.
        // The entries must therefore stay alive and unchanged until the archive is closed.
        zip_source_t *source = zip_source_buffer(archive, data.constData(), data.size(), 0);
        ASSERT_GE(zip_file_add(archive, name.constData(), source, 0), 0) << zip_strerror(archive);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

TEST(ConfigTransfer, ExportThenImportBringsBackTheChoicesAndInstallsTheListedMods)
{
    TransferWorld w;
    options::OptionDefinition definition = w.publishWithOptions("40");
    w.inLibrary("40");
    w.publish("12", {{"res_mods/1.24.0.0/12.txt", "mod 12\r\n"}}); // only on the server
    definition.setLine(options::PreselectionLine(1), "2"); // the player chose "Red"
    // Saved before the export, so the archive carries choice "2" and the install after the import
    // writes the red variant of 40.txt.
    definition.save(w.data("MyConfig/40.opt3"));
    writeBytes(w.data("NewXVMconfig/default.xvm"), "xvm choices");
    writeBytes(w.data("LastUserInstall.txt"), "40\r\n12\r\n");
    writeBytes(w.data("Settings.txt.keep"), "not exported");

    ASSERT_TRUE(w.exportTo(w.vnc));
    EXPECT_EQ(sorted(support::archiveEntryNames(w.vnc)),
        QStringList({"LastUserInstall.txt", "MyConfig/40.opt3", "NewXVMconfig/default.xvm"}));
    EXPECT_EQ(w.shown(), QStringList({"OK Export finish!"}));

    // The player cleans the folders; what is left of them goes with the import.
    QDir(w.data("NewXVMconfig")).removeRecursively();
    QFile::remove(w.data("LastUserInstall.txt"));
    writeBytes(w.data("MyConfig/99.opt3"), "left over");

    ASSERT_TRUE(w.importAndInstall(w.vnc));
    EXPECT_EQ(readBytes(w.data("NewXVMconfig/default.xvm")), "xvm choices");
    EXPECT_FALSE(QFileInfo::exists(w.data("MyConfig/99.opt3")));
    EXPECT_EQ(w.busy, QList<bool>({true, false}));
    EXPECT_TRUE(w.installed("40"));
    EXPECT_TRUE(w.installed("12"));
    EXPECT_TRUE(QFileInfo::exists(w.data("ZIP/12.zip"))); // fetched by the install
    EXPECT_EQ(w.gameFile("res_mods/1.24.0.0/40.txt"), "red\r\nsecond\r\n");
    EXPECT_EQ(w.gameFile("res_mods/1.24.0.0/12.txt"), "mod 12\r\n");
    EXPECT_EQ(support::TextFile::read(w.data("MyConfig/40.opt3")).lines.value(options::PreselectionLine(1)), "2");
}

// With deleteFirst false, 99.opt3 survives: it was written after the export, so the archive holds
// no copy that could bring it back.
TEST(ConfigTransfer, WithoutDeletingFirstTheImportAddsToTheChoices)
{
    TransferWorld w;
    w.publish("12", {{"res_mods/1.24.0.0/12.txt", "mod 12\r\n"}});
    w.inLibrary("12");
    writeBytes(w.data("LastUserInstall.txt"), "12\r\n");
    ASSERT_TRUE(w.exportTo(w.vnc));
    writeBytes(w.data("MyConfig/99.opt3"), "kept");

    ASSERT_TRUE(w.importAndInstall(w.vnc, false));
    EXPECT_EQ(readBytes(w.data("MyConfig/99.opt3")), "kept");
    EXPECT_TRUE(w.installed("12"));
}

// Three stages share one world: nothing to export, choices without an install list, and a list
// that is there but empty. Neither import starts an install.
TEST(ConfigTransfer, AMissingOrEmptyInstallListInstallsNothing)
{
    TransferWorld w;
    EXPECT_FALSE(w.exportTo(w.vnc)); // nothing saved yet
    EXPECT_FALSE(QFileInfo::exists(w.vnc));
    EXPECT_EQ(w.shown().last(), "Nothing to export: no XVM or mod choices saved yet.");
    w.world.prompter.calls.clear();

    writeBytes(w.data("MyConfig/40.opt3"), "choices");
    ASSERT_TRUE(w.exportTo(w.vnc));
    EXPECT_EQ(
        w.shown(), QStringList({"NO LastUserInstall LIST found. Saving only XVM / MyConfig", "OK Export finish!"}));
    EXPECT_EQ(support::archiveEntryNames(w.vnc), QStringList({"MyConfig/40.opt3"}));

    w.world.prompter.calls.clear();
    w.world.prompter.queuePick(w.vnc);
    EXPECT_FALSE(w.transfer.ImportConfig(true));
    EXPECT_EQ(w.shown(), QStringList({"No User Config found"}));
    // Reads the same whether the file stayed or came back from the archive, since both hold
    // "choices".
    EXPECT_EQ(readBytes(w.data("MyConfig/40.opt3")), "choices");
    // Unlike a refused archive, one without an install list gets as far as the busy display, which
    // must go off again.
    EXPECT_EQ(w.busy, QList<bool>({true, false}));

    const QString empty = w.world.root() + "/empty.VNC";
    writeRawZip(empty, {{"LastUserInstall.txt", ""}, {"MyConfig/40.opt3", "choices"}});
    w.world.prompter.queuePick(empty);
    EXPECT_FALSE(w.transfer.ImportConfig(true));
    EXPECT_TRUE(w.logLines().contains("INFO: Last User Config is empty"));
    EXPECT_TRUE(w.state.ReadyList.isEmpty());
    EXPECT_TRUE(w.state.FetchList.isEmpty());
}

TEST(ConfigTransfer, LinesThatAreNoModNumbersAreSkipped)
{
    TransferWorld w;
    w.publish("12", {{"res_mods/1.24.0.0/12.txt", "mod 12\r\n"}});
    w.inLibrary("12");
    // Of the four lines, "..\x", "12", an empty one and "abc", just "12" reaches the ready list.
    writeRawZip(w.vnc, {{"LastUserInstall.txt", "..\\x\r\n12\r\n\r\nabc\r\n"}});
    ASSERT_TRUE(w.importAndInstall(w.vnc));
    EXPECT_TRUE(w.installed("12"));
    EXPECT_EQ(w.readyAtStart, QStringList({"12"}));
    EXPECT_TRUE(w.logLines().contains("ERROR: Not a mod number in LastUserInstall.txt, skipped: ..\\x"));
}

struct RefusedCase
{
    const char *name;
    QList<std::pair<QByteArray, QByteArray>> entries; // empty: a damaged file
};

class ConfigImportRefused : public testing::TestWithParam<RefusedCase>
{
};

// The import runs with deleteFirst set and the player's files in place, so deleting or unpacking
// before the whole archive was checked would show here.
TEST_P(ConfigImportRefused, ChangesNothing)
{
    TransferWorld w;
    writeBytes(w.data("MyConfig/40.opt3"), "player's choices");
    writeBytes(w.data("LastUserInstall.txt"), "40\r\n");
    const QByteArray settings = readBytes(w.data("Settings.txt"));
    if (GetParam().entries.isEmpty()) {
        writeRawZip(w.vnc, {{"MyConfig/40.opt3", QByteArray(4000, 'x')}});
        QByteArray bytes = readBytes(w.vnc);
        // A zip keeps its directory at the end, so the first half alone cannot be read as an
        // archive.
        writeBytes(w.vnc, bytes.left(bytes.size() / 2)); // cut off
    } else {
        writeRawZip(w.vnc, GetParam().entries);
    }

    w.world.prompter.queuePick(w.vnc);
    EXPECT_FALSE(w.transfer.ImportConfig(true));
    EXPECT_EQ(readBytes(w.data("MyConfig/40.opt3")), "player's choices");
    EXPECT_EQ(readBytes(w.data("LastUserInstall.txt")), "40\r\n");
    EXPECT_EQ(readBytes(w.data("Settings.txt")), settings);
    EXPECT_FALSE(QFileInfo::exists(w.data("Admin.txt")));
    EXPECT_FALSE(QFileInfo::exists(w.context->DataDir + "../x"));
    EXPECT_TRUE(w.busy.isEmpty());
    ASSERT_EQ(w.shown().size(), 1);
    EXPECT_TRUE(w.shown().last().startsWith("This is no usable Varnok Config, nothing was changed: "));
    EXPECT_TRUE(w.state.ReadyList.isEmpty() && w.state.FetchList.isEmpty());
}

// Three cases pair an acceptable entry with a foreign one: a single foreign name refuses the whole
// archive. "MyConfig/../../x" starts like an allowed folder, so comparing the beginning of the
// name would not be enough.
INSTANTIATE_TEST_SUITE_P(Files, ConfigImportRefused,
    testing::Values(RefusedCase {"Damaged", {}},
        RefusedCase {"Settings", {{"MyConfig/40.opt3", "new"}, {"Settings.txt", "replaced"}}},
        RefusedCase {"Admin", {{"LastUserInstall.txt", "12\r\n"}, {"Admin.txt", "Admin"}}},
        RefusedCase {"OutsideTheDataFolder", {{"MyConfig/40.opt3", "new"}, {"../x", "escaped"}}},
        RefusedCase {"OutsideThroughAPart", {{"MyConfig/../../x", "escaped"}}}),
    [](const testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

// Case does not matter and either slash separates parts. A leading slash or a ".." rules a name
// out, and LastUserInstall.txt is a file, so nothing may lie beneath it.
TEST(ConfigEntries, OnlyTheThreePartsBelong)
{
    for (const char *entry :
        {"NewXVMconfig/", "newxvmconfig\\a.xvm", "MyConfig/40.opt3", "MyConfig/sub/x", "lastuserinstall.txt"})
        EXPECT_TRUE(::presets::isConfigEntry(entry)) << entry;
    for (const char *entry : {"Settings.txt", "Admin.txt", "../x", "MyConfig/../Admin.txt", "/MyConfig/x",
             "LastUserInstall.txt/x", "Files/40.opt3", ""})
        EXPECT_FALSE(::presets::isConfigEntry(entry)) << entry;
}
