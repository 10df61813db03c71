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
// damaged) and, once serve() ran, a mirror of the server folder.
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
    }

    // The player accepts the index of the server folder as it is now, and a mirror serves a copy.
    void serve()
    {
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

// The new mods arrive while the start timer runs, each fetched once; the search fetches none
// again. The damaged archive is left to the search, which reports it once.
TEST_F(EarlyFetch, NewModsArriveWhileTheStartTimerRuns)
{
    MirroredSyncWorld w;
    w.serve();
    const QStringList whole = w.mods.mid(0, w.mods.size() - 1);
    w.hooksBeforeStart = [&] {
        w.sync->prefetchNewMods();
        ASSERT_TRUE(eventually([&] {
            return std::all_of(whole.cbegin(), whole.cend(),
                [&](const QString &n) { return QFileInfo::exists(w.data("ZIP/" + n + ".zip")); });
        }));
        // Each archive arrives after its files.
        for (const QString &n : whole)
            EXPECT_TRUE(QFileInfo::exists(w.data("INF_FILES/" + n + ".inf"))) << n.toStdString();
    };

    ASSERT_TRUE(w.runPass());
    for (const QString &n : whole) {
        SCOPED_TRACE(n.toStdString());
        EXPECT_EQ(readBytes(w.data("ZIP/" + n + ".zip")), w.serverBytes(n + ".zip"));
        EXPECT_EQ(readBytes(w.data("Files/" + n + "/res_mods/1.24.0.0/" + n + ".txt")), n + " v1");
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

// Mods a step of the pass changes are left to it and to the search: one whose stamp changed, one
// that comes back from the missed list, an installed one that moved to another category. Each
// archive is still fetched once, and each mod ends as the pass leaves it.
TEST_F(EarlyFetch, ModsThePassChangesAreLeftToIt)
{
    MirroredSyncWorld w;
    QStringList local = w.catalogue;
    w.publish("400", "Maps", false, "2-2-2024 10:00:00", modFiles("400", "v2"));
    local << "Mod 400,400,Maps,1-1-2024 10:00:00,Optional=NEIN";
    w.publish("401", "Maps", false, "1-1-2024 10:00:00", modFiles("401", "v1"));
    writeBytes(w.data("MissedMods.txt"), "401,Maps\r\n");
    w.publish("402", "Sights", false, "1-1-2024 10:00:00", modFiles("402", "v1"));
    local << "Mod 402,402,Maps,1-1-2024 10:00:00,Optional=NEIN";
    writeBytes(w.data("INF_ACTIVE/402.inf"), "installed");
    support::TextFile::write(w.data("Modlist_Local.txt"), local, support::TextEncoding::Ansi);
    w.serve();
    w.hooksBeforeStart = [&] { w.sync->prefetchNewMods(); };

    ASSERT_TRUE(w.runPass());
    for (const QString n : {"400", "401", "402"}) {
        SCOPED_TRACE(n.toStdString());
        EXPECT_EQ(w.fromMirror(n + ".zip"), 1);
        EXPECT_EQ(readBytes(w.data("ZIP/" + n + ".zip")), w.serverBytes(n + ".zip"));
    }
    EXPECT_EQ(readBytes(w.data("Files/400/res_mods/1.24.0.0/400.txt")), "400 v2");
    EXPECT_FALSE(w.installed("402")); // it left its old category
    EXPECT_TRUE(w.log().contains("INFO: Mod is back :)  401,Maps")) << w.log().join('\n').toStdString();
    for (const QString &n : w.mods.mid(0, w.mods.size() - 1))
        EXPECT_EQ(w.fromMirror(n + ".zip"), 1) << n.toStdString();
}

// A program that ends while those downloads run waits for what is under way and leaves no mod
// half in place and nothing half-written.
TEST_F(EarlyFetch, AProgramEndingDuringTheDownloadsLeavesNothingHalfDone)
{
    MirroredSyncWorld w;
    w.serve();
    net::FtpConnection &main = w.context->connections.main();
    main.connect();
    main.changeDirectory(w.context->ServerRoot);
    library::LoadServerCatalogue(*w.context, w.state);
    w.sync->prefetchNewMods();
    ASSERT_TRUE(eventually([&] { return w.fromMirror("300.zip") > 0; }));
    w.context->flags.ProgramEnding = true;
    w.sync.reset();
    for (const QString &n : std::as_const(w.mods)) {
        if (QFileInfo::exists(w.data("ZIP/" + n + ".zip"))) {
            EXPECT_EQ(readBytes(w.data("Files/" + n + "/res_mods/1.24.0.0/" + n + ".txt")), n + " v1");
            EXPECT_TRUE(QFileInfo::exists(w.data("INF_FILES/" + n + ".inf"))) << n.toStdString();
        }
    }
    for (const QString folder : {"ZIP", "IMG"})
        EXPECT_EQ(QDir(w.data(folder)).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList())
            << folder.toStdString();
    EXPECT_TRUE(QDir(w.context->DataDir).entryList({".varnok-extract-*"}, QDir::Dirs | QDir::Hidden).isEmpty());
}
