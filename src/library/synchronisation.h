#pragma once

#include "net/server_folder_sizes.h"
#include "support/archive.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

namespace core {
struct AppContext;
}

namespace net {
class FtpConnection;
} // namespace net

namespace library {

class LibraryFolder;
struct LibraryState;
struct ModRecord;

// What the synchronisation changes in the windows. The main window implements it (reaching the
// welcome window for its parts); tests record it. Called on the UI thread only.
class SyncView
{
public:
    virtual ~SyncView() = default;

    // The update progress bar ("Progress of Mod UPDATE").
    virtual void setUpdateProgressMaximum(int maximum) = 0;
    virtual void advanceUpdateProgress() = 0;
    virtual void fillUpdateProgress() = 0;
    // The header status label in its up-to-date look: top 10, left 0, the header's client
    // width, height 20, centred both ways, font colour 16571070 (red 190, green 218, blue 252).
    virtual void showUpToDate(const QString &text) = 0;
    // "Install selected Mods" and "Start Game".
    virtual void enableInstallAndStart() = 0;
    // Unless the skin manager, the settings window, the XVM settings window, the admin console
    // or the options dialog is visible.
    virtual void bringMainWindowToFront() = 0;
    virtual void setWelcomeStatus(const QString &text) = 0;
    virtual void setWelcomeSpeed(const QString &text) = 0;
    virtual void setWelcomeProgress(int value, int maximum) = 0;
    virtual void enableLoadPresets() = 0; // the welcome window's "Load Preset's"
    // The welcome window's "Race Mode" button: enabled when the server offers the race package,
    // hidden when it does not.
    virtual void setRaceButtonAvailable(bool available) = 0;
    virtual void resetSmallProgress() = 0;
};

// Steps that belong to the subsystems around the synchronisation; unset ones are skipped. They
// run on the UI thread.
struct SyncHooks
{
    std::function<void()> startupMaintenance; // the start-up maintenance lists, before the pass
    std::function<void()> startPresetsTimer; // the presets window's Timer2
    // Re-applies the player's saved options (MyConfig/<n>.opt3) to a replaced mod; CurrentMod and
    // CurrentModCategory name it.
    std::function<void(const QString &modNumber, const QString &category)> reapplyOptions;
    std::function<void()> startInstalledStateScan;
    std::function<void()> startMultiPathSync;
    // The presets window at the end of the pass: "Install this Preset" enabled, Timer1 stopped,
    // the first preset selected when none is.
    std::function<void()> presetsReady;
};

// Brings the local library in line with the server catalogue each time the main window is
// entered: the ModUpdate pass replaces mods whose UploadStamp changed and removes installed mods
// that left the server, SearchNewMods fetches new normal mods, and beside them the incompatibility
// update refreshes the .inc lists and the library check throws away archives whose size no
// longer matches the server's.
//
// Every activity runs on its own worker thread and connection (the pass, its new-mod search and
// the library check on the update connection, one after the other; the incompatibility update on
// its own), each with the main connection's account. The pass asks the server for a folder
// listing once when it starts and it, the activities it starts and its new-mod search answer
// every size question from it, so a pass that finds nothing to change costs the same few
// commands whatever the size of the catalogue.
//
// Modlist_Local.txt is written only when the pass has treated every mod, so a pass that fails
// (an error ends it; the error is logged as "ERROR: " + text) is repeated in full at the next
// start. A failed pass still ends with UpdateFinished set and SyncRunning cleared, and with
// "Install selected Mods" enabled: the library is consistent after every single step, so the
// player can go on with it as it is. A replaced mod's new archive is fetched and checked in full
// before its old copy is removed, so a failed transfer leaves that mod as it was, and a refused
// archive too (the pass goes on; the next start tries that mod again). A damaged server
// catalogue skips the pass; one that would take most installed mods away asks the player first.
//
// The context, the state, the view and this object must outlive the running activities.
class Synchronisation : public QObject
{
    Q_OBJECT
public:
    Synchronisation(core::AppContext &context, LibraryState &state, SyncView &view, SyncHooks hooks = {},
        QObject *parent = nullptr);
    ~Synchronisation() override;

    // Once the main window is prepared (UI thread), while its start timer runs: where a mirror
    // serves the signed catalogue, the new-mod search begins with the mods no step of the pass
    // can touch (see newModsBesideThePass), beside the pass: each is fetched with its pictures and
    // put in place as it arrives. The search waits for it and fetches what is left. Nothing
    // happens without a mirror and an accepted index (the FTP server's connections belong to the
    // start's activities), with a damaged catalogue or when mods are not preloaded.
    void prefetchNewMods();

    // The main window's start timer (UI thread): runs the start-up maintenance lists, logs
    // "INFO: Mod update start", starts the presets timer and the ModUpdate thread. False (and
    // nothing happens) while an activity of an earlier pass is still running. With a damaged
    // server catalogue it ends at once, after the start-up lists, with the library as it is.
    bool start();

    // True while the pass or one of the activities it started is running.
    bool busy() const { return m_active > 0; }

signals:
    // The pass and every activity it started have ended.
    void finished();

private:
    void ModUpdate(const QStringList &serverCatalogue, const QStringList &localCatalogue);
    void updatePass(const QStringList &serverCatalogue, QStringList localCatalogue);
    bool updateMod(net::FtpConnection &ftp, net::ServerFolderSizes &sizes, const ModRecord &local,
        const ModRecord &server, bool listedAsInstalled);
    bool confirmMassUninstall(
        const QString &whatHappened, const QString &lookAlike, const QStringList &vanishedKeys, qsizetype installed);
    void finishInterruptedWork();
    void SearchNewMods(net::FtpConnection &ftp, net::ServerFolderSizes &sizes, const QStringList &localCatalogue);
    void finishPass();
    void skipPass();
    void chekincompatiblemods(const QStringList &serverKeys, const net::ServerFolderSizes::Listings &listings);
    // untouched: mods whose library copy stays whatever the server holds.
    void startsecondcheck(
        const net::ServerFolderSizes::Listings &listings, QSet<QString> untouched, const QStringList &localCatalogue);
    void keepModsIfMostArchivesLeft(net::ServerFolderSizes &sizes, const QStringList &archives,
        const QStringList &localCatalogue, QSet<QString> &untouched);
    void checkLibraryArchive(net::ServerFolderSizes &sizes, const QString &archive);

    void startActivity(const QString &name, std::function<void()> work);
    void passFailed(const std::exception &error);
    void connectAtRoot(net::FtpConnection &ftp);
    struct NewMod
    {
        QString number;
        qint64 archiveSize; // the server's
        QList<std::pair<QString, qint64>> pictures; // name, server size
        QString informationFile; // where its archive puts the mod's information file
    };
    QList<NewMod> newModsToFetch(net::ServerFolderSizes &sizes, const QStringList &localCatalogue) const;
    bool fetchNewMods(net::FtpConnection &ftp, const QList<NewMod> &work);
    enum class FetchFrom { MirrorsOnly, MirrorsOrServer };
    bool fetchNewMod(net::FtpConnection &connection, const NewMod &mod, const QString &archive,
        const LibraryFolder &images, FetchFrom from);
    QList<NewMod> newModsBesideThePass(
        net::ServerFolderSizes &sizes, const QStringList &serverCatalogue, const QStringList &localCatalogue) const;
    struct EarlyFetch;
    void fetchEarly(EarlyFetch &early, const QStringList &serverCatalogue, const QStringList &localCatalogue);
    void endEarlyFetch(); // waits until it has ended
    void openLibrary();
    void fetchPreviews(net::FtpConnection &ftp, net::ServerFolderSizes &sizes, const QString &modNumber);
    void reapplyOptions(const QString &modNumber, const QString &category);
    QString libraryPath(const QString &relative) const; // DataDir + relative, resolved as on Windows
    QString writablePath(const QString &relative) const; // the same, its folder created

    core::AppContext &m_context;
    LibraryState &m_state;
    SyncView &m_view;
    SyncHooks m_hooks;
    std::atomic_int m_active {0}; // running activities
    // The library as the start's extractions see it: those fetched early, then the pass's.
    std::unique_ptr<support::ExtractionTarget> m_library;
    // The new-mod search's early part, until the pass ends.
    std::unique_ptr<EarlyFetch> m_early;
    // Mods the library check leaves alone (the pass's thread): those the player kept although
    // they left the catalogue, and those whose new archive was refused.
    QSet<QString> m_untouchedNumbers;
};

} // namespace library
