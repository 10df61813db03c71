#include "core/data_store.h"
#include "library/catalogue.h"
#include "library/installed_state.h"
#include "library/library_state.h"
#include "library/synchronisation.h"
#include "mod_archive_fixture.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <optional>

using library::Synchronisation;

namespace {

// A sync view that keeps the state the synchronisation left the windows in.
class RecordingSyncView : public library::SyncView
{
public:
    int updateMaximum = -1, advances = 0;
    bool updateFull = false, installEnabled = false, broughtToFront = false, presetsEnabled = false;
    bool smallReset = false;
    QString upToDate, welcomeStatus, welcomeSpeed = "unchanged";
    int welcomeProgress = -1, welcomeMaximum = -1;
    std::optional<bool> raceAvailable;

    void setUpdateProgressMaximum(int maximum) override { updateMaximum = maximum; }
    void advanceUpdateProgress() override { ++advances; }
    void fillUpdateProgress() override { updateFull = true; }
    void showUpToDate(const QString &text) override { upToDate = text; }
    void enableInstallAndStart() override { installEnabled = true; }
    void bringMainWindowToFront() override { broughtToFront = true; }
    void setWelcomeStatus(const QString &text) override { welcomeStatus = text; }
    void setWelcomeSpeed(const QString &text) override { welcomeSpeed = text; }
    void setWelcomeProgress(int value, int maximum) override
    {
        welcomeProgress = value;
        welcomeMaximum = maximum;
    }
    void enableLoadPresets() override { presetsEnabled = true; }
    void setRaceButtonAvailable(bool available) override { raceAvailable = available; }
    void resetSmallProgress() override { smallReset = true; }
};

// The game files of a mod version: <n>.txt holds "<n> <version>", and a file only this version
// has, so a replaced mod's old files are seen to leave the game folder.
QList<ModFile> modFiles(const QString &n, const QString &version, const QByteArray &extra = {})
{
    QList<ModFile> files = {{"res_mods/1.24.0.0/" + n + ".txt", (n + " " + version).toUtf8()},
        {"res_mods/1.24.0.0/" + n + "-" + version + ".txt", version.toUtf8()}};
    if (!extra.isEmpty())
        files.append({"res_mods/1.24.0.0/" + n + ".bin", extra});
    return files;
}

// A server with a mod catalogue, a library, a game folder and the synchronisation on them.
// The server can be replaced by one with faults that serves the same files.
struct SyncWorld
{
    TestWorld world;
    std::unique_ptr<support::FtpTestServer> server = std::make_unique<support::FtpTestServer>();
    QString game = world.makeWindowsFolder("C:\\Games\\World_of_Tanks");
    std::unique_ptr<core::AppContext> context;
    library::LibraryState state;
    RecordingSyncView view;
    QStringList calls; // hooks that report no more than being called
    QStringList catalogue; // the server's Modlist_Server.txt
    std::unique_ptr<Synchronisation> sync;
    qsizetype serverLogMark = 0, logMark = 0; // where the logs of the last pass start

    SyncWorld()
    {
        QDir().mkpath(serverFolder());
        core::BuiltinSettings builtin = builtinFor(*server);
        context = world.makeContext(builtin);
        world.useLibrary(*context);
        context->GameDir = game;

        library::SyncHooks hooks;
        // Hooks whose order among the log lines matters log; the others are recorded in calls.
        hooks.startupMaintenance = [this] { context->log.LogLine("maintenance"); };
        hooks.startInstalledStateScan = [this] {
            context->log.LogLine("scan");
            library::InstalledStateScan(context->DataDir, game);
        };
        hooks.reapplyOptions = [this](const QString &n, const QString &category) {
            calls << "options " + n + "," + category + " current " + state.CurrentMod + "," + state.CurrentModCategory;
        };
        hooks.startPresetsTimer = [this] { calls << "presetsTimer"; };
        hooks.startMultiPathSync = [this] { calls << "multiPath"; };
        hooks.presetsReady = [this] { calls << "presetsReady"; };
        sync = std::make_unique<Synchronisation>(*context, state, view, hooks);
    }

    QString serverFolder() const { return server->root() + "/Brelan4/Varnok"; }
    QString data(const QString &relative) const { return context->DataDir + relative; }
    QByteArray serverBytes(const QString &name) const { return readBytes(serverFolder() + "/" + name); }
    QByteArray gameText(const QString &n) const { return readBytes(game + "/res_mods/1.24.0.0/" + n + ".txt"); }
    bool installed(const QString &n) const { return QFileInfo::exists(data("INF_ACTIVE/" + n + ".inf")); }
    QStringList lines(const QString &path) const { return support::TextFile::read(path).lines; }
    QStringList log() const { return context->log.lines().mid(logMark); } // of the last pass
    QString passLog() const { return server->log().mid(serverLogMark); }

    // Puts <n>.zip and its catalogue line on the server, replacing an earlier version.
    void publish(
        const QString &n, const QString &category, bool optional, const QString &stamp, const QList<ModFile> &files)
    {
        writeModArchive(serverFolder() + "/" + n + ".zip", world.root() + "/staging/" + n + "/" + stamp, n, files);
        const QString line
            = "Mod " + n + "," + n + "," + category + "," + stamp + (optional ? ",Optional=JA" : ",Optional=NEIN");
        const qsizetype at = indexOf(n);
        if (at < 0)
            catalogue << line;
        else
            catalogue[at] = line;
    }
    void unpublish(const QString &n)
    {
        QFile::remove(serverFolder() + "/" + n + ".zip");
        catalogue.removeAt(indexOf(n));
    }
    qsizetype indexOf(const QString &n) const
    {
        for (qsizetype i = 0; i < catalogue.size(); ++i)
            if (catalogue.at(i).section(',', 1, 1) == n)
                return i;
        return -1;
    }

    // The library copy an optional mod gets when the player selects it.
    void fetchLibraryCopy(const QString &n) const
    {
        QFile::copy(serverFolder() + "/" + n + ".zip", data("ZIP/" + n + ".zip"));
        library::ExtractModArchive(data("ZIP/" + n + ".zip"), context->DataDir);
    }
    void install(const QString &n) const
    {
        support::mergeCopy(data("Files/" + n), game);
        library::InstalledStateScan(context->DataDir, game);
    }

    // From here on the same files are served by a server with these options.
    void replaceServer(support::FtpServerOptions options = {})
    {
        options.fixtureTree = server->root();
        auto next = std::make_unique<support::FtpTestServer>(options);
        server = std::move(next);
        context->connections.main().setPort(server->port());
    }

    // Loads the catalogues as the start-up does and runs a pass to the end of everything it
    // started.
    bool runPass()
    {
        support::TextFile::write(serverFolder() + "/Modlist_Server.txt", catalogue, support::TextEncoding::Ansi);
        serverLogMark = server->log().size();
        logMark = context->log.lines().size();
        net::FtpConnection &main = context->connections.main();
        main.connect();
        main.changeDirectory(context->ServerRoot);
        library::LoadServerCatalogue(*context, state);
        library::LoadLocalCatalogue(*context, state);
        QSignalSpy finished(sync.get(), &Synchronisation::finished);
        return sync->start() && finished.wait(60000) && !sync->busy();
    }
};

} // namespace

namespace support {
// Names the fault in failure messages.
void PrintTo(const FtpServerOptions &options, std::ostream *out)
{
    *out << "cutAfter " << options.cutAfter << ", dropOn \"" << options.dropOn.toStdString() << '"';
}
} // namespace support

TEST(Synchronisation, FirstRunFetchesEveryNormalModAndInstallsNothing)
{
    SyncWorld w;
    w.publish("101", "Sights", false, "1-1-2024 10:00:00", modFiles("101", "v1"));
    w.publish("102", "Maps", false, "1-1-2024 10:00:00", modFiles("102", "v1"));
    w.publish("103", "Sounds", true, "1-1-2024 10:00:00", modFiles("103", "v1"));
    w.catalogue << "Mod 104,104,Maps,1-1-2024 10:00:00,Optional=NEIN"; // no archive on the server
    for (const QString name : {"101-0.jpg", "101-1.jpg", "101-2.jpg", "102-0.jpg", "102-2.jpg"})
        writeBytes(w.serverFolder() + "/" + name, "picture " + name.toUtf8());
    writeBytes(w.serverFolder() + "/101.inc", "102\r\n");

    ASSERT_TRUE(w.runPass());
    EXPECT_EQ(w.log(),
        QStringList({"maintenance", "INFO: Mod update start", "INFO: Mod update Finish", "scan",
            "INFO: Search for new Mods", "INFO: Search for new Mods Finish",
            "INFO: Start Library optimize in background", "INFO: Library optimized."}));

    for (const QString n : {"101", "102"}) {
        SCOPED_TRACE(n.toStdString());
        EXPECT_EQ(readBytes(w.data("ZIP/" + n + ".zip")), w.serverBytes(n + ".zip"));
        EXPECT_EQ(readBytes(w.data("Files/" + n + "/res_mods/1.24.0.0/" + n + ".txt")), n + " v1");
        EXPECT_TRUE(QFileInfo::exists(w.data("INF_INFO/" + n + ".inf")));
    }
    EXPECT_FALSE(QFileInfo::exists(w.data("ZIP/103.zip"))); // optional: fetched when selected
    EXPECT_FALSE(QFileInfo::exists(w.data("ZIP/104.zip")));
    // Every picture the server has, -2 without -1 too.
    EXPECT_EQ(QDir(w.data("IMG")).entryList(QDir::Files, QDir::Name),
        QStringList({"101-0.jpg", "101-1.jpg", "101-2.jpg", "102-0.jpg", "102-2.jpg"}));
    EXPECT_EQ(readBytes(w.data("IMG/102-2.jpg")), "picture 102-2.jpg");
    // What the server lacks is known from its listing, not asked for file by file.
    for (const QString name : {"104.zip", "102-1.jpg", "102.inc"})
        EXPECT_FALSE(w.passLog().contains("SIZE /Brelan4/Varnok/" + name)) << name.toStdString();
    EXPECT_EQ(readBytes(w.data("Files/101.inc")), "102\r\n");
    EXPECT_FALSE(QFileInfo::exists(w.data("Files/102.inc")));

    // Nothing is installed.
    EXPECT_TRUE(QDir(w.game).isEmpty());
    EXPECT_TRUE(QDir(w.data("INF_ACTIVE")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(w.data("MissedMods.txt")));

    EXPECT_EQ(w.lines(w.data("Modlist_Local.txt")), w.catalogue);
    EXPECT_EQ(w.state.LocalCatalogue, w.catalogue);
    EXPECT_TRUE(w.state.UpdateFinished);
    EXPECT_FALSE(w.state.SyncRunning);
    EXPECT_FALSE(w.state.ModsWereUpdated);
    EXPECT_EQ(w.calls, QStringList({"presetsTimer", "presetsReady"}));

    const RecordingSyncView &v = w.view;
    EXPECT_EQ(v.updateMaximum, 8);
    EXPECT_EQ(v.advances, 4);
    EXPECT_TRUE(v.updateFull);
    EXPECT_EQ(v.upToDate, "Database is up to date ! (Click here for changes)");
    EXPECT_TRUE(v.installEnabled);
    EXPECT_TRUE(v.broughtToFront);
    EXPECT_EQ(v.welcomeStatus, "Update OK");
    EXPECT_EQ(v.welcomeSpeed, "");
    EXPECT_EQ(v.welcomeProgress, 0);
    EXPECT_EQ(v.welcomeMaximum, 100);
    EXPECT_TRUE(v.presetsEnabled);
    EXPECT_TRUE(v.smallReset);
    EXPECT_EQ(v.raceAvailable, false); // no race/race.zip

    for (net::ConnectionId id : {net::ConnectionId::Main, net::ConnectionId::Sync, net::ConnectionId::IncompatibleMods})
        EXPECT_FALSE(w.context->connections.connection(id).isConnected()) << int(id);
    // The pass works on the update connection with the main connection's account.
    EXPECT_EQ(w.context->connections.connection(net::ConnectionId::Sync).settings().port, w.server->port());
}

// One pass over every kind of change, then a pass in which a vanished mod comes back.
// Many new mods are shared among several connections; each arrives whole and extracted, and a
// picture the library holds at the server's size is not fetched again.
TEST(Synchronisation, ManyNewModsArriveWholeOverSeveralConnections)
{
    SyncWorld w;
    for (int i = 200; i < 260; ++i) {
        const QString n = QString::number(i);
        w.publish(n, "Maps", false, "1-1-2024 10:00:00", modFiles(n, "v1"));
        writeBytes(w.serverFolder() + "/" + n + "-0.jpg", "picture " + n.toUtf8());
    }
    writeBytes(w.data("IMG/200-0.jpg"), "picture 999");

    ASSERT_TRUE(w.runPass());
    EXPECT_TRUE(w.log().contains("INFO: Search for new Mods Finish"));
    for (int i = 200; i < 260; ++i) {
        const QString n = QString::number(i);
        SCOPED_TRACE(n.toStdString());
        EXPECT_EQ(readBytes(w.data("ZIP/" + n + ".zip")), w.serverBytes(n + ".zip"));
        EXPECT_EQ(readBytes(w.data("Files/" + n + "/res_mods/1.24.0.0/" + n + ".txt")), n + " v1");
        if (i != 200)
            EXPECT_EQ(readBytes(w.data("IMG/" + n + "-0.jpg")), "picture " + n.toUtf8());
    }
    EXPECT_EQ(readBytes(w.data("IMG/200-0.jpg")), "picture 999");
    EXPECT_FALSE(w.passLog().contains("RETR /Brelan4/Varnok/200-0.jpg"));
    EXPECT_GT(w.passLog().count("<- USER"), 2); // the pass's own and its incompatibility update's, then helpers
}

TEST(Synchronisation, ChangedVanishedAndMovedModsAreBroughtInLineWithTheServer)
{
    SyncWorld w;
    w.context->settings.values().multiPath[1] = true; // "only after Mod Updates"
    const QString v1 = "1-1-2024 10:00:00", v2 = "2-2-2024 12:00:00";
    const struct
    {
        const char *n, *category;
        bool optional, installed;
    } mods[] = {
        {"201", "Sights", true, true},
        {"202", "Sights", true, true},
        {"203", "Sounds", true, false},
        {"204", "Maps", false, true},
        {"205", "Maps", false, false},
        {"206", "Maps", false, true},
        {"207", "Sounds", true, false},
        {"208", "Old", false, true},
    };
    for (const auto &m : mods)
        w.publish(m.n, m.category, m.optional, v1, modFiles(m.n, "v1"));
    ASSERT_TRUE(w.runPass());
    for (const auto &m : mods) {
        if (m.optional)
            w.fetchLibraryCopy(m.n);
        if (m.installed)
            w.install(m.n);
    }
    writeBytes(w.data("MyConfig/201.opt3"), "saved options");
    writeBytes(w.data("MyConfig/205.opt3"), "saved options"); // not installed: not re-applied

    for (const auto &m : mods) {
        if (QStringList({"201", "203", "204", "205"}).contains(m.n))
            w.publish(m.n, m.category, m.optional, v2, modFiles(m.n, "v2"));
    }
    w.publish("208", "New", false, v2, modFiles("208", "v2"));
    w.unpublish("206");
    w.unpublish("207");
    for (const QString name : {"201-0.jpg", "201-2.jpg", "204-0.jpg", "204-1.jpg", "204-2.jpg"})
        writeBytes(w.serverFolder() + "/" + name, "picture");
    w.calls.clear();
    ASSERT_TRUE(w.runPass());

    const struct
    {
        const char *n;
        const char *game; // <n>.txt in the game folder; empty: not there
        bool inLibrary; // the server's archive, extracted; otherwise no library copy at all
        bool fetched;
    } expected[] = {
        {"201", "201 v2", true, true}, // installed optional: replaced, options, copied again
        {"202", "202 v1", true, false}, // unchanged
        {"203", "", false, false}, // not installed optional: copy dropped
        {"204", "204 v2", true, true}, // installed normal: replaced and copied again
        {"205", "", true, true}, // not installed normal: replaced in the library only
        {"206", "", false, false}, // installed, vanished: removed and remembered
        {"207", "", false, false}, // not installed, vanished: the library check drops its copy
        {"208", "", true, true}, // moved: vanished under its old key, replaced under its number
    };
    const QString passLog = w.passLog();
    for (const auto &e : expected) {
        const QString n = e.n;
        SCOPED_TRACE(n.toStdString());
        EXPECT_EQ(w.gameText(n), QByteArray(e.game));
        EXPECT_EQ(w.installed(n), !QByteArray(e.game).isEmpty());
        EXPECT_EQ(QFileInfo::exists(w.game + "/res_mods/1.24.0.0/" + n + "-v1.txt"), n == "202");
        EXPECT_EQ(QFileInfo::exists(w.data("ZIP/" + n + ".zip")), e.inLibrary);
        EXPECT_EQ(QFileInfo::exists(w.data("INF_FILES/" + n + ".inf")), e.inLibrary);
        if (e.inLibrary)
            EXPECT_EQ(readBytes(w.data("ZIP/" + n + ".zip")), w.serverBytes(n + ".zip"));
        else
            EXPECT_FALSE(QFileInfo::exists(w.data("Files/" + n)));
        EXPECT_EQ(passLog.count("RETR /Brelan4/Varnok/" + n + ".zip"), e.fetched ? 1 : 0);
    }
    EXPECT_EQ(readBytes(w.data("Files/205/res_mods/1.24.0.0/205.txt")), "205 v2");
    EXPECT_EQ(w.lines(w.data("MissedMods.txt")), QStringList({"206,Maps", "208,Old"}));
    // Previews of replaced mods: -2 only after a -1.
    EXPECT_TRUE(QFileInfo::exists(w.data("IMG/201-0.jpg")));
    EXPECT_FALSE(QFileInfo::exists(w.data("IMG/201-2.jpg")));
    for (const QString name : {"204-0.jpg", "204-1.jpg", "204-2.jpg"})
        EXPECT_TRUE(QFileInfo::exists(w.data("IMG/" + name))) << name.toStdString();
    EXPECT_EQ(
        w.calls, QStringList({"presetsTimer", "options 201,Sights current 201,Sights", "multiPath", "presetsReady"}));
    EXPECT_TRUE(w.state.ModsWereUpdated);
    EXPECT_EQ(w.lines(w.data("Modlist_Local.txt")), w.catalogue);
    EXPECT_EQ(QDir(w.data("ZIP")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        QStringList({"201.zip", "202.zip", "204.zip", "205.zip", "208.zip"}));

    // 206 is back in its category: available again, not installed.
    w.publish("206", "Maps", false, v2, modFiles("206", "v2"));
    w.calls.clear();
    ASSERT_TRUE(w.runPass());
    EXPECT_TRUE(w.log().contains("INFO: Mod is back :)  206,Maps"));
    EXPECT_EQ(w.lines(w.data("MissedMods.txt")), QStringList({"208,Old"}));
    EXPECT_FALSE(w.installed("206"));
    EXPECT_EQ(w.gameText("206"), "");
    EXPECT_EQ(readBytes(w.data("ZIP/206.zip")), w.serverBytes("206.zip")); // as a new normal mod
    EXPECT_EQ(w.lines(w.data("Modlist_Local.txt")), w.catalogue);
    EXPECT_FALSE(w.state.ModsWereUpdated);
    EXPECT_EQ(w.calls, QStringList({"presetsTimer", "presetsReady"}));
    EXPECT_EQ(w.passLog().count("RETR /Brelan4/Varnok/201.zip"), 0);
}

class LibraryCheckTest : public testing::TestWithParam<bool>
{
};

TEST_P(LibraryCheckTest, ArchivesOffTheServerOrOfAnotherSizeLeaveTheLibrary)
{
    SyncWorld w;
    const bool admin = GetParam();
    w.context->flags.AdminMode = admin;
    const QString stamp = "1-1-2024 10:00:00";
    for (const QString n : {"301", "302", "305"})
        w.publish(n, "Maps", false, stamp, modFiles(n, "v1"));
    w.publish("303", "Maps", true, stamp, modFiles("303", "v1"));
    // 306 is damaged: the new-mod search stops there and never reaches 307.
    w.publish("306", "Maps", false, stamp, modFiles("306", "v1"));
    writeBytes(w.serverFolder() + "/306.zip", "no archive");
    w.publish("307", "Maps", false, stamp, modFiles("307", "v1"));
    for (const QString n : {"301", "302", "303", "305"})
        writeBytes(w.serverFolder() + "/" + n + ".inc", "307\r\n");
    ASSERT_TRUE(w.runPass());
    EXPECT_TRUE(w.log().contains("ERROR: DL NEW MODS: 306"));
    EXPECT_FALSE(w.log().contains("INFO: Search for new Mods Finish"));
    EXPECT_TRUE(w.log().contains("INFO: Library optimized."));
    EXPECT_FALSE(QFileInfo::exists(w.data("ZIP/307.zip")));
    EXPECT_TRUE(w.state.UpdateFinished);

    w.fetchLibraryCopy("303");
    w.install("302");
    w.install("305");
    for (const QString n : {"301", "302", "303"})
        writeBytes(w.data("Files/" + n + ".opt3"), "options");
    // Same stamps, other archives; 305's archive left the server while its line stayed.
    for (const QString n : {"301", "302", "303"})
        w.publish(n, "Maps", n == "303", stamp, modFiles(n, "v1", randomBytes(5000)));
    QFile::remove(w.serverFolder() + "/305.zip");
    writeBytes(w.serverFolder() + "/301.inc", {}); // emptied
    writeBytes(w.serverFolder() + "/302.inc", "301\r\n307\r\n"); // longer
    writeBytes(w.serverFolder() + "/303.inc", "308\r\n"); // same size: kept
    QFile::remove(w.serverFolder() + "/305.inc");
    writeBytes(w.serverFolder() + "/race/race.zip", "race");
    const qint64 size305 = QFileInfo(w.data("ZIP/305.zip")).size();
    const qint64 size301 = QFileInfo(w.data("ZIP/301.zip")).size();
    ASSERT_TRUE(w.runPass());

    for (const QString n : {"301", "302", "303", "305"}) {
        SCOPED_TRACE(n.toStdString());
        for (const QString relative : {"ZIP/%1.zip", "Files/%1", "INF_INFO/%1.inf", "INF_FILES/%1.inf"})
            EXPECT_FALSE(QFileInfo::exists(w.data(relative.arg(n)))) << relative.toStdString();
    }
    // The installed 302 keeps its marker and options, the others lose theirs.
    EXPECT_TRUE(w.installed("302"));
    EXPECT_TRUE(QFileInfo::exists(w.data("Files/302.opt3")));
    EXPECT_FALSE(QFileInfo::exists(w.data("Files/301.opt3")));
    EXPECT_FALSE(QFileInfo::exists(w.data("Files/303.opt3")));
    // 305 is uninstalled as well.
    EXPECT_FALSE(w.installed("305"));
    EXPECT_EQ(w.gameText("305"), "");
    EXPECT_EQ(w.gameText("302"), "302 v1");

    EXPECT_FALSE(QFileInfo::exists(w.data("Files/301.inc")));
    EXPECT_EQ(readBytes(w.data("Files/302.inc")), "301\r\n307\r\n");
    EXPECT_EQ(readBytes(w.data("Files/303.inc")), "307\r\n");
    EXPECT_FALSE(QFileInfo::exists(w.data("Files/305.inc")));
    EXPECT_EQ(w.view.raceAvailable, true);

    const QStringList adminLines = {"ADMIN INFO: Start Incompatibilty update",
        "ADMIN INFO: Finish Incompatibilty update",
        QString("INFO: Library repaired ZIP 301 Local:%1  Server:%2").arg(size301).arg(w.serverBytes("301.zip").size()),
        QString("ADMININFO: Library Deleted ZIP 305 Doesnt exists on Server  Local:%1  Server:-1").arg(size305)};
    for (const QString &line : adminLines)
        EXPECT_EQ(w.log().contains(line), admin) << line.toStdString();

    // The next new-mod search fetches the normal mods again.
    ASSERT_TRUE(w.runPass());
    EXPECT_EQ(readBytes(w.data("ZIP/301.zip")), w.serverBytes("301.zip"));
    EXPECT_EQ(readBytes(w.data("ZIP/302.zip")), w.serverBytes("302.zip"));
    EXPECT_FALSE(QFileInfo::exists(w.data("ZIP/303.zip")));
}

INSTANTIATE_TEST_SUITE_P(AdminMode, LibraryCheckTest, testing::Values(false, true),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "Admin" : "Player"; });

class InterruptedPassTest : public testing::TestWithParam<support::FtpServerOptions>
{
};

TEST_P(InterruptedPassTest, LeavesTheLibraryWholeAndTheNextPassCompletesIt)
{
    SyncWorld w;
    const QString v1 = "1-1-2024 10:00:00", v2 = "2-2-2024 12:00:00";
    // 402's new archive is the one the fault strikes: large enough to be cut.
    w.publish("401", "Maps", false, v1, modFiles("401", "v1"));
    w.publish("402", "Maps", false, v1, modFiles("402", "v1"));
    w.publish("403", "Sights", true, v1, modFiles("403", "v1"));
    ASSERT_TRUE(w.runPass());
    w.fetchLibraryCopy("403");
    for (const QString n : {"401", "402", "403"})
        w.install(n);
    const QByteArray localCatalogue = readBytes(w.data("Modlist_Local.txt"));
    const QByteArray old402 = readBytes(w.data("ZIP/402.zip"));

    w.publish("401", "Maps", false, v2, modFiles("401", "v2"));
    w.publish("402", "Maps", false, v2, modFiles("402", "v2", randomBytes(400000)));
    w.publish("403", "Sights", true, v2, modFiles("403", "v2"));
    w.replaceServer(GetParam());
    ASSERT_TRUE(w.runPass());

    EXPECT_FALSE(w.log().filter(QRegularExpression("^ERROR: ")).isEmpty()) << w.log().join('\n').toStdString();
    EXPECT_FALSE(w.log().contains("INFO: Mod update Finish"));
    EXPECT_FALSE(w.context->connections.connection(net::ConnectionId::Sync).isConnected());
    EXPECT_EQ(readBytes(w.data("Modlist_Local.txt")), localCatalogue);
    EXPECT_EQ(w.gameText("401"), "401 v2"); // done before the fault
    // 402 is as it was, and no partial download lies in the library.
    EXPECT_EQ(readBytes(w.data("ZIP/402.zip")), old402);
    EXPECT_EQ(w.gameText("402"), "402 v1");
    EXPECT_TRUE(w.installed("402"));
    EXPECT_EQ(w.gameText("403"), "403 v1");
    EXPECT_EQ(QDir(w.data("ZIP")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        QStringList({"401.zip", "402.zip", "403.zip"}));
    // The program stays usable.
    EXPECT_TRUE(w.state.UpdateFinished);
    EXPECT_FALSE(w.state.SyncRunning);
    EXPECT_TRUE(w.view.installEnabled);

    w.replaceServer();
    ASSERT_TRUE(w.runPass());
    EXPECT_TRUE(w.log().contains("INFO: Library optimized."));
    EXPECT_EQ(w.lines(w.data("Modlist_Local.txt")), w.catalogue);
    for (const QString n : {"401", "402", "403"}) {
        SCOPED_TRACE(n.toStdString());
        EXPECT_EQ(readBytes(w.data("ZIP/" + n + ".zip")), w.serverBytes(n + ".zip"));
        EXPECT_EQ(w.gameText(n), n + " v2");
        EXPECT_TRUE(w.installed(n));
        EXPECT_FALSE(QFileInfo::exists(w.game + "/res_mods/1.24.0.0/" + n + "-v1.txt"));
    }
}

support::FtpServerOptions cutTransfers()
{
    support::FtpServerOptions options;
    options.cutAfter = 100000;
    return options;
}

support::FtpServerOptions dropConnection()
{
    support::FtpServerOptions options;
    options.dropOn = "402.zip";
    return options;
}

INSTANTIATE_TEST_SUITE_P(Faults, InterruptedPassTest, testing::Values(cutTransfers(), dropConnection()),
    [](const testing::TestParamInfo<support::FtpServerOptions> &info) {
        return info.param.cutAfter >= 0 ? "TransferCut" : "ConnectionDropped";
    });

TEST(Synchronisation, APassWithNothingToDoCostsTheSameCommandsForAnyCatalogueSize)
{
    QList<qsizetype> commands;
    for (const int count : {3, 40}) {
        SyncWorld w;
        for (int i = 0; i < count; ++i) {
            const QString n = QString::number(500 + i);
            w.publish(n, i % 2 ? "Maps" : "Sights", i % 3 == 0, "1-1-2024 10:00:00", modFiles(n, "v1"));
            writeBytes(w.serverFolder() + "/" + n + ".inc", "1\r\n");
            writeBytes(w.serverFolder() + "/" + n + "-0.jpg", "picture");
        }
        ASSERT_TRUE(w.runPass());
        ASSERT_TRUE(w.runPass());
        const QString log = w.passLog();
        // No mod file is asked for or fetched, one by one.
        EXPECT_EQ(log.count(QRegularExpression("<- (SIZE|RETR) /Brelan4/Varnok/5")), 0) << log.toStdString();
        commands << log.count("<- ");
    }
    EXPECT_EQ(commands.first(), commands.last());
}
