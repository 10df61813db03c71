/*
 * Drives the mod publisher through whole jobs against a test FTP server: reserving a number,
 * uploading, deleting, loading a template and handling the sound preview. A job is started on the
 * publisher, the test waits for it to finish, and the checks then read the server's folder, the
 * operator's local data folder and the messages shown. Reserving comes before a new mod's upload,
 * because the number names its files and its catalogue line. The tests also cover what must stay
 * unchanged when a form is refused or a transfer breaks off.
 */
#include "publish_world.h"

#include "admin/server_log_book.h"
#include "library/catalogue.h"
#include "options/publish_template.h"


namespace {

// Expected day heading of ServerLog.log, built with the production function so that the comparison
// holds on whatever day the test runs.
QString today()
{
    return admin::ServerLogHeading(QDate::currentDate());
}

} // namespace

TEST(ModPublisher, ANewModReachesTheServerWithEverythingAPlayerNeeds)
{
    PublishWorld w;
    const QString n = w.reserve();
    ASSERT_EQ(n, "43"); // above the counter (40) and the catalogue's highest number (42)
    // Reserving alone already writes the number into the sixth line of the settings file, before
    // any upload. That is what keeps another operator from getting 43 as well.
    EXPECT_EQ(w.serverLines("Setting_Server.txt").at(5), "43");
    w.writeOptionTemplate(n);
    writeBytes(w.data("Admin/Templates/43.inc"), "17\r\n");

    // Connected before the upload starts, so that the first step is recorded too.
    QStringList steps;
    QObject::connect(w.publisher.get(), &admin::ModPublisher::stepStarted, [&](const QString &s) { steps << s; });
    ASSERT_TRUE(w.upload(w.form(n)));

    EXPECT_EQ(w.messages(), QStringList({"OK, Uploaded"}));
    EXPECT_EQ(steps.first(), "Step 1");
    EXPECT_EQ(steps.last(), "Step 16 Finish");
    for (const QString &name : {"43.zip", "43.inf", "43-0.jpg", "43-1.jpg", "43.opt3", "43.inc", "43.amt"})
        EXPECT_TRUE(w.serverFiles().contains(name)) << name.toStdString();
    // Picture files count from 0, so 43-2.jpg would belong to a third picture, and none is
    // expected here.
    EXPECT_FALSE(w.serverFiles().contains("43-2.jpg"));
    EXPECT_EQ(w.serverBytes("43-1.jpg"), readBytes(w.publish + "/p1.jpg"));
    // After a success neither temporary names on the server nor the local Admin/Upload folder may
    // remain.
    EXPECT_FALSE(w.temporaryNamesLeft());
    EXPECT_FALSE(QFileInfo::exists(w.data("Admin/Upload")));

    // The archive is checked on a copy outside the server folder. QFile::copy does not overwrite,
    // so the target name must be unused in this world.
    const QString archive = w.world.root() + "/43.zip";
    QFile::copy(w.serverFolder + "/43.zip", archive);
    const QStringList names = support::archiveEntryNames(archive);
    // The mod's own files sit under Files/43, its option definition beside that folder, and 43.inf
    // appears twice, in INF_INFO and in INF_FILES.
    for (const QString &name : {"Files/43/res_mods/1.24.0.0/gui/sound.xml", "Files/43/res_mods/1.24.0.0/shared.dds",
             "Files/43/mods/1.24.0.0/sound.wotmod", "Files/43/BreConfig/F2R/3/1/2/red.xml", "Files/43.opt3",
             "INF_INFO/43.inf", "INF_FILES/43.inf"})
        EXPECT_TRUE(names.contains(name)) << name.toStdString();

    const QStringList catalogue = w.serverLines("Modlist_Server.txt");
    ASSERT_EQ(catalogue.size(), 2);
    EXPECT_EQ(catalogue.first(), "Old Crosshair,42,Crosshairs,01.12.2026 10:00,Optional=NEIN");
    EXPECT_TRUE(catalogue.last().startsWith("Battle Sound,43,Sounds,"));
    EXPECT_TRUE(catalogue.last().endsWith(",Optional=NEIN"));
    EXPECT_EQ(w.serverLines("Setting_Server.txt").at(5), "43");
    const QStringList serverLog = w.serverLines("ServerLog.log");
    // A first entry produces three lines: an empty one, the day's heading, then the text.
    EXPECT_EQ(serverLog, QStringList({"", today(), "New Mod: Battle Sound [Sounds]"}));

    const QStringList info = w.serverLines("43.inf");
    ASSERT_EQ(info.size(), 5);
    // Only the first four of the five lines are compared; the fifth is merely required to exist.
    EXPECT_EQ(info.mid(0, 4), QStringList({"operator", "dev team", "https://example.org/dev", ""}));
    const options::PublishTemplate amt = options::PublishTemplate::load(w.serverFolder + "/43.amt");
    EXPECT_EQ(amt.modNumber, "43");
    EXPECT_EQ(amt.category, "Sounds");
    // Only the end of the path is compared, since the folder in front of it depends on the
    // machine. The separator is the native one, so the expected text must use it as well.
    EXPECT_TRUE(amt.previewPictures[1].endsWith("TemplatesIMG" + QString(QDir::separator()) + "43-1.jpg"));

    // The multi-use file stays in the operator's full list but never in the list players delete.
    const QString all = support::TextFile::read(w.data("Admin/MultiUse/43.inf")).lines.join("\n");
    EXPECT_TRUE(all.contains("shared.dds"));
    QTemporaryDir player;
    // Unpacks with the library's own extraction, so the deletable list is checked in the form it
    // has after a player's installation.
    ASSERT_NO_THROW(library::ExtractModArchive(archive, player.path() + "/", "43"));
    const QString deletable = support::TextFile::read(player.path() + "/INF_FILES/43.inf").lines.join("\n");
    EXPECT_TRUE(deletable.contains("sound.xml"));
    EXPECT_FALSE(deletable.contains("shared.dds"));
    EXPECT_TRUE(QFileInfo::exists(player.path() + "/Files/43/BreConfig/F2R/3/1/2/red.xml"));
    const options::OptionDefinition published = options::OptionDefinition::load(player.path() + "/Files/43.opt3");
    EXPECT_EQ(published.block(3, 1).name, "Red");
}

TEST(ModPublisher, TheFormIsCheckedBeforeAnythingChanges)
{
    // Each case spoils one field of an otherwise complete form, and the message must name exactly
    // that field.
    struct Case
    {
        std::function<void(admin::PublishForm &)> change;
        QString message;
    };
    // The last case uses a name made only of characters that CleanModName drops, so it counts as
    // empty although the operator typed something.
    const QList<Case> cases = {
        {[](admin::PublishForm &f) { f.logCategory.reset(); }, "NO Server Log Category!"},
        {[](admin::PublishForm &f) { f.logText = " "; }, "No Server Log Text!"},
        {[](admin::PublishForm &f) { f.pictures[0].clear(); }, "NO Picture! Min 1 Picture"},
        {[](admin::PublishForm &f) { f.modsFolder.clear(); }, "NO mods / res_mods Folder!"},
        {[](admin::PublishForm &f) { f.category.clear(); }, "NO Categorie selected"},
        {[](admin::PublishForm &f) { f.optional.reset(); }, "Normal or Optional Mod?"},
        {[](admin::PublishForm &f) { f.modName = "'!?\".:"; }, "NO Mod Name!"},
    };
    PublishWorld w;
    for (const Case &c : cases) {
        // All cases share one world, so earlier messages must go or the comparison with a single
        // message would fail from the second case on.
        w.world.prompter.calls.clear();
        admin::PublishForm f = w.form("43");
        c.change(f);
        EXPECT_FALSE(w.publisher->Upload(f));
        EXPECT_EQ(w.messages(), QStringList({c.message}));
    }
    // STOR and DELE are the FTP commands that store and delete a file; without them in the log,
    // the refused forms wrote nothing to the server.
    EXPECT_FALSE(w.server.log().contains("STOR"));
    EXPECT_FALSE(w.server.log().contains("DELE"));
    // A refused form must not leave the publisher marked as busy.
    EXPECT_FALSE(w.publisher->busy());

    // A log category of "none" needs no text, and an empty developer becomes "unknow".
    admin::PublishForm f = w.form("43");
    f.logCategory = admin::LogCategory::None;
    f.logText.clear();
    f.developer.clear();
    // An empty result means the form is accepted. The check also edits the form it is given, which
    // is how the developer name below gets filled in.
    EXPECT_EQ(admin::CheckPublishForm(f), "");
    EXPECT_EQ(f.developer, "unknow");
}

TEST(ModPublisher, NamesLoseTheCharactersThatBreakTheCatalogue)
{
    // The apostrophe, exclamation mark, comma and dot go while spaces stay. Catalogue fields are
    // separated by commas, so a comma in the name would shift the fields after it.
    EXPECT_EQ(admin::CleanModName("Tank's!Sound, Mk.2"), "TanksSound Mk2");
    EXPECT_EQ(admin::CleanModName("a_b;c+d?e:f\"g"), "abcdefg");

    PublishWorld w;
    admin::PublishForm f = w.form(w.reserve());
    f.modName = "Tank's!Sound, Mk.2";
    f.withOptions = false;
    ASSERT_TRUE(w.upload(f));
    EXPECT_TRUE(w.serverLines("Modlist_Server.txt").last().startsWith("TanksSound Mk2,43,Sounds,"));
}

TEST(ModPublisher, RepublishingReplacesTheLastLineOfItsNumberAndLogsAsAsked)
{
    // The mod's number stands twice; re-publishing with the kept number (a category change)
    // takes the last of them away and appends the new line. Log category "none" adds only the
    // day's heading, which is there already.
    PublishWorld w({}, "50",
        {"Battle Sound,43,Sounds,01.12.2026 10:00,Optional=NEIN", "Other,44,Sounds,x,Optional=NEIN",
            "Battle Sound,43,Sounds,02.12.2026 10:00,Optional=NEIN", "Last,45,Skins,y,Optional=JA"});
    // Today's heading is already in the log, so an upload that added it again would show up as an
    // extra line.
    support::TextFile::write(w.serverFolder + "/ServerLog.log", {"", today(), "Fixed: Other [Sounds]"},
        support::TextEncoding::Ansi);
    admin::PublishForm f = w.form("43");
    f.category = "Music";
    f.optional = true;
    f.withOptions = false;
    f.logCategory = admin::LogCategory::None;
    f.logText.clear();
    ASSERT_TRUE(w.upload(f));

    const QStringList catalogue = w.serverLines("Modlist_Server.txt");
    // Four lines before, one taken away and one appended, makes four again.
    ASSERT_EQ(catalogue.size(), 4);
    // The older line of 43, dated 01.12., survives; the one dated 02.12. was the last of its
    // number and is gone.
    EXPECT_EQ(catalogue.mid(0, 3),
        QStringList({"Battle Sound,43,Sounds,01.12.2026 10:00,Optional=NEIN", "Other,44,Sounds,x,Optional=NEIN",
            "Last,45,Skins,y,Optional=JA"}));
    EXPECT_TRUE(catalogue.last().startsWith("Battle Sound,43,Music,"));
    EXPECT_TRUE(catalogue.last().endsWith(",Optional=JA"));
    EXPECT_EQ(w.serverLines("ServerLog.log"), QStringList({"", today(), "Fixed: Other [Sounds]"}));
    EXPECT_EQ(w.serverLines("Setting_Server.txt").at(5), "50"); // the counter never goes down
}

TEST(ModPublisher, OptionsTheModNoLongerHasLeaveTheServer)
{
    // An earlier upload left 43.opt3; this one has "NO Options" and no XVM marker.
    PublishWorld w;
    // The local option template exists, so only the form's "no options" choice can keep 43.opt3
    // off the server and out of the archive.
    w.writeOptionTemplate("43");
    writeBytes(w.serverFolder + "/43.opt3", "ENABLED\r\n");
    admin::PublishForm f = w.form("43");
    f.withOptions = false;
    ASSERT_TRUE(w.upload(f));
    EXPECT_FALSE(w.serverFiles().contains("43.opt3"));
    const QString archive = w.world.root() + "/43.zip";
    QFile::copy(w.serverFolder + "/43.zip", archive);
    EXPECT_FALSE(support::archiveEntryNames(archive).contains("Files/43.opt3"));

    // With the XVM marker a marker-only definition goes instead.
    f.opensXvmWindow = true;
    ASSERT_TRUE(w.upload(f));
    const options::OptionDefinition marker = options::OptionDefinition::load(w.serverFolder + "/43.opt3");
    // The definition holds just enough lines to reach the marker, not the operator's local option
    // template.
    EXPECT_EQ(marker.lines.size(), options::FlagOnlyLineCount);
    EXPECT_EQ(marker.xvmFlag(), options::OpenXvmFlag);
}

TEST(ModPublisher, AResetCommandIsAddedToTheResetList)
{
    PublishWorld w;
    admin::PublishForm f = w.form("43");
    f.withOptions = false;
    f.resetCommand = true;
    ASSERT_TRUE(w.upload(f));
    // The second upload names an XVM variant, and its line starts with that name instead of the
    // mod number.
    f.resetXvmVariant = "Sirmods";
    ASSERT_TRUE(w.upload(f));
    const QStringList lines = w.serverLines("ConfigUpdateNew.txt");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.first(), "XXX,Blank");
    EXPECT_TRUE(lines.at(1).startsWith("43,"));
    EXPECT_TRUE(lines.at(2).startsWith("Sirmods,"));
    // section(',', 1) returns everything after the first comma. Only its presence is checked, not
    // its value.
    EXPECT_FALSE(lines.at(2).section(',', 1).isEmpty());
}

TEST(ModPublisher, ACutArchiveUploadChangesNoCatalogueAndKeepsTheOldArchive)
{
    support::FtpServerOptions options;
    options.cutUploadAfter = 20000;
    PublishWorld w(options, "40", {"Battle Sound,43,Sounds,01.12.2026 10:00,Optional=NEIN"});
    // Random bytes hardly compress, so the archive is sure to exceed the 20000 bytes after which
    // the server cuts the upload. A file of equal bytes could shrink below that limit and the
    // upload would succeed.
    writeBytes(w.publish + "/res_mods/1.24.0.0/big.bin", randomBytes(200000));
    writeBytes(w.serverFolder + "/43.zip", "the old archive");
    const QStringList before = w.serverLines("Modlist_Server.txt");
    admin::PublishForm f = w.form("43");
    f.withOptions = false;

    EXPECT_FALSE(w.upload(f));
    EXPECT_EQ(w.messages(), QStringList({"Exception Error"}));
    // The new archive must not take the place of the old one before its transfer is complete.
    EXPECT_EQ(w.serverBytes("43.zip"), "the old archive");
    EXPECT_EQ(w.serverLines("Modlist_Server.txt"), before);
    EXPECT_FALSE(w.temporaryNamesLeft());
    // The local multi-use list is also missing after the failure, so it does not describe an
    // archive that was never published.
    EXPECT_FALSE(QFileInfo::exists(w.data("Admin/MultiUse/43.inf")));
    EXPECT_FALSE(QFileInfo::exists(w.data("Admin/Upload")));
    EXPECT_FALSE(w.publisher->busy());
}

TEST(ModPublisher, PublishesToServersThatRefuseRenames)
{
    // The first pass refuses a rename onto an existing file, the second refuses renames
    // altogether. The old 43.zip makes sure the target name is taken in both.
    for (const bool renameOver : {true, false}) {
        support::FtpServerOptions options;
        options.noRenameOver = renameOver;
        options.noRename = !renameOver;
        PublishWorld w(options);
        writeBytes(w.serverFolder + "/43.zip", "the old archive");
        admin::PublishForm f = w.form("43");
        f.withOptions = false;
        ASSERT_TRUE(w.upload(f)) << renameOver;
        EXPECT_TRUE(w.serverLines("Modlist_Server.txt").last().startsWith("Battle Sound,43,"));
        EXPECT_NE(w.serverBytes("43.zip"), "the old archive");
        EXPECT_FALSE(w.temporaryNamesLeft());
    }
}

TEST(ModPublisher, TwoOperatorsPublishingAtOnceGetTwoNumbersAndTwoLines)
{
    support::FtpServerOptions options;
    // Slows the server's answers so that the two operators' jobs overlap.
    options.delayMs = 20;
    PublishWorld first(options, "40");
    // The second operator works on the same server from another copy of the program.
    TestWorld otherWorld;
    std::unique_ptr<core::AppContext> other = otherWorld.makeContext(builtinFor(first.server));
    otherWorld.useLibrary(*other);
    admin::ModPublisher otherPublisher(*other);
    otherPublisher.setLockTiming(PublishWorld::quickLocks());

    // Both spies exist before either request, so no reservation can be missed.
    QSignalSpy firstReserved(first.publisher.get(), &admin::ModPublisher::numberReserved);
    QSignalSpy otherReserved(&otherPublisher, &admin::ModPublisher::numberReserved);
    first.publisher->ReserveModNumber({});
    otherPublisher.ReserveModNumber({});
    // QSignalSpy::wait only notices signals that arrive while it waits. The second publisher may
    // finish during the first wait, so the count is looked at before waiting; the upload spies
    // below need the same.
    ASSERT_TRUE(firstReserved.count() > 0 || firstReserved.wait(60000));
    ASSERT_TRUE(otherReserved.count() > 0 || otherReserved.wait(60000));
    const QString a = firstReserved.first().first().toString();
    const QString b = otherReserved.first().first().toString();
    // Which operator comes first is open, hence the comparison as sets. The first gets 43, one
    // above the catalogue's 42, and the second gets 44.
    EXPECT_EQ(QSet<QString>({a, b}), QSet<QString>({"43", "44"}));

    admin::PublishForm f = first.form(a);
    f.withOptions = false;
    admin::PublishForm g = first.form(b);
    g.modName = "Other Sound";
    // The form comes from the same helper as the first one, so the log text has to be rebuilt to
    // name the other mod.
    g.logText = admin::ModLogEntry(admin::LogCategory::NewMod, g.modName, g.category);
    g.withOptions = false;
    QSignalSpy firstDone(first.publisher.get(), &admin::ModPublisher::uploadFinished);
    QSignalSpy otherDone(&otherPublisher, &admin::ModPublisher::uploadFinished);
    ASSERT_TRUE(first.publisher->Upload(f));
    ASSERT_TRUE(otherPublisher.Upload(g));
    ASSERT_TRUE(firstDone.count() > 0 || firstDone.wait(120000));
    ASSERT_TRUE(otherDone.count() > 0 || otherDone.wait(120000));
    EXPECT_TRUE(firstDone.first().first().toBool());
    EXPECT_TRUE(otherDone.first().first().toBool());

    const QStringList catalogue = first.serverLines("Modlist_Server.txt");
    ASSERT_EQ(catalogue.size(), 3);
    // section(',', 0, 1) keeps name and number, for example "Other Sound,44". The order of the two
    // new lines is not fixed.
    EXPECT_EQ(QSet<QString>({catalogue.at(1).section(',', 0, 1), catalogue.at(2).section(',', 0, 1)}),
        QSet<QString>({"Battle Sound," + a, "Other Sound," + b}));
    EXPECT_EQ(first.serverLines("Setting_Server.txt").at(5), "44");
    const QStringList serverLog = first.serverLines("ServerLog.log");
    // Both uploads log on the same day, yet the heading may stand there only once.
    EXPECT_EQ(serverLog.count(today()), 1);
    EXPECT_TRUE(serverLog.contains("New Mod: Battle Sound [Sounds]"));
    EXPECT_TRUE(serverLog.contains("New Mod: Other Sound [Sounds]"));
}

TEST(ModPublisher, DeletingAModKeepsItsTemplateFiles)
{
    PublishWorld w({}, "40",
        {"Battle Sound,43,Sounds,01.12.2026 10:00,Optional=NEIN", "Old Crosshair,42,Crosshairs,x,Optional=NEIN"});
    // 43-1.jpg is left out on purpose, so that the picture numbers have a gap.
    for (const QString &name : {"43.zip", "43-0.jpg", "43-2.jpg", "43.opt3", "43.mp3", "43.inf", "43.amt", "43.inc"})
        writeBytes(w.serverFolder + "/" + name, name.toUtf8());
    writeBytes(w.data("Admin/MultiUse/43.inf"), "res_mods\\a.xml\r\n");

    ASSERT_TRUE(w.deleteMod("43", admin::LogCategory::Remove, "Removed: Battle Sound [Sounds]"));
    EXPECT_EQ(w.messages(), QStringList({"OK, Deleted"}));
    // The archive, pictures, option definition and sound are gone, while 43.amt, 43.inc and 43.inf
    // remain.
    EXPECT_EQ(w.serverFiles(),
        QStringList({"43.amt", "43.inc", "43.inf", "Modlist_Server.txt", "ServerLog.log", "Setting_Server.txt"}));
    EXPECT_EQ(w.serverLines("Modlist_Server.txt"), QStringList({"Old Crosshair,42,Crosshairs,x,Optional=NEIN"}));
    EXPECT_EQ(w.serverLines("ServerLog.log"), QStringList({"", today(), "Removed: Battle Sound [Sounds]"}));
    EXPECT_FALSE(QFileInfo::exists(w.data("Admin/MultiUse/43.inf")));
    EXPECT_FALSE(w.server.log().contains("DELE /Brelan4/Varnok/43-1.jpg")); // only what is there
}

TEST(ModPublisher, LoadingATemplateFetchesAMissingOneFromTheServer)
{
    // The two flags say where 43.amt is placed before loading: in the local template folder, on
    // the server, or in neither.
    struct Case
    {
        QString modNumber;
        bool local, onServer;
        QStringList messages;
        bool loaded;
    };
    // An empty number and one with a path in it both end at "No ID", without the download attempt
    // that a missing template sets off.
    const QList<Case> cases = {
        {"43", true, false, {}, true},
        {"43", false, true, {"Template not found, trying downloading from Server...", "Download OK, try again."}, true},
        {"43", false, false,
            {"Template not found, trying downloading from Server...", "Template File doesnt exists on Sevrer!!!"},
            false},
        {"", false, false, {"No ID"}, false},
        {"../43", false, false, {"No ID"}, false},
    };
    for (const Case &c : cases) {
        PublishWorld w;
        options::PublishTemplate t;
        t.modName = "Battle Sound";
        t.modNumber = "43";
        t.category = "Sounds";
        if (c.local) {
            QDir().mkpath(w.data("Admin/Templates"));
            t.save(w.data("Admin/Templates/43.amt"));
        }
        if (c.onServer)
            t.save(w.serverFolder + "/43.amt");
        // The sound lies on the server in every case, so a template found locally must report it
        // as available too.
        writeBytes(w.serverFolder + "/43.mp3", "sound");
        // The outer optional tells whether the signal came at all, the inner one whether it
        // carried a template. A failed load must still answer, with an empty inner value.
        std::optional<std::optional<admin::LoadedTemplate>> answer;
        QObject::connect(w.publisher.get(), &admin::ModPublisher::templateLoaded,
            [&](const QString &, const std::optional<admin::LoadedTemplate> &loaded) { answer = loaded; });
        w.publisher->LoadTemplate(c.modNumber);
        w.waitIdle();
        ASSERT_TRUE(answer);
        const std::optional<admin::LoadedTemplate> result = *answer;
        EXPECT_EQ(w.messages(), c.messages) << c.modNumber.toStdString();
        ASSERT_EQ(result.has_value(), c.loaded);
        if (result) {
            EXPECT_EQ(result->uploadTemplate.modName, "Battle Sound");
            EXPECT_TRUE(result->soundAvailable);
        }
    }
}

TEST(ModPublisher, TheSoundPreviewIsReplacedAndDeleted)
{
    PublishWorld w;
    writeBytes(w.publish + "/preview.mp3", "new sound");
    w.publisher->ReplaceSound("43", w.publish + "/preview.mp3");
    w.waitIdle();
    // The file is stored under the mod's number, not under its local name preview.mp3.
    EXPECT_EQ(w.serverBytes("43.mp3"), "new sound");
    EXPECT_EQ(w.messages(), QStringList({"OK... uploaded as: 43.mp3"}));

    // Drops the upload's message so that the last check sees only the one from deleting.
    w.world.prompter.calls.clear();
    w.publisher->DeleteSound("43");
    w.waitIdle();
    EXPECT_FALSE(w.serverFiles().contains("43.mp3"));
    EXPECT_EQ(w.messages(), QStringList({"OK"}));
}
