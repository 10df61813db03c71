// The console keeps the server's signed index current: what it publishes or deletes is what the
// index lists, so players who verify take it.
#include "admin/language_admin.h"
#include "admin/media_archives.h"
#include "admin/preset_lists.h"
#include "admin/publish_world.h"
#include "admin/skin_tree_admin.h"
#include "admin/user_upload_review.h"
#include "net/ftp_connection.h"
#include "options/option_editor.h"
#include "trust/catalogue_index.h"
#include "trust/download_guard.h"
#include "trust/index_tool.h"
#include "update/signing.h"

#include <QTextStream>

namespace {

// An operator world whose server tree is signed, with the operator's key in varnok.ini (or not).
struct SignedWorld : PublishWorld
{
    update::KeyPair key = update::generateKeyPair();
    QString keyFile = world.root() + "/operator.key";

    // PublishWorld has already built a context and a publisher without the key, so both are
    // replaced here. The tree is signed in either case; withKey decides only whether the console
    // knows the key file.
    explicit SignedWorld(bool withKey = true, support::FtpServerOptions options = {})
        : PublishWorld(options)
    {
        // Has to come before sign(), which hands this file to the tool.
        writeBytes(keyFile, key.seed.toBase64() + "\n");
        sign();
        core::BuiltinSettings builtin = builtinFor(server);
        if (withKey)
            builtin.indexKeyFile = keyFile;
        // The publisher was built on the old context, so it goes before that context is replaced.
        publisher.reset();
        // The new context does not take over the server settings of the old one, so they are
        // carried across by hand.
        const QStringList settings = context->ServerSettings;
        context = world.makeContext(builtin);
        world.useLibrary(*context);
        context->ServerSettings = settings;
        publisher = std::make_unique<admin::ModPublisher>(*context);
        // The lock timing belongs to the publisher object and has to be set again on the new one.
        publisher->setLockTiming(quickLocks());
    }

    // The operator signs the whole tree (varnok-sign index).
    void sign() const
    {
        // Both output streams of the tool end in one string, which is printed if the signing
        // fails.
        QString out;
        QTextStream stream(&out);
        EXPECT_EQ(trust::runIndexTool({"varnok-sign", "index", serverFolder, "--key", keyFile}, stream, stream), 0)
            << out.toStdString();
    }

    // The server's index as a verifying player accepts it.
    trust::CatalogueIndex index() const
    {
        // A last accepted serial of 0 lets an index of any age pass, so what is tested here is the
        // signature and the form.
        const trust::IndexCheck check
            = trust::checkSignedIndex(serverBytes("Index.txt"), serverBytes("Index.txt.sig"), {key.publicKey}, 0);
        EXPECT_TRUE(check.index) << check.refusal.toStdString();
        // After a failed check the test goes on with an empty index; the failure is already
        // recorded, and later lookups simply find nothing.
        return check.index.value_or(trust::CatalogueIndex {});
    }

    // The tree and its index agree, but for the operators' lock folder and the players' skin
    // proposals (UserSkins/), which no operator signs.
    QStringList differences() const
    {
        // Calls index() first, so this comparison also requires a valid signature. An empty result
        // means that files and entries agree in both directions.
        QStringList found = trust::compareTree(serverFolder, index());
        found.removeIf([](const QString &line) { return line.startsWith("UserSkins/"); });
        return found;
    }
    void expectIndexMatchesTree() const { EXPECT_EQ(differences(), QStringList {}); }
};

// Waits until a page's action has ended and reported.
template <class Page> void finish(const Page &page)
{
    // The pages work in the background, so a test must call this after an action before it looks
    // at the server or starts the next action.
    EXPECT_TRUE(support::waitUntil([&page] { return !page.busy(); }, 10));
    // Lets events still queued when the page became idle run, so that the page's last messages
    // have arrived.
    processEvents();
}

} // namespace

TEST(ConsoleIndex, PublishingAndDeletingAModKeepTheIndexCurrent)
{
    SignedWorld w;
    // The serials read along the way have to rise: from this one to the one after publishing, and
    // again to the one after deleting.
    const quint64 first = w.index().serial;
    const QString n = w.reserve();
    // Reserving a number already changes a file on the server, the counter in Setting_Server.txt,
    // so the index must have been renewed before any mod is uploaded.
    EXPECT_EQ(w.index().find("Setting_Server.txt")->sha256, update::sha256(w.serverBytes("Setting_Server.txt")));
    w.writeOptionTemplate(n);
    ASSERT_TRUE(w.upload(w.form(n)));
    EXPECT_EQ(w.messages(), QStringList({"OK, Uploaded"}));
    const trust::CatalogueIndex published = w.index();
    EXPECT_GT(published.serial, first);
    // Apart from the mod's own files, publishing rewrites the shared list, the counter and the
    // log. A stale hash for one of these would make verifying players refuse it.
    for (const QString &name : QStringList {n + ".zip", n + ".inf", n + "-0.jpg", n + ".opt3", "Modlist_Server.txt",
             "Setting_Server.txt", "ServerLog.log"}) {
        const trust::IndexEntry *entry = published.find(name);
        ASSERT_TRUE(entry) << name.toStdString();
        EXPECT_EQ(entry->sha256, update::sha256(w.serverBytes(name))) << name.toStdString();
    }
    w.expectIndexMatchesTree();

    // A verifying player's download of the new archive passes the check.
    auto guard = std::make_shared<trust::DownloadGuard>();
    // Ties the index to the server folder, so a download below that folder is looked up by its
    // path within it.
    guard->accept("/Brelan4/Varnok", published);
    net::FtpSettings settings = w.server.settings();
    settings.guard = guard;
    net::FtpConnection player(settings);
    player.connect();
    const QString archive = w.world.root() + "/player.zip";
    // The download throws if the guard refuses it, so finishing without an exception is the result
    // that counts; the comparison of bytes confirms the file.
    EXPECT_NO_THROW(player.get("/Brelan4/Varnok/" + n + ".zip", archive, net::Download::file(-1)));
    EXPECT_EQ(readBytes(archive), w.serverBytes(n + ".zip"));

    // The sound preview comes and goes with its entry.
    writeBytes(w.world.root() + "/sound.mp3", "ID3 sound");
    // The sound is replaced on its own after the publication, a separate path through the
    // publisher that must renew the index as well.
    w.publisher->ReplaceSound(n, w.world.root() + "/sound.mp3");
    w.waitIdle();
    ASSERT_TRUE(w.index().find(n + ".mp3"));
    EXPECT_EQ(w.index().find(n + ".mp3")->sha256, update::sha256("ID3 sound"));

    // Deleting has to drop the entries together with the files, including the sound that was added
    // later. An entry left behind would be reported as missing by the tree comparison.
    ASSERT_TRUE(w.deleteMod(n, admin::LogCategory::Remove, "Removed: Battle Sound [Sounds]"));
    const trust::CatalogueIndex deleted = w.index();
    EXPECT_GT(deleted.serial, published.serial);
    EXPECT_FALSE(deleted.find(n + ".zip"));
    EXPECT_FALSE(deleted.find(n + "-0.jpg"));
    EXPECT_FALSE(deleted.find(n + ".mp3"));
    w.expectIndexMatchesTree();
}

TEST(ConsoleIndex, WithoutAKeyTheOperatorIsToldAndTheIndexStaysSigned)
{
    // The tree is signed and the key file exists, but the settings do not name it, so the console
    // cannot sign what it changes.
    SignedWorld w(false);
    const QByteArray before = w.serverBytes("Index.txt");
    const QString n = w.reserve();
    ASSERT_TRUE(w.upload(w.form(n)));
    // Told once per action, as it ends: at the reservation (the counter) and after the publication.
    EXPECT_EQ(w.messages().filter("players who verify will refuse this change").size(), 2)
        << w.messages().join('\n').toStdString();
    // The upload's own result comes second to last, and the warning follows it as the last
    // message.
    EXPECT_EQ(w.messages().mid(w.messages().size() - 2, 1), QStringList {"OK, Uploaded"});
    // The old index stays byte for byte. Its signature still holds, but it does not list the new
    // archive.
    EXPECT_EQ(w.serverBytes("Index.txt"), before);
    EXPECT_FALSE(w.index().find(n + ".zip"));
}

TEST(ConsoleIndex, TwoOperatorsPublishingAtOnceLeaveOneIndexWithBothMods)
{
    support::FtpServerOptions options;
    // The delay slows the server's answers, so the two publications really overlap.
    options.delayMs = 20;
    SignedWorld first(true, options);
    // The second operator has a world and a context of their own, but uses the same server and
    // signs with the same key file.
    TestWorld otherWorld;
    core::BuiltinSettings builtin = builtinFor(first.server);
    builtin.indexKeyFile = first.keyFile;
    std::unique_ptr<core::AppContext> other = otherWorld.makeContext(builtin);
    otherWorld.useLibrary(*other);
    admin::ModPublisher otherPublisher(*other);
    otherPublisher.setLockTiming(PublishWorld::quickLocks());

    const QString a = first.reserve();
    // The spy is set up before the call, since the signal may already come during it.
    QSignalSpy otherReserved(&otherPublisher, &admin::ModPublisher::numberReserved);
    otherPublisher.ReserveModNumber({});
    // wait() waits for a further signal, so one that has already arrived must be looked for first;
    // otherwise the test would sit out the full time and fail. The two uploads below are awaited
    // the same way.
    ASSERT_TRUE(otherReserved.count() > 0 || otherReserved.wait(60000));
    const QString b = otherReserved.first().first().toString();
    // The reservations run one after the other and must hand out different numbers, or the two
    // uploads would write the same files.
    ASSERT_NE(a, b);

    admin::PublishForm f = first.form(a);
    f.withOptions = false;
    admin::PublishForm g = first.form(b);
    g.modName = "Other Sound";
    g.withOptions = false;
    QSignalSpy firstDone(first.publisher.get(), &admin::ModPublisher::uploadFinished);
    QSignalSpy otherDone(&otherPublisher, &admin::ModPublisher::uploadFinished);
    // Both uploads are started before either is waited for. Each has to add its entries to the
    // index the other one left; writing back an index read earlier would lose the other mod.
    ASSERT_TRUE(first.publisher->Upload(f));
    ASSERT_TRUE(otherPublisher.Upload(g));
    ASSERT_TRUE(firstDone.count() > 0 || firstDone.wait(120000));
    ASSERT_TRUE(otherDone.count() > 0 || otherDone.wait(120000));
    ASSERT_TRUE(firstDone.first().first().toBool() && otherDone.first().first().toBool());

    const trust::CatalogueIndex index = first.index();
    EXPECT_TRUE(index.find(a + ".zip"));
    EXPECT_TRUE(index.find(b + ".zip"));
    first.expectIndexMatchesTree();
}

namespace {

// One page action on a signed tree: what the tree holds when it is signed, the action, and the
// index entries it must leave (present) or drop (gone).
struct PageCase
{
    // Names the case in the output when a check fails.
    const char *what;
    // May be empty. Then the tree is used as SignedWorld signed it.
    std::function<void(SignedWorld &)> prepare;
    // Runs the page action and must wait for it to end, because the index is read directly
    // afterwards.
    std::function<void(SignedWorld &)> act;
    QStringList present;
    QStringList gone;
};

void putText(const SignedWorld &w, const QString &name, const QStringList &lines)
{
    // The name may contain folders, as in "UserSkins/UseruploadLS.txt", and these have to exist
    // before the file is written.
    QDir().mkpath(QFileInfo(w.serverFolder + "/" + name).path());
    support::TextFile::write(w.serverFolder + "/" + name, lines, support::TextEncoding::Ansi);
}

// The Germany/Heavy/Tiger corner of a skin tree.
void skinTree(SignedWorld &w)
{
    putText(w, "SKINS/Country.txt", {"Germany"});
    QDir().mkpath(w.serverFolder + "/SKINS/Germany/Heavy/Tiger/IMG");
}

} // namespace

TEST(ConsoleIndex, EveryPagesWritesAndRemovalsReachTheSignedIndex)
{
    const QList<PageCase> cases = {
        {"a skin uploaded on the skins page", skinTree,
            [](SignedWorld &w) {
                admin::SkinTreeAdmin tree(*w.context);
                const QString skin = w.world.root() + "/Skins/Tiger_Desert.wotmod";
                writeBytes(skin, randomBytes(30000));
                // The answer to the file question is queued before the upload starts, so the page
                // finds it when it asks. The picked .wotmod is expected on the server as
                // Tiger_Desert.zip.
                w.world.prompter.queuePick(skin);
                tree.UploadFile({"Germany", "Heavy", "Tiger"}, true);
                finish(tree);
            },
            {"SKINS/Germany/Heavy/Tiger/Tiger_Desert.zip", "ServerLog.log"}, {}},
        {"a player's skin proposal accepted", skinTree,
            [](SignedWorld &w) {
                // Proposed after the signing, as players do.
                writeBytes(w.serverFolder + "/UserSkins/Desert.wotmod", "wotmod of Desert");
                writeBytes(w.serverFolder + "/UserSkins/Desert.wotmod-1.jpg", randomBytes(900));
                putText(w, "UserSkins/Desert.wotmod.txt", {"Germany", "Heavy", "Tiger", "Desert.wotmod", "Desert"});
                // The list names a second proposal that is not touched, so accepting one has to
                // work while others are still waiting.
                putText(w, "UserSkins/UseruploadLS.txt", {"Desert.wotmod", "Other.wotmod"});
                admin::UserUploadReview review(*w.context);
                // Opening, choosing and accepting are separate actions of the page, so each one is
                // awaited before the next begins.
                review.Open();
                finish(review);
                review.Choose("Desert.wotmod");
                finish(review);
                ASSERT_TRUE(review.Accept({"Desert.wotmod", "Germany", "Heavy", "Tiger", "Tiger_Desert", "Hans",
                    "https://example.org/hans", true}));
                finish(review);
                EXPECT_EQ(w.messages().count("Upload ok..."), 1) << w.messages().join(" | ").toStdString();
                // Accepting moves the proposal out of the players' folder. Its files show up in
                // the index only under their new place in the skin tree.
                EXPECT_FALSE(QFileInfo::exists(w.serverFolder + "/UserSkins/Desert.wotmod"));
            },
            {"SKINS/Germany/Heavy/Tiger/Tiger_Desert.zip", "SKINS/Germany/Heavy/Tiger/IMG/Tiger_Desert.zip-1.jpg",
                "SKINS/Germany/Heavy/Tiger/IMG/Tiger_Desert.zip.txt", "ServerLog.log"},
            {}},
        {"a language saved",
            [](SignedWorld &w) {
                putText(w, "Langcat.txt", {"German"});
                putText(w, "German.lang", {"//StartButton", "Spiel starten"});
            },
            [](SignedWorld &w) {
                admin::LanguageAdmin languages(*w.context);
                languages.RefreshLanguages();
                finish(languages);
                // One call writes both the language file and the file of translated mod names, and
                // enters Dutch in Langcat.txt, so three entries have to change.
                ASSERT_TRUE(languages.Upload("Dutch", {"//StartButton", "Start"}, {"Battle Sound", "Strijdgeluid"}));
                finish(languages);
            },
            {"Dutch.lang", "DutchMODLS.lang", "Langcat.txt"}, {}},
        {"a preset added to the list and one removed with its files",
            [](SignedWorld &w) {
                putText(w, "eap.eap", {"Starter", "Old"});
                // The preset's files are two under its own name and one that starts with a mod
                // number. The removal is given the number 42, and from it and the name Old it must
                // find 42Old.opt3.
                for (const char *name : {"Old.eal", "Old.xvm", "42Old.opt3"})
                    writeBytes(w.serverFolder + "/" + QString(name), "x");
            },
            [](SignedWorld &w) {
                admin::PresetLists presets(*w.context);
                presets.AddPreset({"Starter", "Old"}, "Pro");
                finish(presets);
                presets.RemovePreset({"Starter", "Old", "Pro"}, "Old", {"42"});
                finish(presets);
                EXPECT_EQ(w.serverLines("eap.eap"), QStringList({"Starter", "Pro"}));
            },
            {"eap.eap"}, {"Old.eal", "Old.xvm", "42Old.opt3"}},
        {"MAP.zip and the race package uploaded, then MAP.zip deleted", {},
            [](SignedWorld &w) {
                admin::MediaArchives media(*w.context);
                media.setLockTiming(PublishWorld::quickLocks());
                writeBytes(w.world.root() + "/MAP.zip", randomBytes(6000));
                writeBytes(w.world.root() + "/race.zip", randomBytes(5000));
                ASSERT_TRUE(media.UploadPreviewArchive(w.world.root() + "/MAP.zip"));
                finish(media);
                // Checked halfway because MAP.zip is deleted again below; at the end of the case
                // its entry could no longer be seen.
                EXPECT_EQ(w.index().find("MAP.zip")->sha256, update::sha256(w.serverBytes("MAP.zip")));
                ASSERT_TRUE(media.UploadRaceArchive(w.world.root() + "/race.zip"));
                finish(media);
                ASSERT_TRUE(media.DeletePreviewArchive());
                finish(media);
            },
            {"race/race.zip"}, {"MAP.zip"}},
        {"an option picture added and a definition removed in the option editor",
            [](SignedWorld &w) { writeBytes(w.serverFolder + "/517.opt3", "ENABLED\r\n"); },
            [](SignedWorld &w) {
                options::OptionEditor editor(*w.context);
                ASSERT_TRUE(editor.open({"517", "Paintball", w.publish + "/res_mods"}));
                ASSERT_TRUE(editor.show());
                // Option 12 and alternative 3 of mod 517 make up the name of the picture,
                // 517-OPT123.jpg.
                editor.selectOption(12);
                editor.selectAlternative(3);
                writeBytes(w.world.root() + "/green.jpg", randomBytes(5000));
                w.world.prompter.queuePick(w.world.root() + "/green.jpg");
                ASSERT_TRUE(editor.addPicture());
                editor.removeOptionsFromServer();
                EXPECT_EQ(w.messages().last(), "ok deleted from server  517.opt3");
            },
            {"517-OPT123.jpg"}, {"517.opt3"}},
    };
    for (const PageCase &c : cases) {
        SCOPED_TRACE(c.what);
        // A new server tree for each case, so no entries or messages of an earlier page can hide a
        // failure.
        SignedWorld w;
        // Prepared files are not in the first index, so the tree is signed again. Otherwise the
        // final comparison would report them even if the page did its work.
        if (c.prepare) {
            c.prepare(w);
            w.sign();
        }
        const quint64 before = w.index().serial;
        // An ASSERT that fails within the action leaves just its lambda; the checks below still
        // run and SCOPED_TRACE names the case.
        c.act(w);
        const trust::CatalogueIndex after = w.index();
        EXPECT_GT(after.serial, before);
        // Covers what the two lists below cannot: a file the page wrote or removed without anyone
        // having named it here.
        w.expectIndexMatchesTree();
        for (const QString &name : c.present)
            EXPECT_TRUE(after.find(name)) << name.toStdString();
        for (const QString &name : c.gone)
            EXPECT_FALSE(after.find(name)) << name.toStdString();
        // The tree comparison skips UserSkins/, so it would not notice a player's proposal that
        // got signed along with the operator's files. This loop does.
        for (const trust::IndexEntry &entry : after.entries)
            EXPECT_FALSE(entry.path.startsWith("UserSkins/"))
                << "a player's file is listed: " << entry.path.toStdString();
        // The pages report trouble with the index by naming the file, so no message may mention
        // it.
        EXPECT_TRUE(w.messages().filter("Index.txt").isEmpty()) << w.messages().join(" | ").toStdString();
    }
}

TEST(ConsoleIndex, APublicationThatFailsHalfwayLeavesAnIndexThatStillVerifies)
{
    // The archive, the largest upload, is cut; the description, pictures and options before it
    // are on the server.
    support::FtpServerOptions cutting;
    cutting.cutUploadAfter = 4000;
    SignedWorld w(true, cutting);
    const quint64 before = w.index().serial;
    // The reservation succeeds although uploads are cut, because its files stay below the 4000
    // bytes.
    const QString n = w.reserve();
    w.writeOptionTemplate(n);
    EXPECT_FALSE(w.upload(w.form(n)));
    // These two make sure that the upload broke off where the test needs it: after the description
    // and before the archive was in place.
    ASSERT_TRUE(QFileInfo::exists(w.serverFolder + "/" + n + ".inf"));
    ASSERT_FALSE(QFileInfo::exists(w.serverFolder + "/" + n + ".zip"));
    const trust::CatalogueIndex after = w.index();
    EXPECT_GT(after.serial, before);
    // The index must describe what really reached the server: the files that were uploaded are
    // listed, the archive is not.
    EXPECT_TRUE(after.find(n + ".inf"));
    EXPECT_TRUE(after.find(n + "-0.jpg"));
    EXPECT_FALSE(after.find(n + ".zip"));
    // The list on the server has to match its entry whatever the failed publication did to it, or
    // verifying players would refuse the whole catalogue.
    EXPECT_EQ(after.find("Modlist_Server.txt")->sha256, update::sha256(w.serverBytes("Modlist_Server.txt")));
    w.expectIndexMatchesTree();
}
