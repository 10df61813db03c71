#include "core/server_settings.h"
#include "maintenance/race_mode.h"
#include "maintenance_world.h"
#include "support/ftp_test_server.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

// What race mode asked of its windows.
class RecordingRaceView : public maintenance::RaceModeView
{
public:
    bool pleaseWait = false, applyEnabled = true, choiceEnabled = true, busy = false, welcomeHidden = false,
         ended = false;
    int busyShown = 0;

    void setPleaseWaitVisible(bool visible) override { pleaseWait = visible; }
    void setApplyEnabled(bool enabled) override { applyEnabled = enabled; }
    void setChoiceEnabled(bool enabled) override { choiceEnabled = enabled; }
    void showBusy(bool shown) override
    {
        busy = shown;
        busyShown += shown;
    }
    void hideWelcome() override { welcomeHidden = true; }
    void endProgram() override { ended = true; }
};

// Writes entries exactly as given (libzip checks no names), so hostile packages can be made.
void writeZip(const QString &path, const QList<std::pair<QByteArray, QByteArray>> &entries)
{
    QDir().mkpath(QFileInfo(path).path());
    int code = 0;
    zip_t *archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const auto &[name, data] : entries) {
        zip_source_t *source = zip_source_buffer(archive, data.constData(), data.size(), 0);
        ASSERT_GE(zip_file_add(archive, name.constData(), source, 0), 0) << zip_strerror(archive);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// A player whose game folder has its own res_mods, a server with a race package, and race mode
// with its window recorded.
struct RaceWorld
{
    support::FtpTestServer server;
    MaintenanceWorld w {builtinFor(server)};
    RecordingRaceView view;
    maintenance::RaceMode race {*w.context, view};

    RaceWorld()
    {
        QDir(w.data("RaceMod")).removeRecursively();
        publish("1.0");
    }

    QString raceZip() const { return server.root() + "/Brelan4/Varnok/race/race.zip"; }

    // The package of a version: version.txt and a file named after the version.
    void publish(const QString &version)
    {
        writeZip(raceZip(),
            {{"res_mods/version.txt", version.toUtf8() + "\r\n"},
                {"res_mods/1.24.0.0/race_" + version.toUtf8() + ".txt", "race " + version.toUtf8()}});
        w.context->ServerSettings = QStringList(core::RaceModVersionLine + 1, QString());
        w.context->ServerSettings[core::RaceModVersionLine] = version;
    }

    // Applies and, when a download starts, waits for its end.
    void apply(bool enable)
    {
        QSignalSpy ended(&race, &maintenance::RaceMode::downloadEnded);
        race.Apply(enable);
        if (race.downloading())
            ASSERT_TRUE(ended.wait(30000));
    }

    QString game(const QString &relative) const { return w.game + "/" + relative; }
};

TEST(RaceMode, EnablingFetchesThePackageAndKeepsThePlayersResModsAside)
{
    RaceWorld r;
    r.apply(true);
    EXPECT_EQ(readBytes(r.game("res_mods_vnb/1.24.0.0/gui/c.xml")), "c");
    EXPECT_EQ(readBytes(r.game("res_mods/1.24.0.0/race_1.0.txt")), "race 1.0");
    EXPECT_FALSE(QFileInfo::exists(r.game("res_mods/1.24.0.0/gui/c.xml")));
    EXPECT_EQ(readBytes(r.game("race.zip")), readBytes(r.raceZip())); // beside res_mods
    EXPECT_EQ(readBytes(r.w.data("RaceMod/race.zip")), readBytes(r.raceZip()));
    EXPECT_TRUE(maintenance::raceModeOn(r.w.game));
    EXPECT_FALSE(r.view.busy);
    EXPECT_TRUE(r.view.welcomeHidden);
    EXPECT_TRUE(r.view.choiceEnabled);
    EXPECT_EQ(r.w.messages().last(), "Ok, Racing Mod Enabled");
    // The speed display is empty once nothing is transferred.
    EXPECT_EQ(r.race.speedText(), "");
}

TEST(RaceMode, AnUpToDatePackageIsUsedWithoutTheServerAndReplacesAnOlderOne)
{
    RaceWorld r;
    r.apply(true);
    const QByteArray backup = snapshot(r.game("res_mods_vnb")).keys().join(',').toUtf8();

    // Enabling again with the package current: not a single command to the server, and the
    // player's backup stays as it is.
    const qsizetype logged = r.server.log().size();
    writeBytes(r.game("res_mods/1.24.0.0/stray.txt"), "stray");
    r.apply(true);
    EXPECT_FALSE(r.race.downloading());
    EXPECT_EQ(r.server.log().size(), logged);
    EXPECT_FALSE(QFileInfo::exists(r.game("res_mods/1.24.0.0/stray.txt")));
    EXPECT_EQ(readBytes(r.game("res_mods_vnb/1.24.0.0/gui/c.xml")), "c");

    // A new version on the server replaces the package; the backup still holds the player's own.
    r.publish("2.0");
    r.apply(true);
    EXPECT_EQ(readBytes(r.game("res_mods/version.txt")), "2.0\r\n");
    EXPECT_TRUE(QFileInfo::exists(r.game("res_mods/1.24.0.0/race_2.0.txt")));
    EXPECT_FALSE(QFileInfo::exists(r.game("res_mods/1.24.0.0/race_1.0.txt")));
    EXPECT_EQ(snapshot(r.game("res_mods_vnb")).keys().join(',').toUtf8(), backup);
    EXPECT_EQ(readBytes(r.game("res_mods_vnb/1.24.0.0/gui/c.xml")), "c");
}

TEST(RaceMode, DisablingRestoresTheBackupAndEndsTheProgram)
{
    RaceWorld r;
    r.apply(true);
    r.apply(false);
    EXPECT_EQ(readBytes(r.game("res_mods/1.24.0.0/gui/c.xml")), "c");
    EXPECT_FALSE(QFileInfo::exists(r.game("res_mods_vnb")));
    EXPECT_FALSE(maintenance::raceModeOn(r.w.game));
    EXPECT_EQ(r.w.messages().last(), "Ok, Racing Mod Disabled, restart Varnok");
    EXPECT_TRUE(r.view.ended);
    EXPECT_FALSE(r.view.busy);

    // Without a backup nothing changes and the overlay goes again.
    RaceWorld fresh;
    const auto before = snapshot(fresh.w.game);
    fresh.apply(false);
    EXPECT_EQ(snapshot(fresh.w.game), before);
    EXPECT_FALSE(fresh.view.busy);
    EXPECT_FALSE(fresh.view.ended);
}

TEST(RaceMode, ABadPackageLeavesTheGameFolderAndSaysSo)
{
    const struct
    {
        const char *name;
        std::function<void(RaceWorld &)> serve;
    } cases[] = {
        {"damaged",
            [](RaceWorld &r) {
                QByteArray bytes = readBytes(r.raceZip());
                writeBytes(r.raceZip(), bytes.left(bytes.size() / 2));
            }},
        {"escaping",
            [](RaceWorld &r) {
                writeZip(r.raceZip(), {{"res_mods/version.txt", "1.0"}, {"../evil.txt", "x"}});
            }},
        {"outside res_mods",
            [](RaceWorld &r) {
                writeZip(r.raceZip(), {{"res_mods/version.txt", "1.0"}, {"WorldOfTanks.exe", "x"}});
            }},
        {"missing", [](RaceWorld &r) { QFile::remove(r.raceZip()); }},
    };
    for (const auto &c : cases) {
        RaceWorld r;
        c.serve(r);
        const auto game = snapshot(r.w.game);
        r.apply(true);
        EXPECT_EQ(snapshot(r.w.game), game) << c.name;
        EXPECT_FALSE(QFileInfo::exists(r.w.world.root() + "/evil.txt")) << c.name;
        EXPECT_FALSE(QFileInfo::exists(r.w.data("evil.txt"))) << c.name;
        EXPECT_FALSE(r.view.busy) << c.name;
        EXPECT_TRUE(r.view.choiceEnabled && r.view.applyEnabled) << c.name;
        ASSERT_FALSE(r.w.log().isEmpty()) << c.name;
        EXPECT_TRUE(r.w.log().last().startsWith("ERROR: Race mod download failed: ")) << c.name;
        EXPECT_EQ(r.w.messages().last(), r.w.log().last()) << c.name;
        EXPECT_FALSE(r.view.welcomeHidden) << c.name;
    }
}

TEST(RaceMode, AnOldBackupIsNeverOverwritten)
{
    RaceWorld r;
    r.apply(true);
    // The player's backup is still there while race mode is off (the start-up has not put it
    // back yet): enabling must not move res_mods onto it.
    QDir(r.game("res_mods")).removeRecursively();
    writeBytes(r.game("res_mods/1.24.0.0/newer.txt"), "newer");
    const auto before = snapshot(r.w.game);
    r.apply(true);
    EXPECT_EQ(snapshot(r.w.game), before);
    EXPECT_TRUE(r.w.log().last().startsWith("ERROR: A backup of your res_mods (res_mods_vnb)"));
    EXPECT_FALSE(r.view.busy);
}

} // namespace
