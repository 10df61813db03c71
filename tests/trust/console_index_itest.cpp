// The console keeps the server's signed index current: what it publishes or deletes is what the
// index lists, so players who verify take it.
#include "admin/publish_world.h"
#include "net/ftp_connection.h"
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

    explicit SignedWorld(bool withKey = true, support::FtpServerOptions options = {})
        : PublishWorld(options)
    {
        writeBytes(keyFile, key.seed.toBase64() + "\n");
        QString out;
        QTextStream stream(&out);
        EXPECT_EQ(trust::runIndexTool({"varnok-sign", "index", serverFolder, "--key", keyFile}, stream, stream), 0)
            << out.toStdString();
        core::BuiltinSettings builtin = builtinFor(server);
        if (withKey)
            builtin.indexKeyFile = keyFile;
        publisher.reset();
        const QStringList settings = context->ServerSettings;
        context = world.makeContext(builtin);
        world.useLibrary(*context);
        context->ServerSettings = settings;
        publisher = std::make_unique<admin::ModPublisher>(*context);
        publisher->setLockTiming(quickLocks());
    }

    // The server's index as a verifying player accepts it.
    trust::CatalogueIndex index() const
    {
        const trust::IndexCheck check
            = trust::checkSignedIndex(serverBytes("Index.txt"), serverBytes("Index.txt.sig"), {key.publicKey}, 0);
        EXPECT_TRUE(check.index) << check.refusal.toStdString();
        return check.index.value_or(trust::CatalogueIndex {});
    }

    // The tree and its index agree, but for the operators' lock folder.
    void expectIndexMatchesTree() const { EXPECT_EQ(trust::compareTree(serverFolder, index()), QStringList {}); }
};

} // namespace

TEST(ConsoleIndex, PublishingAndDeletingAModKeepTheIndexCurrent)
{
    SignedWorld w;
    const quint64 first = w.index().serial;
    const QString n = w.reserve();
    EXPECT_EQ(w.index().find("Setting_Server.txt")->sha256, update::sha256(w.serverBytes("Setting_Server.txt")));
    w.writeOptionTemplate(n);
    ASSERT_TRUE(w.upload(w.form(n)));
    EXPECT_EQ(w.messages(), QStringList({"OK, Uploaded"}));
    const trust::CatalogueIndex published = w.index();
    EXPECT_GT(published.serial, first);
    for (const QString &name : QStringList {n + ".zip", n + ".inf", n + "-0.jpg", n + ".opt3", "Modlist_Server.txt",
             "Setting_Server.txt", "ServerLog.log"}) {
        const trust::IndexEntry *entry = published.find(name);
        ASSERT_TRUE(entry) << name.toStdString();
        EXPECT_EQ(entry->sha256, update::sha256(w.serverBytes(name))) << name.toStdString();
    }
    w.expectIndexMatchesTree();

    // A verifying player's download of the new archive passes the check.
    auto guard = std::make_shared<trust::DownloadGuard>();
    guard->accept("/Brelan4/Varnok", published);
    net::FtpSettings settings = w.server.settings();
    settings.guard = guard;
    net::FtpConnection player(settings);
    player.connect();
    const QString archive = w.world.root() + "/player.zip";
    EXPECT_NO_THROW(player.get("/Brelan4/Varnok/" + n + ".zip", archive, net::Download::file(-1)));
    EXPECT_EQ(readBytes(archive), w.serverBytes(n + ".zip"));

    // The sound preview comes and goes with its entry.
    writeBytes(w.world.root() + "/sound.mp3", "ID3 sound");
    w.publisher->ReplaceSound(n, w.world.root() + "/sound.mp3");
    w.waitIdle();
    ASSERT_TRUE(w.index().find(n + ".mp3"));
    EXPECT_EQ(w.index().find(n + ".mp3")->sha256, update::sha256("ID3 sound"));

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
    SignedWorld w(false);
    const QByteArray before = w.serverBytes("Index.txt");
    const QString n = w.reserve();
    ASSERT_TRUE(w.upload(w.form(n)));
    // Told at the reservation (the counter) and at the publication.
    EXPECT_EQ(w.messages().filter("players who verify will refuse this change").size(), 2)
        << w.messages().join('\n').toStdString();
    EXPECT_EQ(w.messages().last(), "OK, Uploaded");
    EXPECT_EQ(w.serverBytes("Index.txt"), before);
    EXPECT_FALSE(w.index().find(n + ".zip"));
}

TEST(ConsoleIndex, TwoOperatorsPublishingAtOnceLeaveOneIndexWithBothMods)
{
    support::FtpServerOptions options;
    options.delayMs = 20;
    SignedWorld first(true, options);
    TestWorld otherWorld;
    core::BuiltinSettings builtin = builtinFor(first.server);
    builtin.indexKeyFile = first.keyFile;
    std::unique_ptr<core::AppContext> other = otherWorld.makeContext(builtin);
    otherWorld.useLibrary(*other);
    admin::ModPublisher otherPublisher(*other);
    otherPublisher.setLockTiming(PublishWorld::quickLocks());

    const QString a = first.reserve();
    QSignalSpy otherReserved(&otherPublisher, &admin::ModPublisher::numberReserved);
    otherPublisher.ReserveModNumber({});
    ASSERT_TRUE(otherReserved.count() > 0 || otherReserved.wait(60000));
    const QString b = otherReserved.first().first().toString();
    ASSERT_NE(a, b);

    admin::PublishForm f = first.form(a);
    f.withOptions = false;
    admin::PublishForm g = first.form(b);
    g.modName = "Other Sound";
    g.withOptions = false;
    QSignalSpy firstDone(first.publisher.get(), &admin::ModPublisher::uploadFinished);
    QSignalSpy otherDone(&otherPublisher, &admin::ModPublisher::uploadFinished);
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
