/*
 * Runs the real install engine on a throwaway library and game folder and checks which files a
 * reset deletes, which it keeps and what the player is told. ResetWorld lays out mod 517 with
 * every file the engine may touch, each test sets the mod chosen in the shared state and calls the
 * engine, then looks at the disk, the prompter's messages and the recording view. The tests share
 * nothing, as each builds its own world.
 */
#include "library/install_engine.h"
#include "library/library_state.h"
#include "recording_install_view.h"
#include "support/test_world.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// An engine on a library with one mod, 517, whose every library file is present.
struct ResetWorld
{
    // The engine is initialised from the context, state and view, so these must stay declared
    // above it; they are also destroyed after it.
    TestWorld world;
    std::unique_ptr<core::AppContext> context = world.makeContext();
    library::LibraryState state;
    RecordingInstallView view;
    library::InstallEngine engine {*context, state, view};
    QString game = world.root() + "/game";

    // Deleted by "Reset this Mod (Files)".
    const QStringList libraryFiles
        = {"IMG/517-0.jpg", "IMG/517-1.jpg", "IMG/517-2.jpg", "INF_ACTIVE/517.inf", "ZIP/517.zip", "INF_INFO/517.inf",
            "TXT/517Info.txt", "TXT/517Comments.txt", "TXT/517Info-German.txt", "Files/517/res_mods/1.24.0.0/a.xml"};
    // Kept: option files, the incompatibility list, the sound sample, other mods and languages.
    const QStringList keptFiles = {"Files/517.opt3", "MyConfig/517.opt3", "Files/517.inc", "IMG/517.mp3",
        "IMG/5170-0.jpg", "TXT/517Info-English.txt"};

    ResetWorld()
    {
        context->DataDir = world.dataHome() + "/Varnok/";
        context->GameDir = game;
        context->settings.values().language = "German";
        for (const QString &file : libraryFiles + keptFiles)
            writeBytes(data(file), "x");
        // The file list needs real content: the reset finds the game's copy of a.xml through this
        // line, while the other library files only have to exist.
        writeBytes(data("INF_FILES/517.inf"), "res_mods\\1.24.0.0\\a.xml\r\n");
        writeBytes(game + "/res_mods/1.24.0.0/a.xml", "x");
    }

    QString data(const QString &relative) const { return context->DataDir + relative; }
    QStringList messages() const { return world.prompter.texts(); }
};

} // namespace

TEST(InstallEngineReset, ModFilesGoWhileOptionsListsAndSoundsStay)
{
    ResetWorld w;
    w.engine.ResetModFiles(QString());
    EXPECT_EQ(w.messages(), QStringList({"Nothing selected"}));
    EXPECT_TRUE(QFileInfo::exists(w.data("ZIP/517.zip")));

    // Drops the "Nothing selected" message, so the next comparison sees the second reset alone.
    w.world.prompter.calls.clear();
    w.state.CurrentMod = "517";
    w.engine.ResetModFiles("Better Minimap");
    EXPECT_EQ(w.messages(), QStringList({"Single Mod Reset OK"}));
    for (const QString &file : w.libraryFiles)
        EXPECT_FALSE(QFileInfo::exists(w.data(file))) << file.toStdString();
    EXPECT_FALSE(QFileInfo::exists(w.data("Files/517")));
    EXPECT_FALSE(QFileInfo::exists(w.data("INF_FILES/517.inf")));
    for (const QString &file : w.keptFiles)
        EXPECT_TRUE(QFileInfo::exists(w.data(file))) << file.toStdString();
    EXPECT_FALSE(QFileInfo::exists(w.game + "/res_mods/1.24.0.0/a.xml"));
    // The default of true makes the check fail when the engine never reported 517 to the view at
    // all.
    EXPECT_FALSE(w.view.checked.value("517", true));
    EXPECT_EQ(w.view.detailRefreshes, 1);
}

TEST(InstallEngineReset, LanguageNameCannotLeadOutOfTheTextFolder)
{
    ResetWorld w;
    w.state.CurrentMod = "517";
    w.context->settings.values().language = "../../../victim";
    // "517Info-.." counts as a plain folder name, so the two ".." after it climb from there to TXT
    // and then to the data folder.
    writeBytes(w.data("victim.txt"), "x"); // where TXT/517Info-../../../victim.txt leads
    w.engine.ResetModFiles("Better Minimap");
    EXPECT_TRUE(QFileInfo::exists(w.data("victim.txt")));
    EXPECT_EQ(w.messages(), QStringList({"Single Mod Reset OK"}));
}

TEST(InstallEngineReset, ModSettingsRestoredOnceThenNoneFound)
{
    ResetWorld w;
    w.state.CurrentMod = "517";
    w.engine.ResetModSettings("Better Minimap");
    // The first call removed MyConfig/517.opt3, so the second has nothing left to restore. The
    // library's own Files/517.opt3 stays through both.
    w.engine.ResetModSettings("Better Minimap");
    EXPECT_EQ(w.messages(),
        QStringList({"Personal settings restored of Better Minimap", "No settings founds for Better Minimap"}));
    EXPECT_FALSE(QFileInfo::exists(w.data("MyConfig/517.opt3")));
    EXPECT_TRUE(QFileInfo::exists(w.data("Files/517.opt3")));
}

TEST(InstallEngine, InstallWithEmptyQueuesDoesNothing)
{
    ResetWorld w;
    w.context->ServerSettings = QStringList(32, QString());
    w.context->ServerSettings[21] = "517"; // a promotion alone starts no install
    EXPECT_FALSE(w.engine.InstallSelected());
    EXPECT_TRUE(w.state.ReadyList.isEmpty());
    EXPECT_TRUE(w.view.mainEnabled);
    EXPECT_TRUE(w.view.headerStatus.isEmpty());
    EXPECT_TRUE(w.context->log.lines().isEmpty());
}
