/*
 * Loads the list of presets, shows their descriptions and installs one, either from the server or
 * from the player's last install list. An install clears the ready and fetch queues in the shared
 * LibraryState, fills them with the chosen mods, empties the game's mod folders and hands over to
 * the install engine. The preset's own files are fetched before the emptying, so a failed transfer
 * can still put back queues and choices while the game is untouched. m_running spans the run from
 * InstallPreset to endRun, which a refusal or the engine's finish signal reaches. The view is
 * optional and is tested before use.
 */
#include "presets/presets.h"

#include "core/app_context.h"
#include "core/server_link.h"
#include "library/catalogue.h"
#include "library/install_engine.h"
#include "library/library_state.h"
#include "library/mod_record.h"
#include "net/server_folder_sizes.h"
#include "options/option_engine.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/safe_path.h"
#include "support/text_file.h"
#include "support/threads.h"
#include "support/win_path.h"
#include "xvm/xvm_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace presets {

namespace {

const QString PresetXvmFile = QStringLiteral("NewXVMconfig/Preset.xvm");

// Removes a folder of the game with everything in it; a link in its place goes, not what it
// points at.
void removeFolder(const QString &path)
{
    // The link test has to come first: isDir follows links, so a link to a folder would pass it
    // and the target's content would be deleted. A path that does not exist is left alone.
    const QFileInfo info(path);
    if (info.isSymLink())
        QFile::remove(path);
    else if (info.isDir())
        QDir(path).removeRecursively();
}

// A folder below base named by the game version, which comes from the game's files.
QString versionFolder(const QString &base, const QString &version)
{
    // A version that safeJoin rejects falls back to base, so the plain mods folder is made and
    // nothing outside it.
    return support::safeJoin(base, version).value_or(base);
}

} // namespace

const QString Presets::UserConfig = QStringLiteral("x) User Config");

// A usable name is exactly one path part that safeParts returns unchanged, so it cannot point into
// another folder. Names of digits only are refused because choice files are named number plus
// preset: preset 5 and mod 12 would give 125.opt3, the file name of mod 125's own choices.
bool isPresetName(const QString &name)
{
    if (name.trimmed().isEmpty())
        return false;
    const std::optional<QStringList> parts = support::safeParts(name);
    if (!parts || parts->size() != 1 || parts->first() != name)
        return false;
    return !std::all_of(name.cbegin(), name.cend(), [](QChar ch) { return ch.isDigit(); });
}

Presets::Presets(core::AppContext &context, library::LibraryState &state, library::InstallView &mainWindow,
    library::InstallEngine &installEngine, options::OptionEngine &optionEngine, PresetHooks hooks, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_state(state)
    , m_main(mainWindow)
    , m_install(installEngine)
    , m_options(optionEngine)
    , m_hooks(std::move(hooks))
{
    // Makes a preset run visible to the shared activities, which other actions ask before they
    // start.
    context.activities.add(this, [this] { return m_running; });
    // A run that ended without its end steps (no connection, a failure) must not leave the
    // window locked behind a run that is over.
    connect(&installEngine, &library::InstallEngine::installFinished, this, [this] {
        // The engine also finishes installs that no preset run has started; those need no end
        // steps here.
        if (!m_running)
            return;
        m_state.PresetInstall = false;
        installFinished();
    });
}

Presets::~Presets() = default;

QString Presets::dataPath(const QString &relative) const
{
    return support::resolveCaseInsensitive(m_context.DataDir, relative);
}

// ---- the list ----

void Presets::LoadPresetList()
{
    core::AppContext &c = m_context;
    // The synchronisation gives the button back when it ends.
    m_main.setInstallButtonEnabled(false);
    const QString local = dataPath(QStringLiteral("eap.eap"));
    // The worker does the transfer, while the names, the view and the signal are touched on the UI
    // thread. Its lambdas use the worker's locals by reference, so runOnUiThread must not return
    // before they have run, and this object has to outlive the worker.
    support::startWorker(QStringLiteral("noobform"), [this, &c, local] {
        net::FtpConnection &ftp = c.connections.connection(net::ConnectionId::Presets);
        QStringList listed;
        QString problem;
        // The connection is opened on the UI thread. An error travels back as text and is thrown
        // again on the worker, so that opening and downloading share one catch block.
        support::runOnUiThread([&c, &problem] {
            try {
                core::OpenAtServerRoot(c, net::ConnectionId::Presets);
            } catch (const support::Error &e) {
                problem = e.text();
            }
        });
        try {
            if (!problem.isEmpty())
                throw support::Error(problem);
            if (const qint64 size = ftp.sizeForDownload(QStringLiteral("eap.eap")); size > 0) {
                ftp.get(QStringLiteral("eap.eap"), local, net::Download::text(size));
                listed = support::TextFile::read(local).lines;
            }
        } catch (const support::Error &e) {
            c.log.LogLine(QStringLiteral("ERROR: Preset list: ") + e.text());
        }
        // This part runs after a failure too. The list then consists of the User Config entry
        // alone, and listLoaded is emitted all the same.
        support::runOnUiThread([this, &c, &ftp, &listed] {
            ftp.disconnect();
            m_names.clear();
            for (const QString &name : std::as_const(listed)) {
                // A repeated name keeps its first place in the list.
                if (name.isEmpty() || m_names.contains(name))
                    continue;
                if (isPresetName(name))
                    m_names.append(name);
                else
                    c.log.LogLine(QStringLiteral("ERROR: Preset name not usable, left out: ") + name);
            }
            m_names.append(UserConfig);
            if (m_view)
                m_view->setPresetNames(m_names);
            emit listLoaded();
        });
    });
}

void Presets::presetsReady()
{
    if (!m_view)
        return;
    // During a run the button stays locked; endRun gives it back.
    if (!m_running)
        m_view->setInstallEnabled(true);
    m_view->setProgressTimerRunning(false);
    // A selection the player has made is kept. Only without one is the first entry selected and
    // its description fetched.
    if (!m_view->hasSelection() && !m_names.isEmpty())
        ShowPresetDescription(m_view->selectFirstEntry());
}

void Presets::ShowPresetDescription(const QString &entry)
{
    core::AppContext &c = m_context;
    if (entry.isEmpty() || !m_view)
        return;
    // The User Config entry is no preset on the server, so its text comes from the UI texts and no
    // connection is opened.
    if (entry == UserConfig) {
        m_view->showDescription({c.uiTexts[core::UiTexts::RestoreUserConfigInfo]});
        return;
    }
    if (!isPresetName(entry))
        return;
    // Connection 7: the refresh threads own connection 5.
    net::FtpConnection &ftp = c.connections.connection(net::ConnectionId::Presets);
    QStringList lines;
    try {
        core::OpenAtServerRoot(c, net::ConnectionId::Presets);
        const QString file = entry + QStringLiteral(".des");
        // With no description, or after an error, lines stays empty and the view is cleared of the
        // text of the entry shown before.
        if (const qint64 size = ftp.sizeForDownload(file); size > 0) {
            const QString local = dataPath(file);
            ftp.get(file, local, net::Download::text(size));
            lines = support::TextFile::read(local).lines;
        }
    } catch (const support::Error &e) {
        c.log.LogLine(QStringLiteral("ERROR: Preset description: ") + e.text());
    }
    ftp.disconnect();
    m_view->showDescription(lines);
}

// ---- the install ----

bool Presets::InstallPreset(const std::optional<QString> &selected)
{
    core::AppContext &c = m_context;
    // The checks from here down to the game folder test return before the queues are touched, so
    // they have nothing to put back.
    if (m_running || m_state.InstallRunning)
        return false;
    if (c.activities.refuse(c.prompter))
        return false;
    m_state.PresetInstall = false;
    if (m_view)
        m_view->setProgress(0);
    // No selection gets a message, whereas an empty entry is refused silently further down.
    if (!selected) {
        m_main.showWorkingIndicator(false);
        c.prompter.message(QStringLiteral("No Preset selected"));
        return false;
    }
    const QString entry = *selected;
    if (entry.isEmpty())
        return false;
    if (entry != UserConfig && !isPresetName(entry)) {
        c.prompter.message(QStringLiteral("This preset name cannot be used: ") + entry);
        return false;
    }
    // Emptying a folder that is not the game's would delete the wrong things.
    if (c.GameDir.isEmpty() || !QFileInfo(c.GameDir).isDir()) {
        c.prompter.message(c.uiTexts[core::UiTexts::WrongWotPath]);
        return false;
    }

    // Set before fetchPreset, which processes events between its transfers: a second click handled
    // there ends at the first check of this method.
    m_running = true;
    if (m_view)
        m_view->setInstallEnabled(false);
    // Exactly the preset's mods: whatever was queued before waits until the run is refused.
    const QStringList ready = m_state.ReadyList;
    const QStringList fetch = m_state.FetchList;
    const qint32 downloadSize = m_state.DownloadSize;
    m_state.ReadyList.clear();
    m_state.FetchList.clear();
    m_state.DownloadSize = 0;

    const bool queued = entry == UserConfig ? queueUserConfig() : fetchPreset(entry);
    if (!queued) {
        // The saved queues replace whatever the refused attempt has appended, and endRun unlocks
        // the view again.
        m_state.ReadyList = ready;
        m_state.FetchList = fetch;
        m_state.DownloadSize = downloadSize;
        m_state.PresetInstall = false;
        endRun();
        return false;
    }

    // From here on the installed mods are gone, which is why it happens only once the new queue
    // stands.
    emptyGameFolder();
    if (c.flags.AdminMode && m_hooks.showMainWindow)
        m_hooks.showMainWindow();
    m_install.RunInstall(); // something is queued: the run starts
    if (m_view)
        m_view->setProgressTimerRunning(true);
    if (m_hooks.setWelcomeUpdateText)
        m_hooks.setWelcomeUpdateText(QStringLiteral("Installing..."));
    // True means started, not finished. The end arrives through the engine's installFinished
    // signal, connected in the constructor.
    return true;
}

// Builds the queues from the local list alone: with ZIP/12.zip present and ZIP/30.zip missing, mod
// 12 becomes ready and mod 30 is to be fetched. Choices are not applied again on this path.
bool Presets::queueUserConfig()
{
    core::AppContext &c = m_context;
    const QString path = dataPath(QStringLiteral("LastUserInstall.txt"));
    if (!QFileInfo(path).isFile()) {
        m_main.showWorkingIndicator(false);
        c.prompter.message(QStringLiteral("No User Config found"));
        return false;
    }
    QStringList lines;
    try {
        lines = support::TextFile::read(path).lines;
    } catch (const support::Error &e) {
        c.prompter.message(e.text(), support::Prompter::Kind::Error);
        return false;
    }
    for (const QString &n : std::as_const(lines)) {
        if (!library::isModNumber(n)) {
            if (!n.isEmpty())
                c.log.LogLine(QStringLiteral("ERROR: Not a mod number in LastUserInstall.txt, skipped: ") + n);
            continue;
        }
        // InstallPreset has cleared both queues, so a hit here is a number repeated in the list
        // itself.
        if (m_state.ReadyList.contains(n) || m_state.FetchList.contains(n))
            continue;
        if (QFileInfo(dataPath(QStringLiteral("ZIP/") + n + QStringLiteral(".zip"))).isFile())
            m_state.ReadyList.append(n);
        else
            m_state.FetchList.append(n);
    }
    // Refusing an empty queue keeps InstallPreset from emptying the game folder with nothing to
    // install afterwards.
    if (m_state.ReadyList.isEmpty() && m_state.FetchList.isEmpty()) {
        c.log.LogLine(QStringLiteral("INFO: Last User Config is empty"));
        return false;
    }
    return true;
}

// Everything the preset needs from the server, before anything in the game folder is touched.
// A failed transfer puts back what it changed and shows the client's message.
bool Presets::fetchPreset(const QString &name)
{
    core::AppContext &c = m_context;
    c.log.LogLine(QStringLiteral("INFO: Start installing Preset: ") + name);
    m_state.PresetInstall = true;
    m_main.setMainWindowEnabled(false);
    m_main.showWorkingIndicator(true);
    if (m_view)
        m_view->setListEnabled(false);
    // The transfers below block this thread, so the locked window gets its chance to repaint
    // first.
    QCoreApplication::processEvents();

    // The XVM choices of an earlier preset stay until this one brings its own.
    const QString xvmChoices = dataPath(PresetXvmFile);
    // The download goes to the same path, so the earlier bytes are held in memory for the way
    // back.
    const bool hadXvmChoices = QFileInfo(xvmChoices).isFile();
    QByteArray earlierXvmChoices;
    if (hadXvmChoices) {
        QFile earlier(xvmChoices);
        if (earlier.open(QIODevice::ReadOnly))
            earlierXvmChoices = earlier.readAll();
    }
    // The two flags differ for a damaged file: xvmDownloaded says that Preset.xvm was replaced and
    // has to be undone after a failure, xvmPending that the new choices are fit to be applied.
    bool xvmDownloaded = false;
    bool xvmPending = false;
    m_state.PresetXvmPending = false;
    QList<PlayerChoices> changed; // the mods whose choices and library copies the preset changed

    net::FtpConnection &ftp = c.connections.connection(net::ConnectionId::Presets);
    try {
        core::OpenAtServerRoot(c, net::ConnectionId::Presets);
        const QString modList = dataPath(QStringLiteral("tempeal.eal"));
        // If the mod list cannot be fetched, the error comes before any choice file or library
        // copy has been changed.
        ftp.get(name + QStringLiteral(".eal"), modList, net::Download::text());
        if (m_view)
            m_view->setProgress(1);
        // One listing answers every size question of the run.
        net::ServerFolderSizes server(ftp);

        // A preset without an .xvm file leaves Preset.xvm in place but not pending.
        if (const qint64 size = server.size(name + QStringLiteral(".xvm")); size > 0) {
            support::makePathCaseInsensitive(c.DataDir, QStringLiteral("NewXVMconfig"));
            ftp.get(name + QStringLiteral(".xvm"), xvmChoices, net::Download::text(size));
            xvmDownloaded = true;
            // Parsed straight after the download, so damaged choices are found while they can
            // still be dropped. The install goes on without them.
            if (xvm::XvmChoices::parse(support::TextFile::read(xvmChoices).lines).damaged) {
                c.log.LogLine(QStringLiteral("ERROR: The preset's XVM choices (%1.xvm) are damaged: they are not "
                                             "applied")
                                  .arg(name));
                c.log.requestShow();
                QFile::remove(xvmChoices);
            } else {
                xvmPending = true;
            }
        }
        if (m_view)
            m_view->setProgress(2);

        const QStringList mods = support::TextFile::read(modList).lines;
        const QString myConfig = support::makePathCaseInsensitive(c.DataDir, QStringLiteral("MyConfig"));
        for (const QString &n : mods) {
            if (!library::isModNumber(n)) {
                if (!n.isEmpty())
                    c.log.LogLine(QStringLiteral("ERROR: Not a mod number in %1.eal, skipped: %2").arg(name, n));
                continue;
            }
            // Skipping repeated numbers also protects the way back: a second snapshot of the same
            // mod would record the preset's choices as the player's.
            if (m_state.ReadyList.contains(n) || m_state.FetchList.contains(n))
                continue;
            const QString archive = dataPath(QStringLiteral("ZIP/") + n + QStringLiteral(".zip"));
            const qint64 archiveSize = server.size(n + QStringLiteral(".zip"));
            // Example: the server tells 5000 bytes. A local archive of 4800 is deleted and the mod
            // goes to FetchList; one of 5000 goes to ReadyList. Without a local archive current
            // stays false.
            bool current = false;
            if (QFileInfo(archive).isFile()) {
                // A server that does not tell the size (or no longer has the archive) gives
                // nothing to compare with: the library's copy is all there is.
                current = archiveSize < 0 || QFileInfo(archive).size() == archiveSize;
                if (!current) {
                    QFile::remove(archive);
                    c.log.LogLine(QStringLiteral("INFO: DIFFERENT FILESIZE OF ZIP. ") + n
                        + QStringLiteral(".zip --> ReDownload"));
                    c.log.requestShow();
                }
            }
            (current ? m_state.ReadyList : m_state.FetchList).append(n);

            const QString choices = n + name + QStringLiteral(".opt3");
            // A mod for which the preset brings no choices keeps its library copy and the player's
            // choice file.
            if (const qint64 size = server.size(choices); size > 0) {
                ftp.get(choices, myConfig + QLatin1Char('/') + choices, net::Download::text(size));
                // The snapshot has to be taken before the preset's choices are applied, as those
                // are stored in the player's file. Being listed first, a mod whose applying throws
                // halfway is restored as well.
                changed.append(playerChoices(n));
                ApplyPresetOptionChoices(n, name, current, archiveSize);
            }
            QCoreApplication::processEvents();
        }
        // An empty preset is raised as an error so that the catch block below undoes the steps
        // taken so far.
        if (m_state.ReadyList.isEmpty() && m_state.FetchList.isEmpty())
            throw support::Error(QStringLiteral("The preset lists no mod: ") + name);
        if (m_view)
            m_view->setProgress(3);
    } catch (const support::Error &e) {
        ftp.disconnect();
        restorePlayerChoices(changed);
        // Without an earlier file the removal is the whole way back; otherwise the saved bytes are
        // written to the same path.
        if (xvmDownloaded) {
            QFile::remove(xvmChoices);
            QFile earlier(xvmChoices);
            if (hadXvmChoices && earlier.open(QIODevice::WriteOnly))
                earlier.write(earlierXvmChoices);
        }
        m_state.PresetXvmPending = false;
        m_state.PresetInstall = false;
        // The engine will not run, so the main window is unlocked here. The preset list is given
        // back by endRun, which InstallPreset calls after a false result.
        m_main.setMainWindowEnabled(true);
        m_main.showWorkingIndicator(false);
        c.prompter.message(e.text(), support::Prompter::Kind::Error);
        return false;
    }
    ftp.disconnect();
    // Handed on only when everything has been fetched, so a failed run leaves no XVM choices
    // waiting to be applied.
    m_state.PresetXvmPending = xvmPending;
    return true;
}

namespace {

// QSaveFile writes to a temporary file and replaces the target on commit, so a short write or a
// full disk leaves the existing file whole. Failure is thrown for the caller to log.
void putBack(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw support::Error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

} // namespace

// An unset file means that there was no choice file to read, which is not the same as an empty
// one: restorePlayerChoices deletes the file in the first case and writes it back in the second.
Presets::PlayerChoices Presets::playerChoices(const QString &modNumber) const
{
    PlayerChoices choices {modNumber, std::nullopt};
    QFile file(dataPath(QStringLiteral("MyConfig/") + modNumber + QStringLiteral(".opt3")));
    if (file.open(QIODevice::ReadOnly))
        choices.file = file.readAll();
    return choices;
}

// A preset that is not installed after all leaves the player's choices as they were: each
// changed mod gets its choice file back, and a library copy extracted again with those choices.
void Presets::restorePlayerChoices(const QList<PlayerChoices> &changed)
{
    core::AppContext &c = m_context;
    for (const PlayerChoices &mod : changed) {
        const QString &n = mod.modNumber;
        const QString choiceFile = dataPath(QStringLiteral("MyConfig/") + n + QStringLiteral(".opt3"));
        // Each mod has its own try block, so one that fails is logged and the rest are still
        // restored.
        try {
            // The preset's choices are already worked into the library copy, so the folder is
            // dropped and extracted anew before the player's are applied.
            QDir(dataPath(QStringLiteral("Files/") + n)).removeRecursively();
            library::ExtractModArchive(dataPath(QStringLiteral("ZIP/") + n + QStringLiteral(".zip")), c.DataDir, n);
            if (mod.file) {
                putBack(choiceFile, *mod.file);
                // ApplyChoiceFile is given only a path, so the mod is set in the shared state
                // first.
                m_state.CurrentMod = n;
                m_options.ApplyChoiceFile(choiceFile);
                putBack(choiceFile, *mod.file); // the player's own bytes
            } else {
                // The player had no choices for this mod: the stored file goes, and the extracted
                // copy stays as the archive brings it.
                QFile::remove(choiceFile);
            }
        } catch (const support::Error &error) {
            c.log.LogLine(QStringLiteral("ERROR: Mod %1: its choices could not be put back: %2").arg(n, error.text()));
        }
    }
}

// The preset's choices for one mod, applied to a fresh library copy and stored as the player's.
void Presets::ApplyPresetOptionChoices(const QString &n, const QString &name, bool archiveCurrent, qint64 archiveSize)
{
    // The file that fetchPreset has just saved, 12Alpha.opt3 for mod 12 and preset Alpha. If it is
    // not there, the library copy stays untouched.
    const QString choiceFile = dataPath(QStringLiteral("MyConfig/") + n + name + QStringLiteral(".opt3"));
    if (QFileInfo(choiceFile).isFile())
        ApplyOptionChoices(n, choiceFile, archiveCurrent, archiveSize);
}

// Rebuilds the mod's library copy and applies the choice file to it, so that no earlier choices
// remain mixed in. The main window is disabled and not enabled again here: callers do that when no
// install follows. ConfigTransfer uses this method too, with an archive size of -1.
void Presets::ApplyOptionChoices(const QString &n, const QString &choiceFile, bool archiveCurrent, qint64 archiveSize)
{
    core::AppContext &c = m_context;
    m_main.setMainWindowEnabled(false);
    QDir(dataPath(QStringLiteral("Files/") + n)).removeRecursively();
    m_state.CurrentMod = n;
    const auto refetch = [&](const QString &logLine) {
        c.log.LogLine(logLine + n + QStringLiteral("  REDOWNLOAD NOW"));
        if (c.flags.AdminMode)
            c.log.requestShow();
        refreshLibraryCopy(n, archiveSize);
    };
    // A current archive can still turn out to be broken. The failed extraction then takes the same
    // way as a missing archive, through a refresh of the library copy.
    if (archiveCurrent) {
        try {
            library::ExtractModArchive(dataPath(QStringLiteral("ZIP/") + n + QStringLiteral(".zip")), c.DataDir, n);
        } catch (const support::Error &) {
            refetch(QStringLiteral("INFO: RE-Extract (Broken LOCAL File): "));
        }
    } else {
        refetch(QStringLiteral("INFO: RE-Extract (filenot found): "));
    }
    // Comes last because both ways above put the mod's folder in place again.
    m_options.ApplyChoiceFile(choiceFile);
}

// The downloadoptionalbckg thread on connection 5; the install waits for its end.
void Presets::refreshLibraryCopy(const QString &modNumber, qint64 archiveSize)
{
    m_state.CurrentMod = modNumber;
    library::RefreshLibraryCopy(m_context, m_state, m_quietDownloads, {}, archiveSize);
    // Turns the background refresh into a blocking step. Returning earlier would let
    // ApplyChoiceFile work on a folder that is still being filled.
    support::waitUntil([this] { return !m_state.LibraryRefreshRunning; }, 10);
}

void Presets::emptyGameFolder()
{
    core::AppContext &c = m_context;
    // The steps 4 to 7 continue the 1 to 3 of fetchPreset, and installFinished sets 10. A User
    // Config run goes straight from 0 to 4.
    const auto progress = [this](int value) {
        if (m_view)
            m_view->setProgress(value);
    };
    // Both paths are resolved before the removal, so the folders are made again with the spelling
    // they had on disk.
    const QString mods = support::resolveCaseInsensitive(c.GameDir, QStringLiteral("mods"));
    const QString resMods = support::resolveCaseInsensitive(c.GameDir, QStringLiteral("res_mods"));
    removeFolder(mods);
    progress(4);
    removeFolder(resMods);
    progress(5);
    // The markers in INF_ACTIVE name the installed mods. They go together with the mod folders, or
    // they would list mods that are no longer there.
    removeFolder(dataPath(QStringLiteral("INF_ACTIVE")));
    progress(6);
    QCoreApplication::processEvents();
    // mkpath creates missing parents as well, so the removed mods folder returns along with its
    // version folder.
    QDir().mkpath(versionFolder(mods, c.GameVersionDir));
    QDir().mkpath(versionFolder(resMods, c.GameVersionDir));
    QDir().mkpath(dataPath(QStringLiteral("INF_ACTIVE")));
    progress(7);
    QCoreApplication::processEvents();
}

// Shared by refused and finished runs. The flag is cleared before the view is tested, so a run
// also ends when there is no view.
void Presets::endRun()
{
    m_running = false;
    if (!m_view)
        return;
    m_view->setInstallEnabled(true);
    m_view->setListEnabled(true);
}

void Presets::installStarted()
{
    if (m_view)
        m_view->setProgressTimerRunning(true);
}

// The signal handler in the constructor clears PresetInstall before calling this, so only the run
// flag and the view are left to reset.
void Presets::installFinished()
{
    endRun();
    if (!m_view)
        return;
    m_view->setProgress(10);
    m_view->setProgressTimerRunning(false);
}

} // namespace presets
