#include "core/data_store.h"
#include "library/preview_update.h"
#include "recording_download_view.h"
#include "sync_world.h"

#include <QDirIterator>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using library::Synchronisation;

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
        if (i != 200) {
            EXPECT_EQ(readBytes(w.data("IMG/" + n + "-0.jpg")), "picture " + n.toUtf8());
        }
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
    // 306 is damaged: the new-mod search logs it, leaves it for the next start and goes on with 307.
    w.publish("306", "Maps", false, stamp, modFiles("306", "v1"));
    writeBytes(w.serverFolder() + "/306.zip", "no archive");
    w.publish("307", "Maps", false, stamp, modFiles("307", "v1"));
    for (const QString n : {"301", "302", "303", "305"})
        writeBytes(w.serverFolder() + "/" + n + ".inc", "307\r\n");
    ASSERT_TRUE(w.runPass());
    const QStringList log = w.log();
    EXPECT_TRUE(std::any_of(log.cbegin(), log.cend(), [](const QString &line) {
        return line.startsWith("ERROR: DL NEW MODS: 306: Cannot open archive");
    })) << log.join('\n').toStdString();
    EXPECT_FALSE(log.contains("INFO: Search for new Mods Finish"));
    EXPECT_TRUE(log.contains("INFO: Library optimized."));
    EXPECT_FALSE(QFileInfo::exists(w.data("ZIP/306.zip")));
    EXPECT_EQ(readBytes(w.data("ZIP/307.zip")), w.serverBytes("307.zip"));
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

namespace {

// Writes an archive of (entry name, content) pairs; staging is a scratch folder of the test's own.
void writeEntries(const QString &zipPath, const QString &staging, const QList<std::pair<QString, QByteArray>> &entries)
{
    QList<std::pair<QString, QString>> files;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString source = staging + "/" + QString::number(i);
        writeBytes(source, entries.at(i).second);
        files.append({source, entries.at(i).first});
    }
    support::createArchive(zipPath, files);
}

// Mod 99's archive in the publisher's layout, with extra entries beside it.
QList<std::pair<QString, QByteArray>> mod99With(const QList<std::pair<QString, QByteArray>> &extra)
{
    QList<std::pair<QString, QByteArray>> entries = {{"Files\\99\\res_mods\\1.24.0.0\\99.txt", "99 v2"},
        {"INF_INFO\\99.inf", "uploader\r\ndeveloper\r\n\r\n\r\n2-2-2024 12:00:00\r\n"},
        {"INF_FILES\\99.inf", "res_mods\\1.24.0.0\\99.txt\r\n"}};
    return entries + extra;
}

// What a server must never change behind the player's back, as path -> bytes.
QMap<QString, QByteArray> untouchable(const SyncWorld &w, const QString &exceptMod = {})
{
    QMap<QString, QByteArray> files;
    const auto add = [&](const QString &root, const QString &label) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = label + QDir(root).relativeFilePath(path);
            if (relative.contains("600") || (!exceptMod.isEmpty() && relative.contains(exceptMod)))
                continue; // the new mod arrives; the excepted one changes
            files.insert(relative, readBytes(path));
        }
    };
    add(w.game, "game/");
    for (const QString folder : {"Files", "ZIP", "INF_INFO", "INF_FILES", "INF_ACTIVE"})
        add(w.data(folder), folder + "/");
    for (const QString file : {"Settings.txt", "Admin.txt"})
        files.insert(file, readBytes(w.data(file)));
    return files;
}

struct HostileCase
{
    const char *name;
    std::function<void(SyncWorld &)> serve; // what the server does to the player
    const char *errorLine; // the start of the line the pass must log
    bool catalogueDamaged = false; // the pass is skipped: nothing changes, nothing arrives
    bool modUpdated = false; // mod 99's new archive is acceptable: only its payload's game files change
};

class HostileServerTest : public ::testing::TestWithParam<HostileCase>
{
};

void serveMod99(SyncWorld &w, const QList<std::pair<QString, QByteArray>> &extra)
{
    writeEntries(w.serverFolder() + "/99.zip", w.world.root() + "/hostile", mod99With(extra));
    w.catalogue[w.indexOf("99")] = "Mod 99,99,Sights,2-2-2024 12:00:00,Optional=NEIN";
}

void serveCatalogue(SyncWorld &w, const QByteArray &bytes)
{
    serveMod99(w, {});
    w.catalogueBytes = bytes;
}

const HostileCase hostileCases[] = {
    {"ArchiveWithPlayerSettings",
        [](SyncWorld &w) {
            serveMod99(w, {{"Settings.txt", "server's"}});
        },
        "ERROR: Settings.txt"},
    {"ArchiveWithRoleFile",
        [](SyncWorld &w) {
            serveMod99(w, {{"Admin.txt", "Admin"}});
        },
        "ERROR: Admin.txt"},
    {"ArchiveWithAnotherModsList",
        [](SyncWorld &w) {
            serveMod99(w, {{"INF_FILES\\517.inf", "WorldOfTanks.exe"}});
        },
        "ERROR: INF_FILES/517.inf"},
    {"DamagedArchive",
        [](SyncWorld &w) {
            serveMod99(w, {{"Files\\99\\res_mods\\1.24.0.0\\99.bin", randomBytes(64 * 1024)}});
            QByteArray bytes = readBytes(w.serverFolder() + "/99.zip");
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55);
            writeBytes(w.serverFolder() + "/99.zip", bytes);
        },
        "ERROR: Damaged archive"},
    {"ArchiveBomb",
        [](SyncWorld &w) {
            serveMod99(w, {{"Files\\99\\res_mods\\1.24.0.0\\99.bin", QByteArray(4 << 20, '\0')}});
        },
        "ERROR: Refused archive"},
    {"GameExecutableInPayload",
        [](SyncWorld &w) {
            serveMod99(w, {{"Files\\99\\WorldOfTanks.exe", "server's game"}});
        },
        "ERROR: Mod 99: not copied into the game folder (only mods and res_mods are): WorldOfTanks.exe", false, true},
    // The installed version's list names the game's executable: replacing the mod must not delete it.
    {"ListNamingTheGameExecutable", [](SyncWorld &w) { serveMod99(w, {}); }, "INFO: Mod update Finish", false, true},
    {"EmptyCatalogue", [](SyncWorld &w) { serveCatalogue(w, ""); }, "ERROR: Damaged Modlist_Server.txt", true},
    {"RandomCatalogue", [](SyncWorld &w) { serveCatalogue(w, randomBytes(4096)); }, "ERROR: Damaged Modlist_Server.txt",
        true},
    {"Utf16GarbageCatalogue", [](SyncWorld &w) { serveCatalogue(w, "\xff\xfe" + randomBytes(4096)); },
        "ERROR: Damaged Modlist_Server.txt", true},
    {"TruncatedCatalogue", [](SyncWorld &w) { serveCatalogue(w, w.catalogue.first().toUtf8() + "\r\nMod 5"); },
        "ERROR: Damaged Modlist_Server.txt", true},
    // The server ends the catalogue after its first whole line and calls it complete: taken as
    // it came, the installed 99 would leave with the lines after it.
    {"CatalogueCutAfterALine",
        [](SyncWorld &w) {
            support::FtpServerOptions cut;
            cut.shortFiles.insert("Modlist_Server.txt", w.catalogue.first().size() + 2);
            w.replaceServer(cut);
        },
        "ERROR: Modlist_Server.txt: received", true},
};

// Mods 517 and 99 are installed, the player has his settings and a role file, and the game its
// executable; then the server turns hostile or broken while it offers a good new mod 600.
TEST_P(HostileServerTest, CannotDamageThePlayersInstallation)
{
    const HostileCase &hostile = GetParam();
    SyncWorld w;
    const QString v1 = "1-1-2024 10:00:00";
    writeBytes(w.game + "/WorldOfTanks.exe", "the game");
    writeBytes(w.data("Settings.txt"), "the player's settings");
    writeBytes(w.data("Admin.txt"), "");
    w.publish("517", "Maps", false, v1, modFiles("517", "v1"));
    w.publish("99", "Sights", false, v1, modFiles("99", "v1"));
    writeModArchive(w.serverFolder() + "/99.zip", w.world.root() + "/v1", "99", modFiles("99", "v1"),
        {"res_mods\\1.24.0.0\\99.txt", "res_mods\\1.24.0.0\\99-v1.txt", "WorldOfTanks.exe"});
    ASSERT_TRUE(w.runPass());
    w.install("517");
    w.install("99");
    ASSERT_TRUE(w.installed("517") && w.installed("99"));

    const QMap<QString, QByteArray> before = untouchable(w, hostile.modUpdated ? "99" : "");
    hostile.serve(w);
    w.publish("600", "Maps", false, v1, modFiles("600", "v1"));
    ASSERT_TRUE(w.runPass());

    EXPECT_EQ(untouchable(w, hostile.modUpdated ? "99" : ""), before);
    EXPECT_EQ(readBytes(w.game + "/WorldOfTanks.exe"), "the game");
    EXPECT_TRUE(w.installed("517"));
    const QStringList log = w.log();
    EXPECT_TRUE(std::any_of(log.cbegin(), log.cend(), [&](const QString &line) {
        return line.startsWith(QString::fromUtf8(hostile.errorLine));
    })) << log.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(w.data("ZIP/99.zip.new")));
    EXPECT_EQ(QFileInfo::exists(w.data("Files/600/res_mods/1.24.0.0/600.txt")), !hostile.catalogueDamaged);
    if (hostile.catalogueDamaged) {
        EXPECT_EQ(w.view.upToDate, "The server's mod list is damaged: no mod updates this time");
        EXPECT_TRUE(w.view.installEnabled);
    } else if (hostile.modUpdated) {
        EXPECT_EQ(w.gameText("99"), "99 v2");
    } else {
        // The refused mod keeps its old line, so the next start tries it again.
        EXPECT_TRUE(w.lines(w.data("Modlist_Local.txt")).contains("Mod 99,99,Sights," + v1 + ",Optional=NEIN"));
        ASSERT_TRUE(w.runPass());
        EXPECT_TRUE(w.passLog().contains("RETR /Brelan4/Varnok/99.zip"));
        EXPECT_EQ(w.gameText("99"), "99 v1");
    }
}

INSTANTIATE_TEST_SUITE_P(Synchronisation, HostileServerTest, ::testing::ValuesIn(hostileCases),
    [](const ::testing::TestParamInfo<HostileCase> &info) { return std::string(info.param.name); });

} // namespace

// A second line with a number the catalogue already has is dropped, and its going away later
// does not make the real mod count as vanished.
TEST(Synchronisation, ADuplicateModNumberKeepsTheFirstLine)
{
    SyncWorld w;
    const QString v1 = "1-1-2024 10:00:00";
    w.publish("517", "Maps", false, v1, modFiles("517", "v1"));
    ASSERT_TRUE(w.runPass());
    w.install("517");
    const QString duplicate = "Other name,517,Sights," + v1 + ",Optional=NEIN";
    w.catalogue << duplicate;
    ASSERT_TRUE(w.runPass());
    EXPECT_TRUE(w.log().contains("ERROR: Duplicate mod number in Modlist_Server.txt, line ignored: " + duplicate));
    EXPECT_FALSE(w.state.ServerCatalogue.contains(duplicate));

    w.catalogue.removeLast();
    ASSERT_TRUE(w.runPass());
    EXPECT_TRUE(w.installed("517"));
    EXPECT_EQ(w.gameText("517"), "517 v1");
    EXPECT_FALSE(QFileInfo::exists(w.data("MissedMods.txt")));
}

// A duplicate line placed before the real one, in another category, does not move the installed
// mod out of its category: the line that keeps it where it is wins.
TEST(Synchronisation, ADuplicateLineBeforeTheRealOneKeepsTheModWhereItIsInstalled)
{
    SyncWorld w;
    const QString v1 = "1-1-2024 10:00:00";
    w.publish("517", "Maps", false, v1, modFiles("517", "v1"));
    ASSERT_TRUE(w.runPass());
    w.install("517");
    const QString duplicate = "Other name,517,Sights," + v1 + ",Optional=NEIN";
    w.catalogue.prepend(duplicate);
    ASSERT_TRUE(w.runPass());
    EXPECT_TRUE(w.log().contains("ERROR: Duplicate mod number in Modlist_Server.txt, line ignored: " + duplicate))
        << w.log().join('\n').toStdString();
    EXPECT_EQ(w.state.ServerCatalogue, QStringList({w.catalogue.last()}));
    EXPECT_TRUE(w.installed("517"));
    EXPECT_EQ(w.gameText("517"), "517 v1");
    EXPECT_FALSE(QFileInfo::exists(w.data("MissedMods.txt")));
}

// An archive and a picture that the server ends early while calling them complete are not
// taken; the next start fetches them whole.
TEST(Synchronisation, ArchivesAndPicturesCutShortAreFetchedAgainAtTheNextStart)
{
    SyncWorld w;
    const QString v1 = "1-1-2024 10:00:00";
    w.publish("517", "Maps", false, v1, modFiles("517", "v1", randomBytes(20000)));
    w.publish("518", "Maps", false, v1, modFiles("518", "v1"));
    writeBytes(w.serverFolder() + "/518-0.jpg", randomBytes(3000));
    support::FtpServerOptions cut;
    cut.shortFiles = {{"517.zip", 1000}, {"518-0.jpg", 100}};
    w.replaceServer(cut);
    ASSERT_TRUE(w.runPass());
    const QStringList log = w.log();
    for (const QString &expected :
        {QString("ERROR: DL NEW MODS: 517: 517.zip: received 1000 of %1 bytes").arg(w.serverBytes("517.zip").size()),
            QString("ERROR: DL NEW MODS: 518: 518-0.jpg: received 100 of 3000 bytes")})
        EXPECT_TRUE(log.contains(expected)) << expected.toStdString() << "\n" << log.join('\n').toStdString();
    for (const QString file : {"ZIP/517.zip", "ZIP/518.zip", "IMG/518-0.jpg", "Files/517"})
        EXPECT_FALSE(QFileInfo::exists(w.data(file))) << file.toStdString();

    w.replaceServer();
    ASSERT_TRUE(w.runPass());
    for (const QString file : {"517.zip", "518.zip"})
        EXPECT_EQ(readBytes(w.data("ZIP/" + file)), w.serverBytes(file)) << file.toStdString();
    EXPECT_EQ(readBytes(w.data("IMG/518-0.jpg")), w.serverBytes("518-0.jpg"));
    EXPECT_EQ(readBytes(w.data("Files/517/res_mods/1.24.0.0/517.txt")), "517 v1");
}

// The preview update and the pass of one start want the same listing of the server folder, at
// about the same time: they take it once between them.
TEST(Synchronisation, APreviewUpdateAndAPassOfOneStartListTheServerFolderOnce)
{
    RecordingDownloadView view;
    SyncWorld w;
    for (const QString n : {"517", "518"}) {
        w.publish(n, "Maps", false, "1-1-2024 10:00:00", modFiles(n, "v1"));
        writeBytes(w.serverFolder() + "/" + n + "Info.txt", "info " + n.toUtf8());
    }
    library::PreviewUpdate previews(*w.context, w.state, view);
    QSignalSpy previewsDone(&previews, &library::PreviewUpdate::finished);
    const auto listingsOfTheFolder
        = [&] { return w.passLog().count(QRegularExpression("<- MLSD /Brelan4/Varnok/?\n")); };

    // As a start does: armed, the preview update first, the pass a moment later.
    w.state.ServerListing.arm();
    w.hooksBeforeStart = [&] { ASSERT_TRUE(previews.DownloadAllPictures()); };
    ASSERT_TRUE(w.runPass());
    ASSERT_TRUE(previewsDone.count() > 0 || previewsDone.wait(30000));
    EXPECT_EQ(listingsOfTheFolder(), 1) << w.passLog().toStdString();
    EXPECT_EQ(readBytes(w.data("TXT/517Info.txt")), "info 517");
    EXPECT_EQ(readBytes(w.data("ZIP/518.zip")), w.serverBytes("518.zip"));

    // The pass took it for this start: a later update lists afresh.
    writeBytes(w.serverFolder() + "/519Info.txt", "info 519");
    w.catalogue << "Mod 519,519,Maps,1-1-2024 10:00:00,Optional=NEIN";
    w.state.ServerCatalogue << w.catalogue.last();
    QSignalSpy again(&previews, &library::PreviewUpdate::finished);
    ASSERT_TRUE(previews.DownloadAllPictures());
    ASSERT_TRUE(again.wait(30000));
    EXPECT_EQ(readBytes(w.data("TXT/519Info.txt")), "info 519");
}

// A new normal mod's archive holds its information file: a preview update running beside the
// new-mod search leaves that file to the archive, and fetches it only for the others.
TEST(Synchronisation, APreviewUpdateBesideTheNewModSearchLeavesInformationFilesToTheArchives)
{
    RecordingDownloadView view;
    SyncWorld w;
    for (int i = 200; i < 240; ++i) {
        const QString n = QString::number(i);
        w.publish(n, "Maps", false, "1-1-2024 10:00:00", modFiles(n, "v1"));
        writeBytes(w.serverFolder() + "/" + n + ".inf", "server's information " + n.toUtf8());
    }
    w.publish("250", "Sounds", true, "1-1-2024 10:00:00", modFiles("250", "v1")); // optional: no archive now
    writeBytes(w.serverFolder() + "/250.inf", "server's information 250");
    library::PreviewUpdate previews(*w.context, w.state, view);
    QSignalSpy previewsDone(&previews, &library::PreviewUpdate::finished);
    // Started when the search is announced, wherever its downloads are by then.
    QObject::connect(&w.context->log, &core::RuntimeLog::lineAdded, &previews, [&](const QString &line) {
        if (line == "INFO: Search for new Mods")
            ASSERT_TRUE(previews.DownloadAllPictures());
    });

    ASSERT_TRUE(w.runPass());
    ASSERT_TRUE(previewsDone.count() > 0 || previewsDone.wait(30000));
    for (int i = 200; i < 240; ++i) {
        const QString n = QString::number(i);
        EXPECT_FALSE(w.passLog().contains("RETR /Brelan4/Varnok/" + n + ".inf")) << n.toStdString();
        EXPECT_TRUE(QFileInfo(w.data("INF_INFO/" + n + ".inf")).size() > 0) << n.toStdString();
    }
    EXPECT_EQ(readBytes(w.data("INF_INFO/250.inf")), "server's information 250");
}

// A server that pads its listing past any catalogue's size costs one error line; the pass asks
// for the files it needs one by one instead.
TEST(Synchronisation, AnEndlessListingCostsAnErrorLineNotThePass)
{
    SyncWorld w;
    w.publish("517", "Maps", false, "1-1-2024 10:00:00", modFiles("517", "v1"));
    support::FtpServerOptions padded;
    padded.padListing = 600000;
    w.replaceServer(padded);
    ASSERT_TRUE(w.runPass());
    EXPECT_EQ(readBytes(w.data("ZIP/517.zip")), w.serverBytes("517.zip"));
    const QStringList errors = w.log().filter("ERROR: ");
    EXPECT_EQ(errors,
        QStringList({"ERROR: The listing of /Brelan4/Varnok has more than the 500000 entries or 64 MiB allowed"}))
        << w.log().join('\n').toStdString();
}

// A program killed while extracting leaves a staging folder, an archive fetched early and one
// whose library copy never arrived; the next start clears the first two and extracts the last.
TEST(Synchronisation, TheNextStartFinishesAnExtractionThatWasCutShort)
{
    SyncWorld w;
    w.publish("517", "Maps", false, "1-1-2024 10:00:00", modFiles("517", "v1"));
    ASSERT_TRUE(w.runPass());
    library::DeleteLibraryCopy(w.context->DataDir, "517");
    QFile::copy(w.serverFolder() + "/517.zip", w.data("ZIP/517.zip"));
    writeBytes(w.data(".varnok-extract-Ab12Cd/0"), "half an entry");
    writeBytes(w.data("ZIP/518.zip.early"), "an archive fetched early, its files not yet in place");
    writeBytes(w.data("Files/517/res_mods/1.24.0.0/517.txt"), "517 v"); // moved before the kill

    ASSERT_TRUE(w.runPass());
    EXPECT_FALSE(QFileInfo::exists(w.data(".varnok-extract-Ab12Cd")));
    EXPECT_FALSE(QFileInfo::exists(w.data("ZIP/518.zip.early")));
    EXPECT_EQ(readBytes(w.data("Files/517/res_mods/1.24.0.0/517.txt")), "517 v1");
    EXPECT_TRUE(QFileInfo::exists(w.data("INF_FILES/517.inf")));
    EXPECT_FALSE(w.passLog().contains("RETR /Brelan4/Varnok/517.zip")); // extracted, not fetched again
}
