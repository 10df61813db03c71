/*
 * Runs the ticket rebuild end to end against a test server: an archive with a player's files is
 * put into the server folder, Rebuild is started, and the tests then compare the data folder, the
 * game folder and the ready and fetch lists. TicketWorld adds published mods and planted local
 * files, whose fate shows what a rebuild replaces and what it keeps. Order matters: the
 * constructor saves the choice file, serveTicket packs it with the rest, and run starts the
 * rebuild and waits for its finished signal. The last test does the same with a demo ticket made
 * by scripts.
 */
#include "admin/ticket_rebuild.h"
#include "presets/preset_fixture.h"

#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A player's world: the server's mods 3 and 5 (5 with options), and a ticket whose archive holds
// the player's state and whatever else was planted in it.
struct TicketWorld : PresetWorld
{
    // Held by pointer because it is created in the constructor body, after the mods are published
    // and the choice file is saved.
    std::unique_ptr<admin::TicketRebuild> rebuild;

    TicketWorld()
    {
        publish("3", {{"res_mods/1.24.0.0/three.txt", "three"}});
        options::OptionDefinition red = publishWithOptions("5");
        // The "2" on the first preselection line is the player's choice. The first test finds
        // "red" in the rebuilt 5.txt because of it, so the two have to change together.
        red.setLine(options::PreselectionLine(1), "2");
        QDir().mkpath(world.root() + "/ticket/MyConfig");
        red.save(world.root() + "/ticket/MyConfig/5.opt3");
        // The callback captures this, so the world must stay where it is for as long as rebuild
        // lives.
        rebuild = std::make_unique<admin::TicketRebuild>(
            *context, state, [this](const QString &file) { return options->ApplyChoiceFile(file); });
        // Both files exist before the rebuild. Admin.txt is empty so that content from an archive
        // would show, and 12.opt3 is a leftover that a successful rebuild removes and a refused
        // one keeps.
        writeBytes(data("Admin.txt"), "");
        writeBytes(data("MyConfig/12.opt3"), "the administrator's own");
    }

    void serveTicket(const QString &ticket, const QList<std::pair<QString, QByteArray>> &extra = {}) const
    {
        const QString folder = world.root() + "/ticket";
        // The list is untidy on purpose: 5 occurs twice and one line is no mod number. The first
        // test expects a single 5 in ReadyList and a log line for the other entry.
        support::TextFile::write(
            folder + "/MyConfig/fakeadminlist.fal", {"3", "5", "..\\Admin", "5"}, support::TextEncoding::Utf16LE);
        writeBytes(folder + "/INF_ACTIVE/3.inf", "");
        writeBytes(folder + "/INF_ACTIVE/5.inf", "");
        writeBytes(folder + "/NewXVMconfig/Default.gxc", "xvm");
        QList<std::pair<QString, QString>> entries;
        for (const QString &name : {"MyConfig/fakeadminlist.fal", "MyConfig/5.opt3", "INF_ACTIVE/3.inf",
                 "INF_ACTIVE/5.inf", "NewXVMconfig/Default.gxc"})
            entries.append({folder + "/" + name, name});
        // Extra files are written below ticket/extra but packed under their bare name, so
        // "Admin.txt" ends up at the root of the archive.
        for (const auto &[name, bytes] : extra) {
            writeBytes(folder + "/extra/" + name, bytes);
            entries.append({folder + "/extra/" + name, name});
        }
        support::createArchive(serverFolder + "/" + ticket + ".zip", entries);
    }

    bool run(const QString &ticket)
    {
        // The spy has to exist before Rebuild is called. If finished is emitted during that call,
        // wait would only time out, so the count is looked at first.
        QSignalSpy finished(rebuild.get(), &admin::TicketRebuild::finished);
        rebuild->Rebuild(ticket);
        EXPECT_TRUE(finished.count() || finished.wait(30000));
        return !finished.isEmpty() && finished.first().first().toBool();
    }
};

} // namespace

TEST(TicketRebuild, ThePlayersStateIsRebuiltAndTheModsQueued)
{
    TicketWorld w;
    w.serveTicket("Alice-1", {{"Admin.txt", "Admin"}, {"Settings.txt", "planted"}, {"UserFiles/python.log", "log"}});
    const QByteArray settingsBefore = readBytes(w.data("Settings.txt"));
    ASSERT_TRUE(w.run("Alice-1"));

    EXPECT_EQ(w.state.ReadyList, QStringList({"5"}));
    EXPECT_EQ(w.state.FetchList, QStringList({"3"}));
    // Only the mod that is ready to install has its archive downloaded; the other is merely listed
    // for fetching.
    EXPECT_TRUE(QFileInfo::exists(w.data("ZIP/5.zip")));
    EXPECT_FALSE(QFileInfo::exists(w.data("ZIP/3.zip")));
    // The player's choice of "Red", applied to a fresh copy of mod 5.
    EXPECT_EQ(readBytes(w.data("Files/5/res_mods/1.24.0.0/5.txt")), "red\r\nsecond\r\n");
    EXPECT_TRUE(QFileInfo::exists(w.data("MyConfig/5.opt3")));
    EXPECT_FALSE(QFileInfo::exists(w.data("MyConfig/12.opt3")));
    EXPECT_TRUE(QFileInfo::exists(w.data("INF_ACTIVE/3.inf")));
    EXPECT_EQ(readBytes(w.data("NewXVMconfig/Default.gxc")), "xvm");
    // The hand-installed files are gone, yet both version folders must exist afterwards.
    EXPECT_FALSE(w.handInstalledFilesThere());
    EXPECT_TRUE(QFileInfo(w.game + "/res_mods/1.24.0.0").isDir());
    EXPECT_TRUE(QFileInfo(w.game + "/mods/1.24.0.0").isDir());

    // Nothing outside the three folders came from the archive.
    EXPECT_EQ(readBytes(w.data("Admin.txt")), "");
    EXPECT_EQ(readBytes(w.data("Settings.txt")), settingsBefore);
    EXPECT_FALSE(QFileInfo::exists(w.data("UserFiles")));
    EXPECT_TRUE(w.logLines().contains("ERROR: Not a mod number in fakeadminlist.fal, skipped: ..\\Admin"));
    EXPECT_FALSE(QFileInfo::exists(w.data("Admin/UserUploads/Alice-1.rebuild")));
}

TEST(TicketRebuild, AnArchiveThatLeadsOutsideChangesNothing)
{
    TicketWorld w;
    // An entry name that climbs out of the data folder, written as a hostile sender would.
    const QString zip = w.serverFolder + "/Evil-2.zip";
    QProcess python;
    // Python's zipfile stores the name '../x' as given, so the climbing entry really reaches the
    // rebuild.
    python.start(VARNOK_PYTHON,
        {"-c",
            "import sys, zipfile\n"
            "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
            "    z.writestr('MyConfig/fakeadminlist.fal', '3\\r\\n')\n"
            "    z.writestr('../x', 'outside')\n"
            "    z.writestr('Admin.txt', 'Admin')\n",
            zip});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0);

    EXPECT_FALSE(w.run("Evil-2"));
    EXPECT_TRUE(w.handInstalledFilesThere());
    EXPECT_EQ(readBytes(w.data("MyConfig/12.opt3")), "the administrator's own");
    EXPECT_EQ(readBytes(w.data("Admin.txt")), "");
    // Two landing places are checked: beside the data folder, and Admin/UserUploads/x, where
    // '../x' leads from a folder one level below UserUploads.
    EXPECT_FALSE(QFileInfo::exists(w.context->DataDir + "../x"));
    EXPECT_FALSE(QFileInfo::exists(w.data("Admin/UserUploads/x")));
    // The archive also lists the valid mod 3. Both lists stay empty because one bad entry refuses
    // the archive as a whole.
    EXPECT_TRUE(w.state.ReadyList.isEmpty() && w.state.FetchList.isEmpty());
    ASSERT_FALSE(w.messages().isEmpty());
    EXPECT_TRUE(w.messages().last().startsWith("The ticket's archive cannot be used: "));
}

// The demo's ticket (demo/make_support.py) rebuilds its player: the Colour Crosshair with the
// player's choice, ready to install, and Classic Crosshair to fetch.
TEST(TicketRebuild, TheDemoTicketRebuildsItsPlayer)
{
    support::FtpServerOptions options;
    options.fixtureTree = QStringLiteral(VARNOK_SOURCE_DIR "/demo/server");
    PresetWorld w(options);
    for (const QStringList &script : {QStringList {VARNOK_SOURCE_DIR "/demo/make_catalogue.py", w.serverFolder},
             QStringList {VARNOK_SOURCE_DIR "/demo/make_support.py", w.serverFolder, w.world.root() + "/icons"}}) {
        QProcess make;
        make.start(VARNOK_PYTHON, script);
        ASSERT_TRUE(make.waitForFinished(120000));
        ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    }
    EXPECT_EQ(QDir(w.world.root() + "/icons").entryList(QDir::Files).size(), 30);

    QStringList applied;
    // Wraps the option engine to note which choice files it accepted, and passes its result on
    // unchanged.
    admin::TicketRebuild rebuild(*w.context, w.state, [&](const QString &file) {
        const bool stored = w.options->ApplyChoiceFile(file);
        if (stored) // the option engine applied the player's choice and kept it
            applied << QFileInfo(file).fileName();
        return stored;
    });
    QSignalSpy finished(&rebuild, &admin::TicketRebuild::finished);
    rebuild.Rebuild("Demo-Player-1");
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_EQ(applied, QStringList({"17.opt3"}));
    EXPECT_EQ(w.state.ReadyList, QStringList({"17"}));
    EXPECT_EQ(w.state.FetchList, QStringList({"2"}));
    EXPECT_TRUE(QFileInfo::exists(w.data("INF_ACTIVE/2.inf")));
    EXPECT_TRUE(QFileInfo(w.data("Files/17")).isDir());
}
