#include "core/data_store.h"
#include "library/library_state.h"
#include "library/preview_update.h"
#include "recording_download_view.h"
#include "support/archive.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using library::PreviewUpdate;

namespace {

// A server folder, a library and the preview update on them. Server files hold "server <name>",
// so a fetched file is told from one the library already had.
struct PreviewWorld
{
    support::FtpTestServer server;
    TestWorld world;
    QString serverFolder = server.root() + "/Brelan4/Varnok";
    std::unique_ptr<core::AppContext> context;
    library::LibraryState state;
    RecordingDownloadView view;
    std::unique_ptr<PreviewUpdate> update;

    explicit PreviewWorld(support::FtpServerOptions options = {}, bool serverDown = false)
        : server(std::move(options))
    {
        QDir().mkpath(serverFolder);
        core::BuiltinSettings builtin = builtinFor(server);
        if (serverDown)
            builtin.port = 1; // nothing listens there
        context = world.makeContext(builtin);
        world.useLibrary(*context);
        update = std::make_unique<PreviewUpdate>(*context, state, view);
    }

    void serve(const QString &name) const { writeBytes(serverFolder + "/" + name, "server " + name.toUtf8()); }
    void have(const QString &relative) const { writeBytes(data(relative), "local"); }
    QString data(const QString &relative) const { return context->DataDir + relative; }
    QByteArray local(const QString &relative) const { return readBytes(data(relative)); }
    bool fetched(const QString &relative) const
    {
        return local(relative) == "server " + QFileInfo(relative).fileName().toUtf8();
    }

    void catalogue(const QStringList &numbers)
    {
        for (const QString &n : numbers)
            state.ServerCatalogue << "Mod " + n + "," + n + ",Tools,1-1-2024 10:00:00,Optional=NEIN";
    }

    // Presses "Download ALL Picture now" and waits for the update to end.
    bool run()
    {
        QSignalSpy finished(update.get(), &PreviewUpdate::finished);
        return update->DownloadAllPictures() && finished.wait(30000);
    }

    qsizetype commands(const QString &command) const { return server.log().count("<- " + command); }
    QStringList log() const
    {
        processEvents();
        return context->log.lines();
    }
};

TEST(PreviewUpdate, FetchesWhatTheLibraryLacksAndTheServerHasFromOneListing)
{
    PreviewWorld w;
    w.catalogue({"2", "3"});
    w.state.ServerCatalogue << "broken line"
                            << "Evil,../x,Tools,1-1-2024 10:00:00,Optional=NEIN";
    w.context->settings.values().language = "German";
    for (const QString name : {"2.inf", "2Info.txt", "2Info-German.txt", "2Info-Dutch.txt", "2.mp3", "2-0.jpg", "3.inf",
             "3Info.txt", "3-0.jpg", "x.inf", "2.zip"})
        w.serve(name);
    // Already in the library, some in another letter case: kept as they are.
    w.have("INF_INFO/3.inf");
    w.have("TXT/3INFO.TXT");
    w.have("IMG/3-0.JPG");

    ASSERT_TRUE(w.run()) << w.server.log().toStdString();

    for (const QString file : {"INF_INFO/2.inf", "TXT/2Info.txt", "TXT/2Info-German.txt", "IMG/2.mp3", "IMG/2-0.jpg"})
        EXPECT_TRUE(w.fetched(file)) << file.toStdString();
    for (const QString file : {"INF_INFO/3.inf", "TXT/3INFO.TXT", "IMG/3-0.JPG"})
        EXPECT_EQ(w.local(file), "local") << file.toStdString();
    for (const QString file : {"TXT/2Info-Dutch.txt", "TXT/3Info.txt", "IMG/3-0.jpg", "INF_INFO/x.inf", "ZIP/2.zip"})
        EXPECT_FALSE(QFileInfo::exists(w.data(file))) << file.toStdString();

    // Five downloads; fourteen questions answered by one listing (libcurl itself may ask the
    // size of a file it downloads).
    EXPECT_EQ(w.commands("RETR"), 5) << w.server.log().toStdString();
    EXPECT_EQ(w.commands("MLSD"), 1);
    EXPECT_LE(w.commands("SIZE"), w.commands("RETR"));
    EXPECT_EQ(w.commands("USER"), 1); // a handful of downloads needs no second connection

    const QStringList log = w.log();
    EXPECT_EQ(log.first(), "INFO: Preview Picture DB update starting now.");
    EXPECT_EQ(log.last(), "INFO: Preview Picture DB update OK");
    EXPECT_EQ(w.view.progressMaximum, w.state.ServerCatalogue.size() - 1);
    EXPECT_TRUE(w.view.ended);
    EXPECT_TRUE(w.view.mainEnabled);
    EXPECT_EQ(w.view.scans, 0); // the mod list was filled
    EXPECT_FALSE(w.context->connections.connection(net::ConnectionId::PreviewPictures).isConnected());

    // Nothing is missing any more: the next update only lists the folder.
    w.view.listEmpty = true;
    ASSERT_TRUE(w.run());
    EXPECT_EQ(w.commands("RETR"), 5);
    EXPECT_EQ(w.commands("MLSD"), 2);
    EXPECT_EQ(w.view.scans, 1); // an empty mod list is refilled
}

TEST(PreviewUpdate, AFileThatCannotBeWrittenLeavesTheOthersToCome)
{
    PreviewWorld w;
    w.context->flags.AdminMode = true;
    w.catalogue({"5", "6"});
    for (const QString name : {"5-0.jpg", "5-1.jpg", "6-0.jpg"})
        w.serve(name);
    QDir().mkpath(w.data("IMG/5-0.jpg")); // a folder in the way
    ASSERT_TRUE(w.run());
    EXPECT_TRUE(w.fetched("IMG/5-1.jpg"));
    EXPECT_TRUE(w.fetched("IMG/6-0.jpg"));
    EXPECT_TRUE(QFileInfo(w.data("IMG/5-0.jpg")).isDir());
    EXPECT_EQ(w.log().filter("ADMIN ERROR: Preview Picture DB update: ").size(), 1);
}

// The gallery: -1 is only looked for when the library lacks it, and -2 is looked for with it,
// whether or not the server has -1.
TEST(PreviewUpdate, SecondAndThirdPictures)
{
    const struct
    {
        const char *n;
        bool localFirst, serverFirst, localSecond, serverSecond;
        bool fetchFirst, fetchSecond;
    } cases[] = {
        {"10", true, true, false, true, false, false},
        {"11", false, true, false, true, true, true},
        {"12", false, false, false, true, false, true},
        {"13", false, true, true, true, true, false},
        {"14", false, true, false, false, true, false},
    };
    PreviewWorld w;
    for (const auto &c : cases) {
        const QString n = c.n;
        w.catalogue({n});
        if (c.localFirst)
            w.have("IMG/" + n + "-1.jpg");
        if (c.serverFirst)
            w.serve(n + "-1.jpg");
        if (c.localSecond)
            w.have("IMG/" + n + "-2.jpg");
        if (c.serverSecond)
            w.serve(n + "-2.jpg");
    }
    ASSERT_TRUE(w.run());
    for (const auto &c : cases) {
        const QString n = c.n;
        EXPECT_EQ(w.fetched("IMG/" + n + "-1.jpg"), c.fetchFirst) << c.n;
        EXPECT_EQ(w.fetched("IMG/" + n + "-2.jpg"), c.fetchSecond) << c.n;
        if (c.localFirst) {
            EXPECT_EQ(w.local("IMG/" + n + "-1.jpg"), "local") << c.n;
        }
        if (c.localSecond) {
            EXPECT_EQ(w.local("IMG/" + n + "-2.jpg"), "local") << c.n;
        }
    }
}

// A preview archive with a picture and a text of mod 5, as the publisher uploads it.
void writeMapArchive(PreviewWorld &w, const QString &path)
{
    const QString staging = w.world.root() + "/staging";
    writeBytes(staging + "/picture", "map picture");
    writeBytes(staging + "/text", "map text");
    support::createArchive(path, {{staging + "/picture", "IMG\\5-0.jpg"}, {staging + "/text", "TXT/5Info.txt"}});
}

TEST(PreviewUpdate, MapArchiveFromTheServerIsExtractedBeforeTheModFiles)
{
    PreviewWorld w;
    w.catalogue({"5"});
    w.serve("5-0.jpg");
    w.serve("5Info.txt");
    w.serve("5-1.jpg");
    writeMapArchive(w, w.serverFolder + "/MAP.zip");

    ASSERT_TRUE(w.run());
    EXPECT_EQ(w.local("IMG/5-0.jpg"), "map picture");
    EXPECT_EQ(w.local("TXT/5Info.txt"), "map text");
    EXPECT_TRUE(w.fetched("IMG/5-1.jpg"));
    EXPECT_EQ(readBytes(w.data("MAP.zip")), readBytes(w.serverFolder + "/MAP.zip"));
    EXPECT_EQ(w.commands("RETR"), 2); // MAP.zip and the picture it lacks

    // The library's copy is extracted again at every update, never fetched again.
    QFile::remove(w.data("IMG/5-0.jpg"));
    writeBytes(w.serverFolder + "/MAP.zip", "changed on the server");
    ASSERT_TRUE(w.run());
    EXPECT_EQ(w.local("IMG/5-0.jpg"), "map picture");
    EXPECT_EQ(w.commands("RETR"), 2);
}

TEST(PreviewUpdate, DamagedMapArchiveIsDeleted)
{
    for (const bool admin : {false, true}) {
        SCOPED_TRACE(admin ? "admin" : "player");
        PreviewWorld w;
        w.context->flags.AdminMode = admin;
        QSignalSpy shown(&w.context->log, &core::RuntimeLog::showRequested);
        w.catalogue({"5"});
        writeBytes(w.serverFolder + "/MAP.zip", "no archive");
        w.serve("5-0.jpg");

        // Downloaded, not extractable: deleted; the mod files still come one by one.
        ASSERT_TRUE(w.run());
        EXPECT_FALSE(QFileInfo::exists(w.data("MAP.zip")));
        EXPECT_TRUE(w.fetched("IMG/5-0.jpg"));
        EXPECT_EQ(w.log().contains("ERROR: MAP Extract"), admin);
        EXPECT_EQ(shown.count(), admin ? 1 : 0);

        // A damaged copy in the library: deleted, not replaced in the same update.
        writeBytes(w.data("MAP.zip"), "damaged");
        ASSERT_TRUE(w.run());
        EXPECT_FALSE(QFileInfo::exists(w.data("MAP.zip")));
        EXPECT_EQ(w.server.log().count(QRegularExpression("<- RETR \\S*MAP\\.zip")), 1);
    }
}

// A failed connection is shown and still ends the update, so what waits for its end (the
// uninstall) is released and the program is not busy.
TEST(PreviewUpdate, ConnectionFailureIsShownInTheSettingsWindow)
{
    {
        PreviewWorld w({}, true);
        EXPECT_FALSE(w.update->DownloadAllPictures());
        EXPECT_EQ(w.view.settingsMessages, QStringList {"ERROR: Connect to Server 2 ...ERROR!"});
        EXPECT_TRUE(w.view.mainEnabled);
        EXPECT_TRUE(w.view.ended);
        EXPECT_FALSE(w.context->activities.busy());
    }
    {
        PreviewWorld w;
        QDir(w.serverFolder).removeRecursively();
        EXPECT_FALSE(w.update->DownloadAllPictures());
        EXPECT_EQ(w.view.settingsMessages, QStringList {"ERROR: Read Server Directory 2 ...ERROR!"});
        EXPECT_TRUE(w.view.mainEnabled);
        EXPECT_TRUE(w.view.ended);
        // The button works again once the server does.
        QDir().mkpath(w.serverFolder);
        EXPECT_TRUE(w.run());
    }
}

TEST(PreviewUpdate, OnlyOneUpdateRunsAtATime)
{
    support::FtpServerOptions slow;
    slow.delayMs = 50;
    PreviewWorld w(slow);
    w.catalogue({"2"});
    w.serve("2-0.jpg");
    QSignalSpy finished(w.update.get(), &PreviewUpdate::finished);
    ASSERT_TRUE(w.update->DownloadAllPictures());
    // The update ends on the UI thread, which is busy here: it is certainly still running.
    EXPECT_FALSE(w.update->DownloadAllPictures());
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(w.fetched("IMG/2-0.jpg"));
}

// A first start: hundreds of files, shared by extra connections when the server allows them.
TEST(PreviewUpdate, ManyDownloadsGiveTheSameLibraryWithOrWithoutExtraConnections)
{
    for (const int maxConnections : {0, 1}) {
        SCOPED_TRACE(maxConnections);
        support::FtpServerOptions options;
        options.maxConsPerIp = maxConnections;
        PreviewWorld w(options);
        QStringList expected;
        for (int i = 100; i < 160; ++i) {
            const QString n = QString::number(i);
            w.catalogue({n});
            for (const QString &name : {n + ".inf", n + "-0.jpg", n + "-1.jpg"})
                w.serve(name);
            expected << "INF_INFO/" + n + ".inf"
                     << "IMG/" + n + "-0.jpg"
                     << "IMG/" + n + "-1.jpg";
        }
        ASSERT_TRUE(w.run());
        for (const QString &file : expected)
            EXPECT_TRUE(w.fetched(file)) << file.toStdString();
        EXPECT_EQ(w.commands("RETR"), expected.size());
        // No temporary file is left behind.
        EXPECT_EQ(QDir(w.data("IMG")).entryList(QDir::Files | QDir::Hidden).size(), 120);
        if (maxConnections == 0) {
            EXPECT_GT(w.commands("USER"), 1);
        }
    }
}

// ---- the background fetch ----

struct BackgroundWorld : PreviewWorld
{
    // Mod 7's library copy of an older version, and the server's current archive.
    explicit BackgroundWorld(support::FtpServerOptions options = {})
        : PreviewWorld(std::move(options))
    {
        state.CurrentMod = "7";
        have("Files/7/res_mods/old.xml");
        have("ZIP/7.zip");
        const QString staging = world.root() + "/staging";
        writeBytes(staging + "/new", "new version");
        support::createArchive(serverFolder + "/7.zip", {{staging + "/new", "Files\\7\\res_mods\\new.xml"}});
    }

    // Starts the fetch; the returned call waits for its end.
    std::function<bool()> start()
    {
        auto done = std::make_shared<bool>(false);
        library::RefreshLibraryCopy(*context, state, view, [done] { *done = true; });
        return [done] { return QTest::qWaitFor([done] { return *done; }, 30000); };
    }
    bool fetch() { return start()(); }
};

TEST(BackgroundFetch, ReplacesTheLibraryCopyOfTheCurrentMod)
{
    support::FtpServerOptions slow;
    slow.delayMs = 100;
    BackgroundWorld w(slow);
    w.state.UpdateFinished = true;
    const auto finished = w.start();
    // Mod selection stays locked while the archive is replaced.
    EXPECT_TRUE(w.state.LibraryRefreshRunning);
    EXPECT_FALSE(w.state.backgroundIdle());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.view.selectionEnabled; }, 10000));
    ASSERT_TRUE(finished());
    EXPECT_EQ(readBytes(w.data("ZIP/7.zip")), readBytes(w.serverFolder + "/7.zip"));
    EXPECT_EQ(w.local("Files/7/res_mods/new.xml"), "new version");
    EXPECT_FALSE(QFileInfo::exists(w.data("Files/7/res_mods/old.xml")));
    EXPECT_FALSE(w.state.LibraryRefreshRunning);
    EXPECT_TRUE(w.state.UpdateFinished); // the synchronisation's flag, never the refresh's
    EXPECT_TRUE(w.view.selectionEnabled);
    EXPECT_TRUE(w.view.mainEnabled);
    EXPECT_FALSE(w.context->connections.connection(net::ConnectionId::Background).isConnected());
    EXPECT_FALSE(w.log().contains("New error 7.zip"));
}

TEST(BackgroundFetch, FailureIsLoggedAndKeepsTheLibraryCopy)
{
    const struct
    {
        const char *name;
        std::function<void(BackgroundWorld &)> breakIt;
        bool filesKept;
    } cases[] = {
        {"archive gone from the server", [](BackgroundWorld &w) { QFile::remove(w.serverFolder + "/7.zip"); }, true},
        {"damaged archive", [](BackgroundWorld &w) { writeBytes(w.serverFolder + "/7.zip", "damaged"); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BackgroundWorld w;
        c.breakIt(w);
        ASSERT_TRUE(w.fetch());
        EXPECT_TRUE(w.log().contains("New error 7.zip"));
        EXPECT_EQ(QFileInfo::exists(w.data("Files/7/res_mods/old.xml")), c.filesKept);
        EXPECT_FALSE(w.state.LibraryRefreshRunning);
        EXPECT_TRUE(w.view.selectionEnabled);
    }
}

} // namespace
