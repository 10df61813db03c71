// The new-mod search begun while the start timer runs, where an nginx mirror serves the signed
// catalogue (the FTP server, pyftpdlib, behind it).
#include "net/connection_set.h"
#include "net/mirror_set.h"
#include "support/nginx_test_server.h"
#include "support/threads.h"
#include "sync_world.h"
#include "trust/catalogue_index.h"
#include "trust/download_guard.h"

#include <QElapsedTimer>
#include <algorithm>
#include <gtest/gtest.h>

using support::NginxTestServer;

namespace {

// Waits (windows stay responsive) until done() holds, for at most a minute.
bool eventually(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    support::waitUntil([&] { return done() || clock.elapsed() > 60000; }, 20);
    return done();
}

// A player verifying the catalogue, with 40 new mods on the server (the last one's archive
// damaged) and a mirror of the server folder.
struct MirroredSyncWorld : SyncWorld
{
    std::unique_ptr<NginxTestServer> mirror;
    QStringList mods;

    MirroredSyncWorld()
    {
        for (int i = 300; i < 340; ++i) {
            const QString n = QString::number(i);
            publish(n, "Maps", false, "1-1-2024 10:00:00", modFiles(n, "v1"));
            writeBytes(serverFolder() + "/" + n + "-0.jpg", "picture " + n.toUtf8());
            mods << n;
        }
        writeBytes(serverFolder() + "/339.zip", "no archive at all");
        support::TextFile::write(serverFolder() + "/Modlist_Server.txt", catalogue, support::TextEncoding::Ansi);
        context->connections.downloadGuard().accept(context->ServerRoot, trust::indexOfTree(serverFolder()));
        mirror = std::make_unique<NginxTestServer>(NginxTestServer::Options {serverFolder(), true});
        net::MirrorSet &mirrors = context->connections.mirrors();
        mirrors.configure({mirror->httpsUrl()}, mirror->certificateFile(), {},
            [this](const QString &line) { context->log.LogLine(line); });
        mirrors.setRoot(context->ServerRoot);
    }

    qsizetype fromMirror(const QString &name) const { return mirror->accessLog().count("GET /" + name + " "); }
    qsizetype fromServer(const QString &name) const
    {
        return passLog().count("RETR " + context->ServerRoot + "/" + name);
    }
};

class EarlyFetch : public testing::Test
{
protected:
    void SetUp() override
    {
        if (const QString reason = NginxTestServer::unavailable(); !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
    }
};

} // namespace

// Nothing arrives in the library before the search; the search then uses those downloads instead
// of fetching again. The damaged archive is left to the search, which reports it once.
TEST_F(EarlyFetch, NewModsFetchedWhileTheStartTimerRunsArriveWithTheSearch)
{
    MirroredSyncWorld w;
    w.hooksBeforeStart = [&] {
        w.sync->prefetchNewMods();
        ASSERT_TRUE(eventually([&] {
            return std::all_of(
                w.mods.cbegin(), w.mods.cend(), [&](const QString &n) { return w.fromMirror(n + "-0.jpg") > 0; });
        })) << w.mirror->accessLog().toStdString();
        for (const QString &n : std::as_const(w.mods)) {
            EXPECT_FALSE(QFileInfo::exists(w.data("ZIP/" + n + ".zip"))) << n.toStdString();
            EXPECT_FALSE(QFileInfo::exists(w.data("Files/" + n))) << n.toStdString();
        }
    };

    ASSERT_TRUE(w.runPass());
    for (const QString &n : w.mods.mid(0, w.mods.size() - 1)) {
        SCOPED_TRACE(n.toStdString());
        EXPECT_EQ(readBytes(w.data("ZIP/" + n + ".zip")), w.serverBytes(n + ".zip"));
        EXPECT_EQ(readBytes(w.data("Files/" + n + "/res_mods/1.24.0.0/" + n + ".txt")), n + " v1");
        EXPECT_TRUE(QFileInfo::exists(w.data("INF_FILES/" + n + ".inf")));
        EXPECT_EQ(readBytes(w.data("IMG/" + n + "-0.jpg")), "picture " + n.toUtf8());
        EXPECT_EQ(w.fromMirror(n + ".zip"), 1);
        EXPECT_EQ(w.fromMirror(n + "-0.jpg"), 1);
        EXPECT_EQ(w.fromServer(n + ".zip"), 0);
    }
    EXPECT_FALSE(QFileInfo::exists(w.data("ZIP/339.zip")));
    EXPECT_FALSE(QFileInfo::exists(w.data("Files/339")));
    const QStringList errors = w.log().filter("ERROR: ");
    ASSERT_EQ(errors.size(), 1) << w.log().join('\n').toStdString();
    EXPECT_TRUE(errors.first().startsWith("ERROR: DL NEW MODS: 339: ")) << errors.first().toStdString();
    EXPECT_TRUE(QDir(w.context->DataDir).entryList({".varnok-extract-*"}, QDir::Dirs | QDir::Hidden).isEmpty());
}

// A program that ends while those downloads run waits for them and leaves nothing half-done.
TEST_F(EarlyFetch, AProgramEndingDuringTheDownloadsLeavesTheLibraryAsItWas)
{
    MirroredSyncWorld w;
    net::FtpConnection &main = w.context->connections.main();
    main.connect();
    main.changeDirectory(w.context->ServerRoot);
    library::LoadServerCatalogue(*w.context, w.state);
    w.sync->prefetchNewMods();
    ASSERT_TRUE(eventually([&] { return w.fromMirror("300.zip") > 0; }));
    w.context->flags.ProgramEnding = true;
    w.sync.reset();
    EXPECT_TRUE(QDir(w.data("ZIP")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(w.data("Files/300")));
    EXPECT_TRUE(QDir(w.context->DataDir).entryList({".varnok-extract-*"}, QDir::Dirs | QDir::Hidden).isEmpty());
}
