#include "admin/mod_publisher.h"
#include "options/option_fixture.h"
#include "support/threads.h"

#include <gtest/gtest.h>

// The operator publishes with the program what a player's program then installs: the package,
// its option definition and its replacement files must be what the player's option engine reads.
TEST(PublishedMod, APlayerInstallsItWithTheChosenOption)
{
    ServerWorld s;
    OptionWorld &w = s.w;
    support::TextFile::write(s.serverFolder + "/Setting_Server.txt", {"", "", "", "", "", "516"},
        support::TextEncoding::Ansi);
    support::TextFile::write(s.serverFolder + "/Modlist_Server.txt", {}, support::TextEncoding::Ansi);

    // The operator's mod: a res_mods tree and, beside it, the replacement file of option 1's "Red".
    const QString publish = w.world.root() + "/publish";
    writeBytes(publish + "/res_mods/1.5.1.2/gui/colour.xml", "white");
    writeBytes(publish + "/BreConfig/F2R/1/2/1/red.xml", "red");
    writeBytes(publish + "/picture.jpg", randomBytes(500));
    options::OptionDefinition definition = options::OptionDefinition::create();
    definition.setLine(0, options::EnabledState);
    options::OptionBlock white;
    white.title = "Colour";
    white.name = "White";
    definition.setBlock(1, 1, white);
    options::OptionBlock red;
    red.name = "Red";
    red.modifications[0] = {"2", "\\BreConfig\\F2R\\1\\2\\1\\red.xml", "res_mods/VNWOTVERSION/gui/colour.xml", ""};
    definition.setBlock(1, 2, red);
    QDir().mkpath(w.data("Admin/Templates"));
    definition.save(w.data("Admin/Templates/517.opt3"));

    admin::ModPublisher publisher(*w.context);
    admin::PublishForm form;
    form.modName = "Colour Mod";
    form.category = "Colours";
    form.modsFolder = publish + "/res_mods";
    form.modNumber = "517";
    form.pictures[0] = publish + "/picture.jpg";
    form.optional = false;
    form.withOptions = true;
    form.logCategory = admin::LogCategory::None;
    bool published = false;
    QObject::connect(&publisher, &admin::ModPublisher::uploadFinished, [&](bool ok) { published = ok; });
    ASSERT_TRUE(publisher.Upload(form));
    support::waitUntil([&] { return !publisher.busy(); }, 10);
    ASSERT_TRUE(published) << w.logLines().join("\n").toStdString();

    // The player's library gets the archive as the synchronisation fetches it; opening the
    // mod's options refreshes that copy from the server.
    ASSERT_TRUE(QFile::copy(s.serverFolder + "/517.zip", w.data("ZIP/517.zip")));
    library::ExtractModArchive(w.data("ZIP/517.zip"), w.context->DataDir, "517");
    EXPECT_EQ(w.engine->PrepareModOptions(), options::Preparation::Shown);
    ASSERT_TRUE(s.waitForRefresh());
    ASSERT_EQ(w.optionsView.choices[0].items, QStringList({"White", "Red"}));
    EXPECT_EQ(readBytes(w.lib("res_mods/1.5.1.2/gui/colour.xml")), "white");
    w.engine->selectChoice(1, 1);
    ASSERT_TRUE(w.engine->SaveOptionChoices());
    EXPECT_EQ(readBytes(w.lib("res_mods/1.5.1.2/gui/colour.xml")), "red");
}
