#include "admin/preset_lists.h"
#include "operator_world.h"

#include <QSignalSpy>

TEST(PresetLists, PresetsChangeOnAFreshListAndTakeExactlyTheirFiles)
{
    OperatorWorld w;
    w.putOnServer("eap.eap", {"Starter"});
    admin::PresetLists presets(*w.context);
    QSignalSpy listed(&presets, &admin::PresetLists::listChanged);
    presets.LoadList();
    waitIdle(presets);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.last().first().toStringList(), QStringList({"Starter"}));

    // Another operator adds a preset after the list was loaded here.
    w.putOnServer("eap.eap", {"Starter", "Theirs"});
    presets.AddPreset({"Starter"}, "Pro");
    waitIdle(presets);
    EXPECT_EQ(w.serverLines("eap.eap"), QStringList({"Starter", "Theirs", "Pro"}));
    EXPECT_EQ(listed.last().first().toStringList(), QStringList({"Starter", "Theirs", "Pro"}));

    for (const QString &name : {"Pro.eal", "Pro.xvm", "12Pro.opt3", "40Pro.opt3", "7Pro.opt3", "12Starter.opt3"})
        writeBytes(w.onServer(name), "x");
    presets.RemovePreset({"Starter", "Theirs", "Pro"}, "Pro", {"12", "40"});
    waitIdle(presets);
    for (const QString &gone : {"Pro.eal", "Pro.xvm", "12Pro.opt3", "40Pro.opt3"})
        EXPECT_FALSE(w.onServerExists(gone)) << gone.toStdString();
    // Mod 7 is not in the memo, and another preset's choices are its own.
    EXPECT_TRUE(w.onServerExists("7Pro.opt3"));
    EXPECT_TRUE(w.onServerExists("12Starter.opt3"));
    EXPECT_EQ(w.serverLines("eap.eap"), QStringList({"Starter", "Theirs"}));
    EXPECT_TRUE(w.messages().isEmpty());
}

TEST(PresetLists, TheCheckListsMissingArchivesAndSavingInfoOverAnothersAsks)
{
    OperatorWorld w;
    w.putOnServer("eap.eap", {"Pro"});
    w.putOnServer("Pro.eal", {"12", "7"});
    w.putOnServer("Pro.des", {"old text"});
    writeBytes(w.onServer("12.zip"), QByteArray(2500000, 'z'));
    admin::PresetLists presets(*w.context);
    QSignalSpy selected(&presets, &admin::PresetLists::presetSelected);
    presets.SelectPreset("Pro");
    waitIdle(presets);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().at(1).toStringList(), QStringList({"12", "7"}));
    EXPECT_EQ(selected.first().at(2).toStringList(), QStringList({"old text"}));

    QSignalSpy checked(&presets, &admin::PresetLists::checked);
    presets.CheckMissingMods({"12", "7"});
    waitIdle(presets);
    ASSERT_EQ(checked.size(), 1);
    EXPECT_EQ(checked.first().first().toStringList(),
        QStringList({"Missing Mod (.zip)  7", "Scan finished", "fullsize MB: 2", "Scanned mods: 2"}));

    w.putOnServer("Pro.des", {"their text"});
    w.world.prompter.queueAnswer(support::Prompter::No);
    presets.SaveDescription("Pro", {"my text"});
    waitIdle(presets);
    EXPECT_EQ(w.serverLines("Pro.des"), QStringList({"their text"}));
    EXPECT_TRUE(w.messages().last().startsWith("Pro.des was changed on the server"));

    w.world.prompter.queueAnswer(support::Prompter::Yes);
    presets.SaveDescription("Pro", {"my text"});
    waitIdle(presets);
    EXPECT_EQ(w.serverLines("Pro.des"), QStringList({"my text"}));
    EXPECT_EQ(w.messages().last(), "OK");
    const qsizetype before = w.messages().size();
    presets.SaveDescription("Pro", {"my second text"});
    waitIdle(presets);
    EXPECT_EQ(w.messages().size(), before + 1); // saved here last: no question
    EXPECT_EQ(w.serverLines("Pro.des"), QStringList({"my second text"}));

    presets.saveNotice("remember the preset");
    EXPECT_EQ(presets.loadNotice(), "remember the preset");
    EXPECT_TRUE(QFileInfo::exists(w.data("Admin/AdminInfoMemo.txt")));
}
