/*
 * Runs the logic behind the skins page against a test server and checks the server's folders and
 * files after each action. TreeWorld connects to the signals of SkinTreeAdmin and stores what they
 * bring: listings and states are overwritten, while progress texts and added or removed entries
 * accumulate. Actions run asynchronously, so a test calls, waits with idle() and then compares the
 * stored results with the disk. How many levels of a SkinTreeChoice are filled, from country
 * through type and tank to file, decides what an action works on.
 */
#include "admin/server_log_book.h"
#include "admin/skin_tree_admin.h"
#include "skins/skin_fixture.h"
#include "support/archive.h"

#include <QDirIterator>
#include <gtest/gtest.h>

namespace {

const admin::SkinTreeChoice Germany {"Germany"};
const admin::SkinTreeChoice Heavy {"Germany", "Heavy"};
const admin::SkinTreeChoice Tiger {"Germany", "Heavy", "Tiger"};

// The "Skins" page's logic on a server with Germany/Heavy/Tiger and its results as they came.
struct TreeWorld : SkinWorld
{
    admin::SkinTreeAdmin tree {*context};
    // Stays unset until a skinsState signal arrives, so "no answer" can be told from "off".
    std::optional<bool> on;
    QStringList countriesShown, types, tanks, files, progress, removedFiles;
    std::optional<admin::SkinPreview> preview;
    QList<admin::SkinTreeChoice> removedFolders;
    QStringList addedFolders;
    QMap<int, QString> pictures;
    QString path;
    QString uploads = world.root() + "/Skins";

    // The options reach the test server through SkinWorld, which lets a test ask for a server that
    // breaks uploads off.
    explicit TreeWorld(support::FtpServerOptions options = {})
        : SkinWorld(options)
    {
        countries({"Germany", "Soviet"});
        QDir().mkpath(skins("Germany/Heavy/Tiger/IMG"));
        QDir().mkpath(skins("Soviet"));
        QDir().mkpath(uploads);
        using T = admin::SkinTreeAdmin;
        QObject::connect(&tree, &T::skinsState, [this](bool s) { on = s; });
        QObject::connect(&tree, &T::countriesLoaded, [this](const QStringList &c) { countriesShown = c; });
        QObject::connect(&tree, &T::typesListed, [this](const QStringList &l) { types = l; });
        QObject::connect(&tree, &T::tanksListed, [this](const QStringList &l) { tanks = l; });
        QObject::connect(&tree, &T::filesListed, [this](const QStringList &l) { files = l; });
        QObject::connect(&tree, &T::previewLoaded, [this](const admin::SkinPreview &p) { preview = p; });
        // Stores parent and name as one path: Heavy with "Tiger II" becomes "Germany/Heavy/Tiger
        // II".
        QObject::connect(&tree, &T::folderAdded,
            [this](const admin::SkinTreeChoice &p, const QString &name) { addedFolders << p.folder() + "/" + name; });
        QObject::connect(&tree, &T::folderRemoved, [this](const admin::SkinTreeChoice &c) { removedFolders << c; });
        QObject::connect(&tree, &T::pathChosen, [this](const QString &p) { path = p; });
        QObject::connect(&tree, &T::pictureChanged, [this](int n, const QString &f) { pictures[n] = f; });
        QObject::connect(&tree, &T::progress, [this](const QString &t) { progress << t; });
        QObject::connect(&tree, &T::fileRemoved, [this](const QString &f) { removedFiles << f; });
    }
    void idle() const
    {
        support::waitUntil([this] { return !tree.busy(); }, 10);
    }
    // The message boxes shown, without the file dialogs.
    QStringList boxes() const
    {
        QStringList texts;
        for (const auto &call : world.prompter.calls)
            if (call.type == support::ScriptedPrompter::CallType::Message)
                texts << call.text;
        return texts;
    }
    // A missing file reads as an empty list, so tests that care about the difference also check
    // that the file exists.
    QStringList countryFile() const
    {
        return QFileInfo::exists(skins("Country.txt")) ? support::TextFile::read(skins("Country.txt")).lines
                                                       : QStringList();
    }
    QStringList serverLog() const
    {
        return QFileInfo::exists(serverRoot + "/ServerLog.log")
            ? support::TextFile::read(serverRoot + "/ServerLog.log").lines
            : QStringList();
    }
    // "Upload File" of uploads/<skin>.wotmod into Germany/Heavy/Tiger.
    void uploadFile(const QString &skin, bool addToLog)
    {
        // Random bytes hardly shrink when zipped, so the archive stays well above the 10000 at
        // which the failing upload test cuts the transfer.
        writeBytes(uploads + "/" + skin + ".wotmod", randomBytes(30000));
        // Must be queued before UploadFile, which asks for the file; with nothing queued the
        // dialog counts as cancelled.
        world.prompter.queuePick(uploads + "/" + skin + ".wotmod");
        tree.UploadFile(Tiger, addToLog);
        idle();
    }
    admin::SkinTreeChoice skinFile(const QString &file) const
    {
        admin::SkinTreeChoice choice = Tiger;
        choice.file = file;
        return choice;
    }
};

} // namespace

TEST(SkinTreeAdmin, OffDeletesTheCountryListAndOnUploadsTheListStillShown)
{
    TreeWorld w;
    w.tree.PageShown();
    w.idle();
    EXPECT_EQ(w.on, true);
    EXPECT_EQ(w.countriesShown, QStringList({"Germany", "Soviet"}));

    // Switching off deletes Country.txt, so its presence on the server is the on/off state itself.
    // PageShown below reads the same answer back from the server.
    w.tree.SetSkinsOn(false, w.countriesShown);
    w.idle();
    EXPECT_EQ(w.on, false);
    EXPECT_FALSE(QFileInfo::exists(w.skins("Country.txt")));
    w.tree.PageShown();
    w.idle();
    EXPECT_EQ(w.on, false);

    // Without countries there is nothing to write, so no Country.txt appears and the reported
    // state remains off.
    w.tree.SetSkinsOn(true, {});
    w.idle();
    EXPECT_EQ(w.on, false) << "an empty list leaves skins off";
    EXPECT_FALSE(QFileInfo::exists(w.skins("Country.txt")));

    // The caller has to supply the list, because the server's copy was deleted when skins went
    // off.
    w.tree.SetSkinsOn(true, {"Germany", "Soviet"});
    w.idle();
    EXPECT_EQ(w.on, true);
    EXPECT_EQ(w.countryFile(), QStringList({"Germany", "Soviet"}));
    EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join(" | ").toStdString();
}

TEST(SkinTreeAdmin, ACountryAddedGetsItsFolderAndLineAndRemovingItKeepsTheFolder)
{
    TreeWorld w;
    // These inputs are dropped without a message: the check below finds one message, and that
    // belongs to "../x".
    for (const QString &ignored : {"", "Text...", "  "})
        w.tree.AddCountry(ignored);
    w.tree.AddCountry("../x");
    w.idle();
    EXPECT_EQ(w.messages(), QStringList({"Country: \"../x\" cannot be a folder or file name"}));
    w.tree.AddCountry("France");
    w.idle();
    EXPECT_TRUE(QFileInfo(w.skins("France")).isDir());
    EXPECT_EQ(w.countryFile(), QStringList({"Germany", "Soviet", "France"}));
    // The list sent by the signal matches the file, with the new country appended at the end.
    EXPECT_EQ(w.countriesShown, w.countryFile());

    w.tree.RemoveCountry("Soviet");
    w.idle();
    EXPECT_EQ(w.countryFile(), QStringList({"Germany", "France"}));
    // Removing a country takes away its line in Country.txt; the folder stays on the server.
    EXPECT_TRUE(QFileInfo(w.skins("Soviet")).isDir());
    w.world.prompter.calls.clear();
    w.tree.RemoveCountry("");
    EXPECT_EQ(w.messages(), QStringList({"Nothing selected"}));
    EXPECT_FALSE(QFileInfo::exists(w.serverRoot + "/Admin/publish.lock"));
}

TEST(SkinTreeAdmin, ChoicesListFoldersThenFilesAndUnsafeNamesAreLeftOut)
{
    TreeWorld w;
    QDir().mkpath(w.skins("Germany/Medium"));
    // A backslash is an ordinary character in a POSIX file name but a separator on Windows, where
    // this folder name would lead out of Germany. It has to be missing from the types and is
    // logged once.
    QDir().mkpath(w.skins("Germany/..\\x"));
    // A plain file beside the type folders must not be listed as a type.
    writeBytes(w.skins("Germany/notes.txt"), "a file");
    writeBytes(w.skins("Germany/Heavy/Tiger/Desert.zip"), "zip");
    writeBytes(w.skins("Germany/Heavy/Tiger/Winter.zip"), "zip");
    w.tree.Choose(Germany);
    w.idle();
    EXPECT_EQ(w.types, QStringList({"Heavy", "Medium"}));
    w.tree.Choose(Heavy);
    w.idle();
    EXPECT_EQ(w.tanks, QStringList({"Tiger"}));
    w.tree.Choose(Tiger);
    w.idle();
    // The tank's IMG folder is on the server as well but does not show up, since this level lists
    // files.
    EXPECT_EQ(w.files, QStringList({"Desert.zip", "Winter.zip"}));
    EXPECT_EQ(w.logLines().filter("not a folder or file name").size(), 1);

    // Quick clicks wait their turn: the last choice's folders are shown last.
    QDir().mkpath(w.skins("Soviet/Medium"));
    QSignalSpy listed(&w.tree, &admin::SkinTreeAdmin::typesListed);
    w.tree.Choose(Germany);
    w.tree.Choose({"Soviet"});
    w.idle();
    // The second choice does not cancel the first: both listings arrive, in the order of the
    // calls, so types ends with Soviet's.
    EXPECT_EQ(listed.size(), 2);
    EXPECT_EQ(w.types, QStringList({"Medium"}));
}

TEST(SkinTreeAdmin, ANewTankHasItsImgFolderAndANonEmptyTypeIsRefusedByTheServer)
{
    TreeWorld w;
    // Below a type the new folder is a tank, and it gets an IMG folder for the side files of its
    // skins. Below a country, as with "Light", it is a type and gets none.
    w.tree.AddFolder(Heavy, "Tiger II");
    w.idle();
    EXPECT_TRUE(QFileInfo(w.skins("Germany/Heavy/Tiger II/IMG")).isDir());
    EXPECT_EQ(w.addedFolders, QStringList({"Germany/Heavy/Tiger II"}));
    w.tree.AddFolder(Germany, "Light");
    w.idle();
    EXPECT_TRUE(QFileInfo(w.skins("Germany/Light")).isDir());
    EXPECT_FALSE(QFileInfo::exists(w.skins("Germany/Light/IMG")));
    // If the slash were passed on, this could create a folder "a" with "b" inside; the name is
    // refused instead.
    w.tree.AddFolder(Germany, "a/b");
    w.idle();
    EXPECT_FALSE(QFileInfo::exists(w.skins("Germany/a")));

    w.world.prompter.calls.clear();
    // Heavy still holds Tiger and Tiger II, so the server refuses to remove it. The operator gets
    // one message and no folderRemoved is sent, which would otherwise drop Heavy from the list.
    w.tree.RemoveFolder(Heavy);
    w.idle();
    EXPECT_TRUE(w.removedFolders.isEmpty()) << "the list stays";
    ASSERT_EQ(w.messages().size(), 1);
    EXPECT_TRUE(QFileInfo(w.skins("Germany/Heavy")).isDir());

    // This tank is not empty either, as it holds the IMG folder made with it; removing a tank
    // takes IMG along.
    w.tree.RemoveFolder({"Germany", "Heavy", "Tiger II"});
    w.idle();
    EXPECT_FALSE(QFileInfo::exists(w.skins("Germany/Heavy/Tiger II")));
    ASSERT_EQ(w.removedFolders.size(), 1);
    EXPECT_EQ(w.removedFolders.first().tank, "Tiger II");
}

TEST(SkinTreeAdmin, UploadFileArchivesBesideTheFileAndLogsTheNewSkinOnce)
{
    TreeWorld w;
    w.uploadFile("Tiger_Desert", true);
    // The reported path has lost its .wotmod ending; with .zip added it names the archive.
    EXPECT_EQ(w.path, w.uploads + "/Tiger_Desert");
    ASSERT_TRUE(QFileInfo::exists(w.uploads + "/Tiger_Desert.zip"));
    EXPECT_EQ(support::archiveEntryNames(w.uploads + "/Tiger_Desert.zip"), QStringList({"Tiger_Desert.wotmod"}));
    EXPECT_EQ(readBytes(w.skins("Germany/Heavy/Tiger/Tiger_Desert.zip")), readBytes(w.uploads + "/Tiger_Desert.zip"));
    // The log line names country, type and skin but not the tank.
    EXPECT_EQ(w.serverLog().count("New Skin: Germany/Heavy : Tiger_Desert"), 1);
    EXPECT_EQ(w.serverLog().count(admin::ServerLogHeading(QDate::currentDate())), 1);
    EXPECT_EQ(w.boxes(), QStringList({"ok uploaded"}));
    // The listing is refreshed by the upload itself; the test never called Choose.
    EXPECT_EQ(w.files, QStringList({"Tiger_Desert.zip"}));

    // Uploading the same name again replaces the skin but must not announce it as new a second
    // time.
    w.uploadFile("Tiger_Desert", true);
    EXPECT_EQ(w.serverLog().count("New Skin: Germany/Heavy : Tiger_Desert"), 1);
    w.uploadFile("Tiger_Winter", false);
    EXPECT_TRUE(QFileInfo::exists(w.skins("Germany/Heavy/Tiger/Tiger_Winter.zip")));
    EXPECT_TRUE(w.serverLog().filter("Tiger_Winter").isEmpty()) << "DONT add to Log";

    // A cancelled dialog ends the action.
    w.world.prompter.calls.clear();
    w.tree.UploadFile(Tiger, true);
    EXPECT_FALSE(w.tree.busy());
    EXPECT_EQ(w.boxes(), QStringList());
    EXPECT_EQ(w.world.prompter.calls.size(), 1) << "the dialog only";
}

TEST(SkinTreeAdmin, AFailedUploadLogsTheErrorLineAndNeitherLogsNorReportsSuccess)
{
    support::FtpServerOptions cutting;
    // The zipped 30000 random bytes are larger than this, so the connection breaks in the middle
    // of the archive.
    cutting.cutUploadAfter = 10000;
    TreeWorld w(cutting);
    w.uploadFile("Tiger_Desert", true);
    EXPECT_EQ(w.logLines().filter("ERROR: SKIN FILE.zip UPLOAD FAIL !!! Tiger_Desert.zip").size(), 1);
    EXPECT_FALSE(w.boxes().contains("ok uploaded"));
    // The log entry depends on a finished upload, so players are not told of a skin that never
    // arrived.
    EXPECT_TRUE(w.serverLog().isEmpty());
    // No partial archive may remain under the final name, where it would be listed like a complete
    // skin.
    EXPECT_FALSE(QFileInfo::exists(w.skins("Germany/Heavy/Tiger/Tiger_Desert.zip")));
}

TEST(SkinTreeAdmin, PicturesAuthorInfoAndDeleteSkinWorkOnTheChosenArchive)
{
    TreeWorld w;
    w.uploadFile("Desert", true);
    // Side files take the full archive name including .zip, for example Desert.zip-1.jpg,
    // Desert.zip.txt and Desert.zipversion.txt, all in the tank's IMG folder.
    const admin::SkinTreeChoice desert = w.skinFile("Desert.zip");
    writeBytes(w.uploads + "/pic.png", jpeg(Qt::green));
    // Picture 2 is left out, so the preview and RemovePicture below both meet a missing one.
    for (int n : {1, 3}) {
        w.world.prompter.queuePick(w.uploads + "/pic.png");
        w.tree.AddPicture(desert, n);
        w.idle();
    }
    EXPECT_EQ(readBytes(w.skins("Germany/Heavy/Tiger/IMG/Desert.zip-3.jpg")), jpeg(Qt::green));
    EXPECT_EQ(w.pictures.value(3), w.uploads + "/pic.png");

    w.tree.UploadAuthorInfo(desert, "Hans", "https://example.org/hans");
    w.idle();
    EXPECT_EQ(w.progress, QStringList({"Uploade Info's", "Upload fertig"}));
    EXPECT_EQ(support::TextFile::read(w.skins("Germany/Heavy/Tiger/IMG/Desert.zip.txt")).lines,
        QStringList({"Hans", "https://example.org/hans"}));
    // The local file used for the author upload must be gone once the upload is done.
    EXPECT_FALSE(QFileInfo::exists(w.data("Admin/tempupauth.txt")));

    // With the file level filled, Choose loads a preview instead of a listing. Existing pictures
    // come as local paths, missing ones as empty strings.
    w.tree.Choose(desert);
    w.idle();
    ASSERT_TRUE(w.preview);
    EXPECT_EQ(w.preview->author, "Hans");
    EXPECT_EQ(w.preview->authorUrl, "https://example.org/hans");
    EXPECT_EQ(w.preview->pictures[0], w.data("IMG/Desert.zip-1.jpg"));
    EXPECT_EQ(w.preview->pictures[1], QString());

    w.world.prompter.calls.clear();
    w.tree.RemovePicture(desert, 1);
    w.idle();
    w.tree.RemovePicture(desert, 2);
    w.idle();
    // Deleting picture 1 succeeds, while picture 2 was never uploaded and gives the error box.
    EXPECT_EQ(w.boxes(), QStringList({"OK", "Error"}));
    EXPECT_FALSE(QFileInfo::exists(w.skins("Germany/Heavy/Tiger/IMG/Desert.zip-1.jpg")));

    writeBytes(w.skins("Germany/Heavy/Tiger/IMG/Desert.zipversion.txt"), "1");
    w.tree.DeleteSkin(desert);
    w.idle();
    EXPECT_EQ(w.removedFiles, QStringList({"Desert.zip"}));
    // Picture 3, the author text and the version file were still here; DeleteSkin has to clear
    // them with the archive, or they would attach to a later skin of the same name.
    EXPECT_EQ(QDir(w.skins("Germany/Heavy/Tiger/IMG")).entryList(QDir::Files), QStringList());
    EXPECT_FALSE(QFileInfo::exists(w.skins("Germany/Heavy/Tiger/Desert.zip")));

    w.world.prompter.calls.clear();
    // Tiger names a tank without a file, so there is no archive to attach the author to, and the
    // refusal comes at once.
    w.tree.UploadAuthorInfo(Tiger, "Hans", "");
    EXPECT_EQ(w.messages(), QStringList({"Error: Nothing selected."}));
}

TEST(SkinTreeAdmin, AServerThatCannotBeReachedIsConnectError)
{
    TreeWorld w;
    // The server is still running; a root folder that does not exist is reported in the same way
    // as a failed connection.
    w.context->ServerRoot = "/Missing/Root";
    w.tree.PageShown();
    w.idle();
    EXPECT_EQ(w.messages(), QStringList({"Connect Error"}));
    // Tests whether the optional is set, not its value: even a reported "off" would fail here,
    // because the state is unknown.
    EXPECT_FALSE(w.on);
}

TEST(SkinTreeAdmin, SkinCreatorsStartFromThePresetsAndComeBackAsSaved)
{
    TreeWorld w;
    EXPECT_EQ(w.tree.SkinCreators(), admin::PresetSkinCreators());
    EXPECT_EQ(admin::PresetSkinCreators().size(), 5);
    // The saved list replaces the presets instead of extending them, and the umlaut has to survive
    // writing and reading the file.
    w.tree.SaveSkinCreators({"Hans", "Jürgen"});
    EXPECT_EQ(w.tree.SkinCreators(), QStringList({"Hans", "Jürgen"}));
    EXPECT_TRUE(QFileInfo::exists(w.data("Admin/skincreators.txt")));
}
