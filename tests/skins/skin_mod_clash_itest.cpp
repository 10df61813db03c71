/*
 * Runs a real install engine over a small skins world and checks that the skinConflict hook
 * decides whether TickMod queues a mod. The same tick is made twice, first with a skin file in the
 * game folder and then without it, so the refusal can be traced to that file.
 */
#include "library/install_engine.h"
#include "library/mod_archive_fixture.h"
#include "library/recording_install_view.h"
#include "skin_fixture.h"
#include "skins/skin_incompatibility.h"

#include <gtest/gtest.h>

// The install engine asks the skins' incompatibility list before it queues a mod.
TEST(SkinIncompatibility, TickingAListedModWhileSkinsAreInstalledIsRefused)
{
    SkinWorld w;
    writeModArchive(w.serverRoot + "/40.zip", w.world.root() + "/staging/40", "40", {{"res_mods/p.txt", "p"}});
    const QString line = "Damage Panel,40,Panels,1-1-2024 10:00:00,Optional=NEIN";
    w.state.ServerCatalogue << line;
    w.state.LocalCatalogue << line;
    w.state.UpdateFinished = true;
    w.context->ServerSettings = QStringList(32, QString());
    // Mod 40, the number in the catalogue line above, is on this list.
    writeBytes(w.data("MCL.mcl"), "12\r\n40\r\n");
    writeBytes(w.gameFile("Desert"), "x");
    writeBytes(w.data("Skins/Desert.wotmod"), "x");
    RecordingInstallView view;
    library::InstallHooks hooks;
    hooks.skinConflict
        = [&w](const QString &modNumber) { return skins::modClashesWithSkins(*w.context, *w.installed, modNumber); };
    library::InstallEngine engine(*w.context, w.state, view, hooks);

    EXPECT_FALSE(engine.TickMod("Panels", "Damage Panel", {"Damage Panel"}));
    EXPECT_EQ(w.messages(), QStringList({"This mod cannot be used. Is incompatible with:  SKINS"}));
    // The default of true makes the check fail if the engine never unticked the mod in the view.
    EXPECT_FALSE(view.checked.value("40", true));
    EXPECT_FALSE(w.state.FetchList.contains("40"));

    // Only the copy in the game folder goes; Skins/Desert.wotmod stays, so a skin that is merely
    // stored does not clash.
    QFile::remove(w.gameFile("Desert"));
    w.world.prompter.calls.clear();
    EXPECT_TRUE(engine.TickMod("Panels", "Damage Panel", {"Damage Panel"}));
    EXPECT_TRUE(w.messages().isEmpty());
    EXPECT_TRUE(w.state.FetchList.contains("40"));
}
