#pragma once

#include "core/app_context.h"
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
#include <QSignalSpy>
#include <optional>

// A server with a mod catalogue, a library, a game folder and the synchronisation on them, for
// the synchronisation's tests.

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
    std::optional<QByteArray> catalogueBytes; // served instead of catalogue when set
    std::unique_ptr<library::Synchronisation> sync;
    qsizetype serverLogMark = 0, logMark = 0; // where the logs of the last pass start
    std::function<void()> hooksBeforeStart; // runs between loading the catalogues and the pass

    explicit SyncWorld(support::Prompter *prompter = nullptr)
    {
        QDir().mkpath(serverFolder());
        core::BuiltinSettings builtin = builtinFor(*server);
        context = world.makeContext(builtin, prompter);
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
        sync = std::make_unique<library::Synchronisation>(*context, state, view, hooks);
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
        library::ExtractModArchive(data("ZIP/" + n + ".zip"), context->DataDir, n);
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
        if (catalogueBytes)
            writeBytes(serverFolder() + "/Modlist_Server.txt", *catalogueBytes);
        else
            support::TextFile::write(serverFolder() + "/Modlist_Server.txt", catalogue, support::TextEncoding::Ansi);
        serverLogMark = server->log().size();
        logMark = context->log.lines().size();
        net::FtpConnection &main = context->connections.main();
        main.connect();
        main.changeDirectory(context->ServerRoot);
        library::LoadServerCatalogue(*context, state);
        library::LoadLocalCatalogue(*context, state);
        if (hooksBeforeStart)
            hooksBeforeStart();
        QSignalSpy finished(sync.get(), &library::Synchronisation::finished);
        return sync->start() && finished.wait(60000) && !sync->busy();
    }
};
