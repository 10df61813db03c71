/*
 * Runs the console's page tools without their windows against a test FTP server and compares three
 * things: the files in the server's folder, the local copies in the data folder and the texts
 * shown to the operator. Each test builds its own PublishWorld, so no server state passes from one
 * test to the next. A tool's call only tells whether the action was started; its outcome can be
 * compared after finish() has waited for the tool. Files written straight into the server's folder
 * play the part of another operator who changes them behind the tool's back.
 */
#include "publish_world.h"

#include "admin/category_editor.h"
#include "admin/media_archives.h"
#include "admin/server_log_book.h"
#include "admin/server_log_editor.h"
#include "admin/server_settings_editor.h"
#include "admin/server_text_save.h"
#include "admin/start_message_editor.h"
#include "app/startup_steps.h"
#include "support/prompter.h"

namespace {

// Waits until the tool's action, and what it reports on the UI thread, has run.
void finish(const admin::ConsoleAction &tool)
{
    // The lambda holds the tool by reference, so the tool must outlive the wait. When no action is
    // running, the condition already holds.
    support::waitUntil([&tool] { return !tool.busy(); }, 10);
}

// The tool is built on the world's context, so a test has to declare its world first: locals are
// destroyed in reverse order, and the tool then goes before the context.
template <class Tool> std::unique_ptr<Tool> makeTool(PublishWorld &w)
{
    auto tool = std::make_unique<Tool>(*w.context);
    // Set before the tool is handed out, so that its first action already runs with the test's
    // timing.
    tool->setLockTiming(PublishWorld::quickLocks());
    return tool;
}

// A player's program against the same server: its start-up reads the start message.
app::StartMessage playerStart(PublishWorld &w)
{
    // The player gets a world and a context of its own, so the flag read below was set by this
    // start-up and not by anything the operator's side did.
    TestWorld player;
    auto context = player.makeContext(builtinFor(w.server));
    player.useLibrary(*context);
    auto main = w.server.connect();
    main->changeDirectory("/Brelan4/Varnok");
    app::StartMessage message = app::ApplyStartMessage(*context, *main);
    EXPECT_TRUE(message.present);
    // From here on "present" means "the start is blocked". That a message was found at all has
    // just been checked, so callers must not read the field as "there is a message".
    message.present = context->flags.ServerBlocked; // what the test wants to know
    return message;
}

} // namespace

// "Save" writes the page's values into the odd lines of a fresh copy; the captions stay as the
// server has them, and a counter that another operator raised meanwhile is not taken back.
TEST(ServerSettingsEditor, SaveChangesOnlyTheValueLinesAndNeverLowersTheCounter)
{
    PublishWorld w;
    QStringList server = w.serverLines("Setting_Server.txt");
    // This wording exists only in the server's file. It survives only if the save starts from a
    // freshly read copy and not from the list the context already holds.
    server[0] = "Varnok Version (as the server words it)";
    server[5] = "57"; // published meanwhile
    support::TextFile::write(w.serverFolder + "/Setting_Server.txt", server, support::TextEncoding::Ansi);

    admin::ServerSettingsValues values = admin::ServerSettingsFromLines(w.context->ServerSettings);
    // The keys are line numbers counted from zero, and only the odd ones are there: 32 lines give
    // the keys 1, 3, 5 and so on up to 31, which makes sixteen values.
    ASSERT_EQ(values.size(), 16);
    values[1] = "Varnok v 2.0.0";
    values[3] = "1.25.0.0";
    values[5] = "40"; // what the page showed
    values[11] = "Maintenance tonight";
    values[31] = "race 7";
    auto editor = makeTool<admin::ServerSettingsEditor>(w);
    QSignalSpy saved(editor.get(), &admin::ServerSettingsEditor::saved);
    ASSERT_TRUE(editor->Save(values));
    finish(*editor);

    QStringList expected = server;
    expected[1] = "Varnok v 2.0.0";
    expected[3] = "1.25.0.0";
    expected[11] = "Maintenance tonight";
    expected[31] = "race 7";
    EXPECT_EQ(w.serverLines("Setting_Server.txt"), expected);
    // After a save three copies have to agree: the server's file, the local file and the list in
    // the context, from which the page's next values are taken.
    EXPECT_EQ(support::TextFile::read(w.data("Setting_Server.txt")).lines, expected);
    EXPECT_EQ(w.context->ServerSettings, expected);
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(w.messages(), QStringList({"OK"}));

    // A higher counter typed on the page is taken.
    values[5] = "60";
    // The server still holds 57 after the first save, so 60 is the larger number and is written
    // this time.
    ASSERT_TRUE(editor->Save(values));
    finish(*editor);
    EXPECT_EQ(w.serverLines("Setting_Server.txt").at(5), "60");
    // Uploads arrive under another name and are then renamed to the final one, so a name left
    // behind would mean that a save did not finish its work.
    EXPECT_FALSE(w.temporaryNamesLeft());
}

TEST(ServerSettingsEditor, AShortListIsRefusedNamingTheMissingLines)
{
    PublishWorld w;
    const QStringList shortList = w.serverLines("Setting_Server.txt").mid(0, 30);
    support::TextFile::write(w.serverFolder + "/Setting_Server.txt", shortList, support::TextEncoding::Ansi);
    // Bytes are kept and not lines, so that a rewrite with the same text but other line ends or
    // another encoding would be noticed too.
    const QByteArray before = w.serverBytes("Setting_Server.txt");

    auto editor = makeTool<admin::ServerSettingsEditor>(w);
    QSignalSpy saved(editor.get(), &admin::ServerSettingsEditor::saved);
    // Save() still returns true here: how long the server's list is becomes known only while the
    // action runs. The refusal therefore shows as a message and as a missing saved signal.
    ASSERT_TRUE(editor->Save(admin::ServerSettingsFromLines(w.context->ServerSettings)));
    finish(*editor);
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(w.serverBytes("Setting_Server.txt"), before);
    ASSERT_EQ(w.messages().size(), 1);
    EXPECT_EQ(w.messages().first(),
        "Setting_Server.txt on the server has only 30 lines: lines 30, 31 missing. Nothing was saved.");

    // A counter that is no number is refused as well.
    support::TextFile::write(
        w.serverFolder + "/Setting_Server.txt", w.context->ServerSettings, support::TextEncoding::Ansi);
    admin::ServerSettingsValues values = admin::ServerSettingsFromLines(w.context->ServerSettings);
    // The second character is the letter O, not a zero. The server's list was made complete again
    // first, so the length check passes and the number check is the one that refuses.
    values[5] = "4O";
    ASSERT_TRUE(editor->Save(values));
    finish(*editor);
    EXPECT_EQ(w.messages().last(), "The Mod ID count must be a number. Nothing was saved.");
    EXPECT_EQ(w.serverLines("Setting_Server.txt"), w.context->ServerSettings);
}

// Publishing writes the settings page's program and game versions (step 2b) beside the counter.
TEST(ServerSettingsEditor, PublishingWritesThePagesVersions)
{
    PublishWorld w;
    const QString n = w.reserve();
    admin::PublishForm form = w.form(n);
    form.programVersion = "Varnok v 2.1.0";
    form.gameVersion = "1.26.0.0";
    ASSERT_TRUE(w.upload(form));
    const QStringList lines = w.serverLines("Setting_Server.txt");
    EXPECT_EQ(lines.at(1), "Varnok v 2.1.0");
    EXPECT_EQ(lines.at(3), "1.26.0.0");
    EXPECT_EQ(lines.at(5), n);
    // Lines the form says nothing about, captions as well as values, have to come through the
    // publish unchanged.
    EXPECT_EQ(lines.at(0), "caption 0");
    EXPECT_EQ(lines.at(7), "value 7");
}

TEST(ServerSettingsEditor, GameSettingsFileAndServerReplayRoundTrip)
{
    PublishWorld w;
    auto editor = makeTool<admin::ServerSettingsEditor>(w);
    QStringList statuses;
    QObject::connect(editor.get(), &admin::ServerSettingsEditor::gameSettingsStatus,
        [&](const QString &status) { statuses << status; });
    // Random bytes instead of text: a transfer that translated line ends or characters would most
    // likely change them and fail the comparison.
    const QByteArray settings = randomBytes(1500);
    writeBytes(w.world.root() + "/modsettings.dat", settings);

    ASSERT_TRUE(editor->CheckGameSettings());
    finish(*editor);
    ASSERT_TRUE(editor->UploadGameSettings(w.world.root() + "/modsettings.dat"));
    finish(*editor);
    EXPECT_EQ(w.serverBytes("modsettings.dat"), settings);
    ASSERT_TRUE(editor->DeleteGameSettings());
    finish(*editor);
    EXPECT_FALSE(QFileInfo::exists(w.serverFolder + "/modsettings.dat"));
    ASSERT_TRUE(editor->DeleteGameSettings()); // nothing there: no error
    finish(*editor);
    // One status for each of the four actions so far: check, upload, delete and the delete that
    // found nothing.
    ASSERT_EQ(statuses.size(), 4);
    const QRegularExpression time(R"(\d\d:\d\d:\d\d$)");
    // The time at the end differs from run to run, so only its form is checked here and only the
    // beginning of the text below.
    for (const QString &status : statuses)
        EXPECT_TRUE(time.match(status).hasMatch()) << status.toStdString();
    EXPECT_TRUE(statuses[0].startsWith("STATUS: modsetting.dat NOT FOUND ! - "));
    EXPECT_TRUE(statuses[1].startsWith("STATUS: modsetting.dat exists on Server - "));
    EXPECT_TRUE(statuses[2].startsWith("STATUS: modsetting.dat NOT FOUND ! - "));
    // The game settings actions answer through the status signal alone. The replay actions below
    // answer with messages, which is why exactly two "OK" are expected at the end.
    EXPECT_TRUE(w.messages().isEmpty());

    const QByteArray replay = randomBytes(4000);
    writeBytes(w.world.root() + "/battle.wotreplay", replay);
    ASSERT_TRUE(editor->UploadServerReplay(w.world.root() + "/battle.wotreplay"));
    finish(*editor);
    EXPECT_EQ(w.serverBytes("server.wotreplay"), replay);
    ASSERT_TRUE(editor->DeleteServerReplay());
    finish(*editor);
    EXPECT_FALSE(QFileInfo::exists(w.serverFolder + "/server.wotreplay"));
    EXPECT_EQ(w.messages(), QStringList({"OK", "OK"}));
}

// A blocking message is the text, "BLOCK" and an empty line; the status check and a player's
// start-up both see the block. An allowing one lets players start.
TEST(StartMessageEditor, BlockingAndAllowingMessagesReachThePlayers)
{
    PublishWorld w;
    auto editor = makeTool<admin::StartMessageEditor>(w);
    QList<admin::StartMessageStatus> statuses;
    QObject::connect(editor.get(), &admin::StartMessageEditor::messageStatus,
        [&](const admin::StartMessageStatus &status) { statuses << status; });

    // No option chosen: the operator is asked for one, nothing is written.
    EXPECT_FALSE(editor->SaveMessage(std::nullopt, "Maintenance"));
    // The refusal comes from the call itself, before any action starts, so there is nothing to
    // wait for.
    EXPECT_EQ(w.messages(), QStringList({"Choose one of the \"Message Options\" first: allow or block the start."}));
    EXPECT_FALSE(QFileInfo::exists(w.serverFolder + "/startmessage.txt"));

    ASSERT_TRUE(editor->SaveMessage(admin::StartMessageOption::Block, "Maintenance\nBack at 20:00"));
    finish(*editor);
    EXPECT_EQ(w.messages().last(), "OK");
    EXPECT_EQ(w.serverLines("startmessage.txt"), QStringList({"Maintenance", "Back at 20:00", "BLOCK", ""}));
    // The operator's local copy has to match the server's file line by line, the option word and
    // the empty last line included.
    EXPECT_EQ(support::TextFile::read(w.data("Admin/startmessageadmin.txt")).lines, w.serverLines("startmessage.txt"));
    ASSERT_TRUE(editor->CheckMessage());
    finish(*editor);
    ASSERT_EQ(statuses.size(), 1);
    // The status text joins the file's lines and keeps the option word, but drops the empty line
    // after it.
    EXPECT_EQ(statuses[0].text, "Maintenance\nBack at 20:00\nBLOCK");
    EXPECT_EQ(statuses[0].allowed, "Start of Varnok allowed: !!! NO !!!");
    app::StartMessage seen = playerStart(w);
    EXPECT_TRUE(seen.present) << "the player's start is blocked";
    // The player is shown the message alone: the word "BLOCK" only steers the start and must not
    // appear in the text.
    EXPECT_EQ(seen.text, QStringList({"Maintenance", "Back at 20:00"}));

    // The umlauts and the sharp s lie outside ASCII, so this message also checks that the text
    // survives the file's encoding on its way to the server and to the player.
    ASSERT_TRUE(editor->SaveMessage(admin::StartMessageOption::Allow, "Größere Änderungen"));
    finish(*editor);
    // Unlike a blocking message, an allowing one has no empty line after the option word, so the
    // file has two lines here.
    EXPECT_EQ(w.serverLines("startmessage.txt"), QStringList({"Größere Änderungen", "ALLOW"}));
    ASSERT_TRUE(editor->CheckMessage());
    finish(*editor);
    ASSERT_EQ(statuses.size(), 2);
    EXPECT_EQ(statuses[1].allowed, "Start of Varnok allowed: YES");
    seen = playerStart(w);
    EXPECT_FALSE(seen.present);
    EXPECT_EQ(seen.text, QStringList({"Größere Änderungen"}));

    ASSERT_TRUE(editor->RemoveMessage());
    finish(*editor);
    EXPECT_EQ(w.messages().last(), "OK deleted");
    EXPECT_FALSE(QFileInfo::exists(w.serverFolder + "/startmessage.txt"));
    EXPECT_FALSE(QFileInfo::exists(w.data("Admin/startmessageadmin.txt")));
    // Removing again still starts an action and returns true; that there was nothing to delete is
    // learned from the server and reported as a message.
    ASSERT_TRUE(editor->RemoveMessage());
    finish(*editor);
    EXPECT_EQ(w.messages().last(), "Cant delete... no message on server exists?");
    ASSERT_TRUE(editor->CheckMessage());
    finish(*editor);
    ASSERT_EQ(statuses.size(), 3);
    EXPECT_TRUE(statuses[2].text.startsWith("NO MESSAGE ON SERVER! ")) << statuses[2].text.toStdString();
    // Without a message there is neither a yes nor a no to show, so the second text stays empty.
    EXPECT_TRUE(statuses[2].allowed.isEmpty());
}

// The picture is stored as startmessage.png whatever its format; the sound as defservready.mp3.
TEST(StartMessageEditor, PictureAndReadySoundRoundTrip)
{
    PublishWorld w;
    auto editor = makeTool<admin::StartMessageEditor>(w);
    QStringList pictures;
    QObject::connect(
        editor.get(), &admin::StartMessageEditor::pictureChanged, [&](const QString &file) { pictures << file; });
    // The content begins the way a JPEG file does and must come back byte for byte under the .png
    // name: the picture is renamed, not converted.
    const QByteArray jpeg = "\xFF\xD8\xFF\xE0" + randomBytes(2000);
    writeBytes(w.world.root() + "/banner.jpg", jpeg);

    ASSERT_TRUE(editor->UploadPicture(w.world.root() + "/banner.jpg"));
    finish(*editor);
    EXPECT_EQ(w.serverBytes("startmessage.png"), jpeg);
    ASSERT_TRUE(editor->CheckPicture());
    finish(*editor);
    EXPECT_EQ(readBytes(w.data("Admin/startmessageadmin.png")), jpeg);
    ASSERT_TRUE(editor->DeletePicture());
    finish(*editor);
    EXPECT_FALSE(QFileInfo::exists(w.serverFolder + "/startmessage.png"));
    ASSERT_TRUE(editor->DeletePicture());
    finish(*editor);
    ASSERT_TRUE(editor->CheckPicture());
    finish(*editor);
    EXPECT_FALSE(QFileInfo::exists(w.data("Admin/startmessageadmin.png")));
    // An upload announces the operator's own file, a successful check the downloaded copy, and an
    // empty name says that there is no picture to show. Five actions give four signals.
    EXPECT_EQ(pictures, QStringList({w.world.root() + "/banner.jpg", w.data("Admin/startmessageadmin.png"), "", ""}));
    // The upload and the successful check post no message; these three come from the two deletes
    // and the last check.
    EXPECT_EQ(w.messages(), QStringList({"Deleted", "Error or allready deleted", "No Picture on Server"}));

    const QByteArray sound = randomBytes(3000);
    writeBytes(w.world.root() + "/ready.mp3", sound);
    ASSERT_TRUE(editor->UploadReadySound(w.world.root() + "/ready.mp3"));
    finish(*editor);
    EXPECT_EQ(w.serverBytes("defservready.mp3"), sound);
    EXPECT_EQ(w.messages().last(), "OK");
}

// The status signal answers only the checks here, while uploads and deletes answer with messages.
// That is why three kinds of action on MAP.zip give two statuses and two messages.
TEST(MediaArchives, PreviewAndRaceArchivesRoundTrip)
{
    PublishWorld w;
    auto media = makeTool<admin::MediaArchives>(w);
    QStringList statuses;
    QObject::connect(
        media.get(), &admin::MediaArchives::previewStatus, [&](const QString &status) { statuses << status; });
    const QByteArray archive = randomBytes(6000);
    writeBytes(w.world.root() + "/MAP.zip", archive);

    ASSERT_TRUE(media->CheckPreviewArchive());
    finish(*media);
    ASSERT_TRUE(media->UploadPreviewArchive(w.world.root() + "/MAP.zip"));
    finish(*media);
    EXPECT_EQ(w.serverBytes("MAP.zip"), archive);
    ASSERT_TRUE(media->CheckPreviewArchive());
    finish(*media);
    ASSERT_TRUE(media->DeletePreviewArchive());
    finish(*media);
    EXPECT_FALSE(QFileInfo::exists(w.serverFolder + "/MAP.zip"));
    ASSERT_EQ(statuses.size(), 2);
    EXPECT_TRUE(statuses[0].startsWith("STATUS: MAP.zip NOT FOUND (Service Disabled) ! - "));
    EXPECT_TRUE(statuses[1].startsWith("STATUS: MAP.zip exists on Server - "));
    EXPECT_EQ(w.messages(), QStringList({"Upload OK", "OK Deleted"}));

    // The race archive gets its folder on a server that never had one, and is replaced after.
    const QByteArray race = randomBytes(5000);
    writeBytes(w.world.root() + "/race.zip", race);
    ASSERT_TRUE(media->UploadRaceArchive(w.world.root() + "/race.zip"));
    finish(*media);
    EXPECT_EQ(w.serverBytes("race/race.zip"), race);
    // The second archive differs in content and is 100 bytes longer, so neither the old file nor a
    // mixture of both could pass as the new one.
    const QByteArray newer = randomBytes(5100);
    writeBytes(w.world.root() + "/race.zip", newer);
    ASSERT_TRUE(media->UploadRaceArchive(w.world.root() + "/race.zip"));
    finish(*media);
    EXPECT_EQ(w.serverBytes("race/race.zip"), newer);
    // The first two messages belong to the preview archive above and are skipped.
    EXPECT_EQ(w.messages().mid(2), QStringList({"OK", "OK"}));
}

// The console's pages share one connection: while one page's action holds it, another page's
// action is refused with a message and can start once the first has ended.
TEST(ConsoleAction, APageWaitsWhileAnotherPageHoldsTheConnection)
{
    PublishWorld w;
    auto media = makeTool<admin::MediaArchives>(w);
    auto message = makeTool<admin::StartMessageEditor>(w);
    // The file is large so that its upload is still running when the next two calls are made. For
    // the same reason no finish() may stand between them.
    writeBytes(w.world.root() + "/MAP.zip", randomBytes(200000));
    ASSERT_TRUE(media->UploadPreviewArchive(w.world.root() + "/MAP.zip"));
    EXPECT_FALSE(media->CheckPreviewArchive()) << "one action at a time per tool";
    EXPECT_FALSE(message->SaveMessage(admin::StartMessageOption::Allow, "Hello"));
    // Two calls were refused, but there is one message: the second action of the same tool is
    // turned down silently, and only the other page's tells the operator to wait.
    EXPECT_EQ(w.messages(), QStringList({"Please wait until the running server action has finished."}));
    finish(*media);
    ASSERT_TRUE(message->SaveMessage(admin::StartMessageOption::Allow, "Hello"));
    finish(*message);
    // The refused calls must not have disturbed the running upload, so the whole file is compared.
    EXPECT_EQ(w.serverBytes("MAP.zip"), readBytes(w.world.root() + "/MAP.zip"));
    EXPECT_EQ(w.serverLines("startmessage.txt"), QStringList({"Hello", "ALLOW"}));
}

// "Save Cat List" uploads the category list, then the single categories; a name that would
// split catalogue lines is refused; a list another operator changed is overwritten only when
// the operator says so.
TEST(CategoryEditor, SavesBothListsRefusesBadNamesAndAsksWhenTheServerChanged)
{
    PublishWorld w;
    support::TextFile::write(w.serverFolder + "/Categorys_Server.txt", {"Sounds", "Maps"}, support::TextEncoding::Ansi);
    support::TextFile::write(w.serverFolder + "/SC.txt", {"Maps"}, support::TextEncoding::Ansi);
    auto editor = makeTool<admin::CategoryEditor>(w);
    QSignalSpy saved(editor.get(), &admin::CategoryEditor::saved);

    // The first two arguments are the new lists, the last two the lists as the page loaded them.
    // Comparing the loaded ones with the server's files shows whether somebody else changed them.
    // Names are checked before anything starts, so the call returns false at once.
    EXPECT_FALSE(editor->SaveCategoryLists({"Sounds", "a,b"}, {"Maps"}, {"Sounds", "Maps"}, {"Maps"}));
    EXPECT_FALSE(editor->SaveCategoryLists({"Sounds", "Tank \"Skins\""}, {}, {"Sounds", "Maps"}, {"Maps"}));
    EXPECT_EQ(w.messages(),
        QStringList({"A category name cannot hold \",\" or a quote: a,b",
            "A category name cannot hold \",\" or a quote: Tank \"Skins\""}));
    EXPECT_EQ(w.serverLines("Categorys_Server.txt"), QStringList({"Sounds", "Maps"}));

    ASSERT_TRUE(editor->SaveCategoryLists(
        {"Sounds", "Maps", "Crosshairs"}, {"Maps", "Crosshairs"}, {"Sounds", "Maps"}, {"Maps"}));
    finish(*editor);
    EXPECT_EQ(w.serverLines("Categorys_Server.txt"), QStringList({"Sounds", "Maps", "Crosshairs"}));
    EXPECT_EQ(w.serverLines("SC.txt"), QStringList({"Maps", "Crosshairs"}));
    EXPECT_EQ(support::TextFile::read(w.data("Categorys_Server.txt")).lines, w.serverLines("Categorys_Server.txt"));
    EXPECT_EQ(support::TextFile::read(w.data("SC.txt")).lines, w.serverLines("SC.txt"));
    ASSERT_EQ(saved.count(), 1);
    // The signal is sent whether or not the lists were written; its argument tells which: true
    // here, false after the declined save below.
    EXPECT_TRUE(saved.last().first().toBool());
    EXPECT_EQ(w.messages().last(), "OK");
    const QString log = w.server.log();
    // A file gets its final name with the rename, so the order of the two renames in the server's
    // log is the order in which the lists took effect.
    const qsizetype categoriesStored = log.indexOf(QRegularExpression("<- RNTO \\S*/Categorys_Server.txt"));
    const qsizetype singlesStored = log.indexOf(QRegularExpression("<- RNTO \\S*/SC.txt"));
    // indexOf() gives -1 when nothing is found, and -1 is less than any position: without this
    // check the comparison below would pass even if the category list had never been stored.
    ASSERT_GE(categoriesStored, 0) << log.toStdString();
    EXPECT_LT(categoriesStored, singlesStored) << "categories first";

    // Another operator changed the single categories meanwhile: "No" keeps both lists as the
    // server has them (never one of the two), "Yes" replaces both.
    support::TextFile::write(w.serverFolder + "/SC.txt", {"Maps", "Crosshairs", "Skins"}, support::TextEncoding::Ansi);
    // The answer has to be queued before the save, because the question is asked while the action
    // runs.
    w.world.prompter.queueAnswer(support::Prompter::No);
    ASSERT_TRUE(editor->SaveCategoryLists(
        {"Sounds", "Maps"}, {"Maps"}, {"Sounds", "Maps", "Crosshairs"}, {"Maps", "Crosshairs"}));
    finish(*editor);
    EXPECT_EQ(w.messages().last(), admin::ServerTextChangedQuestion("SC.txt"));
    // Only SC.txt differed from what was loaded, yet this list stays as well. Both files therefore
    // have to be compared before the first one is written.
    EXPECT_EQ(w.serverLines("Categorys_Server.txt"), QStringList({"Sounds", "Maps", "Crosshairs"}));
    EXPECT_EQ(w.serverLines("SC.txt"), QStringList({"Maps", "Crosshairs", "Skins"}));
    EXPECT_FALSE(saved.last().first().toBool());

    w.world.prompter.queueAnswer(support::Prompter::Yes);
    ASSERT_TRUE(editor->SaveCategoryLists(
        {"Sounds", "Maps"}, {"Maps"}, {"Sounds", "Maps", "Crosshairs"}, {"Maps", "Crosshairs"}));
    finish(*editor);
    EXPECT_EQ(w.serverLines("Categorys_Server.txt"), QStringList({"Sounds", "Maps"}));
    EXPECT_EQ(w.serverLines("SC.txt"), QStringList({"Maps"}));
    EXPECT_TRUE(saved.last().first().toBool());
}

// "Save changes" writes the edited log; when an upload added an entry since "Load", the
// operator is asked first.
TEST(ServerLogEditor, LoadAndSaveAskWhenTheLogChangedMeanwhile)
{
    PublishWorld w;
    support::TextFile::write(
        w.serverFolder + "/ServerLog.log", {"", " 01.12.2026", "New Mod: A [Sounds]"}, support::TextEncoding::Ansi);
    auto editor = makeTool<admin::ServerLogEditor>(w);
    QSignalSpy loaded(editor.get(), &admin::ServerLogEditor::loaded);
    ASSERT_TRUE(editor->Load());
    finish(*editor);
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(loaded.first().first().toStringList(), QStringList({"", " 01.12.2026", "New Mod: A [Sounds]"}));
    // The local copy ends each line with a carriage return and a line feed, the last one included.
    EXPECT_EQ(readBytes(w.data("ServerLog.log")), "\r\n 01.12.2026\r\nNew Mod: A [Sounds]\r\n");

    ASSERT_TRUE(editor->Save({"", " 01.12.2026", "New Mod: A [Sounds] (fixed text)"}));
    finish(*editor);
    EXPECT_EQ(w.serverLines("ServerLog.log"), QStringList({"", " 01.12.2026", "New Mod: A [Sounds] (fixed text)"}));
    // Nobody touched the log between loading and saving, so no question was asked and "OK" is the
    // only message.
    EXPECT_EQ(w.messages(), QStringList({"OK"}));

    // A publish wrote its entry meanwhile; declining keeps it.
    const QString n = w.reserve();
    ASSERT_TRUE(w.upload(w.form(n)));
    // Taken after the publish, so it holds the edited entry and the new one: this is what a
    // declined save must leave in place.
    const QStringList published = w.serverLines("ServerLog.log");
    // The log had three lines before. If the publish had added none, there would be no change to
    // ask about and the rest of the test would prove nothing.
    ASSERT_GT(published.size(), 3);
    w.world.prompter.queueAnswer(support::Prompter::No);
    ASSERT_TRUE(editor->Save({"", " 01.12.2026", "only this"}));
    finish(*editor);
    EXPECT_EQ(w.messages().last(), admin::ServerTextChangedQuestion("ServerLog.log"));
    EXPECT_EQ(w.serverLines("ServerLog.log"), published);
}
