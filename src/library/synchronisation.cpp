#include "library/synchronisation.h"

#include "core/app_context.h"
#include "library/catalogue.h"
#include "library/installed_state.h"
#include "library/library_state.h"
#include "library/mod_record.h"
#include "library/shared_downloads.h"
#include "net/ftp_connection.h"
#include "net/mirror_set.h"
#include "net/server_folder_sizes.h"
#include "support/archive.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/text_file.h"
#include "support/threads.h"
#include "support/win_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace library {

namespace {

const QString MissedModsFile = QStringLiteral("MissedMods.txt");
const QString ActiveMarker = QStringLiteral("INF_ACTIVE/%1.inf");
constexpr int ExtractionThreads = 3; // for the new-mod search
// From a mirror the archives arrive faster than three threads unpack them.
constexpr int EarlyExtractionThreads = 6;
const QString EarlySuffix = QStringLiteral(".early"); // an archive fetched early, until its files are in place

// The records of catalogue lines; a line that is no mod record takes part in nothing, and of
// several lines with one number only the first.
QList<ModRecord> records(const QStringList &lines)
{
    QList<ModRecord> result;
    QSet<QString> numbers;
    for (const QString &line : lines) {
        const std::optional<ModRecord> record = ModRecord::parse(line);
        if (record && !numbers.contains(record->ModNumber)) {
            numbers.insert(record->ModNumber);
            result.append(*record);
        }
    }
    return result;
}

// A pass that would take more than half of the installed mods (at least three) away at once
// more likely met a broken catalogue than an operator's clean-up.
bool massVanish(qsizetype vanished, qsizetype installed)
{
    return vanished >= 3 && 2 * vanished > installed;
}

// The catalogue the pass leaves behind: the server's, except that a mod whose new archive was
// refused keeps its old line (so the next start tries again), and mods the player kept although
// they left the server keep theirs.
QStringList passResult(const QStringList &serverCatalogue, const QStringList &localCatalogue,
    const QSet<QString> &refusedNumbers, const QSet<QString> &keptKeys)
{
    QHash<QString, QString> oldLines; // the first local line of each number
    QStringList kept;
    for (const QString &line : localCatalogue) {
        const std::optional<ModRecord> record = ModRecord::parse(line);
        if (!record)
            continue;
        if (!oldLines.contains(record->ModNumber))
            oldLines.insert(record->ModNumber, line);
        if (keptKeys.contains(record->ModKey()))
            kept.append(line);
    }
    QStringList result;
    for (const QString &line : serverCatalogue) {
        const std::optional<ModRecord> record = ModRecord::parse(line);
        result.append(
            record && refusedNumbers.contains(record->ModNumber) ? oldLines.value(record->ModNumber, line) : line);
    }
    return result + kept;
}

// Library and server sizes are compared as 32-bit values; a missing file stays -1.
qint32 low32(qint64 size)
{
    return qint32(quint32(quint64(size)));
}

// A library file (-1: missing) matches the server's when the sizes agree; one whose server size
// is unknown matches as long as it is there.
bool sameSize(qint64 localSize, qint64 serverSize)
{
    return serverSize == net::ServerFolderSizes::Unknown ? localSize >= 0 : localSize == serverSize;
}

QString errorText(const std::exception &error)
{
    return QString::fromStdString(error.what());
}

// With an accepted index (it answers every size question) and a mirror that serves the files,
// the FTP server is needed only once a mirror fails.
bool servedByMirror(const net::FtpSettings &settings)
{
    return settings.mirrors && settings.mirrors->usable() && settings.guard && settings.guard->index();
}

} // namespace

// The new-mod search's work on the mods the pass cannot touch, begun while the start timer runs,
// on a connection of its own beside the pass; the search waits for it and fetches what is left.
struct Synchronisation::EarlyFetch
{
    EarlyFetch(const net::FtpSettings &settings, FetchClaims &claims)
        : connection(settings)
        , claims(claims)
    { }
    ~EarlyFetch()
    {
        for (const QString &path : std::as_const(promised))
            claims.settle(path);
    }

    void end()
    {
        const std::lock_guard lock(mutex);
        running = false;
        ended.notify_all();
    }
    void waitUntilEnded()
    {
        std::unique_lock lock(mutex);
        ended.wait(lock, [this] { return !running; });
    }

    net::FtpConnection connection;
    FetchClaims &claims;
    QStringList promised; // the information files its archives bring
    std::atomic_bool stop {false};

private:
    std::mutex mutex;
    std::condition_variable ended;
    bool running = true;
};

Synchronisation::Synchronisation(
    core::AppContext &context, LibraryState &state, SyncView &view, SyncHooks hooks, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_state(state)
    , m_view(view)
    , m_hooks(std::move(hooks))
{
    context.activities.add(this, [this] { return m_state.SyncRunning || busy(); });
}

Synchronisation::~Synchronisation()
{
    endEarlyFetch(); // it works on this object
}

QString Synchronisation::libraryPath(const QString &relative) const
{
    return support::resolveCaseInsensitive(m_context.DataDir, relative);
}

QString Synchronisation::writablePath(const QString &relative) const
{
    const QString path = libraryPath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

bool Synchronisation::start()
{
    // The activities of a pass share the update connection: a second pass must wait for them.
    if (busy())
        return false;
    if (m_hooks.startupMaintenance)
        m_hooks.startupMaintenance();
    if (m_state.ServerCatalogueDamaged) {
        skipPass();
        return true;
    }
    m_context.log.LogLine(QStringLiteral("INFO: Mod update start"));
    if (m_hooks.startPresetsTimer)
        m_hooks.startPresetsTimer();
    m_state.UpdateFinished = false;
    m_state.SyncRunning = true;
    // The pass works on copies: the UI thread goes on reading the lists meanwhile.
    startActivity(QStringLiteral("ModUpdate"),
        [this, server = m_state.ServerCatalogue, local = m_state.LocalCatalogue] { ModUpdate(server, local); });
    return true;
}

// A damaged server catalogue says nothing about the server's mods: the library stays as it is,
// and the player can go on with it.
void Synchronisation::skipPass()
{
    const QString refusedIndex = m_context.connections.downloadGuard().whyNoIndex();
    const QString text = refusedIndex.isEmpty()
        ? QStringLiteral("The server's mod list is damaged: no mod updates this time")
        : QStringLiteral("The catalogue index was refused (%1): no mod updates this time").arg(refusedIndex);
    m_context.log.LogLine(QStringLiteral("ERROR: ") + text);
    m_state.ServerListing.disarm();
    m_state.UpdateFinished = true;
    m_state.SyncRunning = false;
    m_context.connections.main().disconnect();
    m_view.showUpToDate(text);
    m_view.setWelcomeStatus(text);
    m_view.enableInstallAndStart();
    m_view.enableLoadPresets();
    if (m_hooks.presetsReady)
        m_hooks.presetsReady();
    if (m_hooks.startInstalledStateScan)
        m_hooks.startInstalledStateScan();
    support::postToUiThread([this] { emit finished(); }); // after start() returned, as for a pass
}

void Synchronisation::startActivity(const QString &name, std::function<void()> work)
{
    ++m_active;
    support::startWorker(name, [this, work = std::move(work)] {
        work();
        // Posted after the activity's own hand-overs and log lines, so finished comes last.
        support::postToUiThread([this] {
            if (--m_active > 0)
                return;
            // The start's activities have their listing by now: a later one lists afresh.
            m_state.ServerListing.disarm();
            emit finished();
        });
    });
}

void Synchronisation::connectAtRoot(net::FtpConnection &ftp)
{
    if (servedByMirror(ftp.settings())) {
        if (!ftp.isConnected() || ftp.currentDirectory() != m_context.ServerRoot)
            ftp.connectWhenNeeded(m_context.ServerRoot); // logs in when a request needs the server
        return;
    }
    if (ftp.isConnected()) {
        try {
            ftp.changeDirectory(m_context.ServerRoot);
            return;
        } catch (const support::Error &) {
            ftp.disconnect(); // the server ended the idle session
        }
    }
    ftp.connect();
    ftp.changeDirectory(m_context.ServerRoot);
}

void Synchronisation::prefetchNewMods()
{
    core::AppContext &c = m_context;
    if (busy() || m_early || m_state.ServerCatalogueDamaged || !c.settings.values().preloadMods)
        return;
    c.connections.copyAccountFrom(net::ConnectionId::Main, net::ConnectionId::Sync);
    net::FtpSettings settings = c.connections.connection(net::ConnectionId::Sync).settings();
    // Only what needs nothing of the FTP server: the start's activities have its connections,
    // and a server that allows few must not see more logins at once.
    if (!servedByMirror(settings))
        return;
    settings.extraConnection = true;
    openLibrary();
    m_early = std::make_unique<EarlyFetch>(settings, m_state.Fetching);
    support::startWorker(QStringLiteral("prefetchNewMods"),
        [this, &early = *m_early, server = m_state.ServerCatalogue, local = m_state.LocalCatalogue] {
            try {
                fetchEarly(early, server, local);
            } catch (const std::exception &) {
                // The search fetches what is missing, and reports what fails then.
            }
            early.connection.disconnect();
            early.end();
        });
}

// The normal mods the library lacks that no step of the pass can touch: those the local catalogue
// has not or has with the server's very line (the pass replaces a mod whose stamp changed and
// removes one whose line moved), and that do not come back from the missed list.
QList<Synchronisation::NewMod> Synchronisation::newModsBesideThePass(
    net::ServerFolderSizes &sizes, const QStringList &serverCatalogue, const QStringList &localCatalogue) const
{
    QHash<QString, QSet<QString>> localLines; // by number
    for (const QString &line : localCatalogue) {
        if (const std::optional<ModRecord> record = ModRecord::parse(line))
            localLines[record->ModNumber].insert(line);
    }
    const QString missedPath = libraryPath(MissedModsFile);
    if (QFileInfo::exists(missedPath)) {
        for (const QString &key : support::TextFile::read(missedPath).lines)
            localLines[key.section(QLatin1Char(','), 0, 0)].insert(QString());
    }
    QHash<QString, QString> serverLines;
    for (const QString &line : serverCatalogue) {
        if (const std::optional<ModRecord> record = ModRecord::parse(line);
            record && !serverLines.contains(record->ModNumber))
            serverLines.insert(record->ModNumber, line);
    }
    QList<NewMod> work = newModsToFetch(sizes, serverCatalogue);
    work.removeIf([&](const NewMod &mod) {
        const auto local = localLines.constFind(mod.number);
        return local != localLines.constEnd() && *local != QSet<QString> {serverLines.value(mod.number)};
    });
    return work;
}

// As the search does it, each mod put in place as soon as it has arrived whole; a mod that fails
// is left to the search.
void Synchronisation::fetchEarly(
    EarlyFetch &early, const QStringList &serverCatalogue, const QStringList &localCatalogue)
{
    core::AppContext &c = m_context;
    net::FtpConnection &ftp = early.connection;
    connectAtRoot(ftp);
    net::ServerFolderSizes sizes(
        ftp, m_state.ServerListing.take(ftp, [&c](const QString &line) { c.log.LogLine(line); }));
    const QList<NewMod> work = newModsBesideThePass(sizes, serverCatalogue, localCatalogue);
    const LibraryFolder archives(c.DataDir, QStringLiteral("ZIP"));
    const LibraryFolder images(c.DataDir, QStringLiteral("IMG"));
    for (const NewMod &mod : work)
        early.promised.append(mod.informationFile);
    m_state.Fetching.promise(early.promised);

    support::SerialWorker unpacking(EarlyExtractionThreads);
    shareAmongConnections(ftp, c.ServerRoot, work.size(), early.stop, [&](net::FtpConnection &connection, qsizetype i) {
        if (c.flags.ProgramEnding)
            return AfterItem::StopAll;
        const NewMod &mod = work.at(i);
        // Beside its place, so that putting it there is a rename inside one folder.
        const QString fetched = archives.path(mod.number + QStringLiteral(".zip")) + EarlySuffix;
        try {
            if (!fetchNewMod(connection, mod, fetched, images, FetchFrom::MirrorsOnly)) {
                early.stop = true; // else the helpers would log in to the server next
                return AfterItem::StopAll;
            }
        } catch (const support::Error &) {
            QFile::remove(fetched);
            return AfterItem::Next;
        }
        unpacking.post([&, i, fetched] {
            const NewMod &mod = work.at(i);
            const auto settle = qScopeGuard([&] { m_state.Fetching.settle(mod.informationFile); });
            if (c.flags.ProgramEnding)
                return;
            // The archive arrives after its files: one without its file list still means an
            // extraction that was cut short.
            const QString archive = archives.path(mod.number + QStringLiteral(".zip"));
            try {
                ExtractModArchive(fetched, *m_library, mod.number);
                if (!QFile::rename(fetched, archive))
                    throw support::Error(QStringLiteral("Cannot rename %1 to %2").arg(fetched, archive));
            } catch (const support::Error &) {
                QFile::remove(fetched);
            }
        });
        return AfterItem::Next;
    });
    unpacking.finish();
}

void Synchronisation::endEarlyFetch()
{
    if (!m_early)
        return;
    m_early->stop = true;
    m_early->waitUntilEnded();
}

// The extractions of a start share one target. A killed program's staging folders and
// half-written archives go first, before this start's downloads begin.
void Synchronisation::openLibrary()
{
    if (m_library)
        return;
    if (const int removed = support::removeStaleStaging(m_context.DataDir); removed > 0)
        m_context.log.LogLine(QStringLiteral("INFO: Removed %1 unfinished extraction(s)").arg(removed));
    const QDir archives(libraryPath(QStringLiteral("ZIP")));
    for (const QString &leftover : archives.entryList(
             {QStringLiteral("*.zip.new"), QStringLiteral("*.zip") + EarlySuffix, QStringLiteral(".*.varnok-part")},
             QDir::Files | QDir::Hidden))
        QFile::remove(archives.filePath(leftover));
    m_library = std::make_unique<support::ExtractionTarget>(m_context.DataDir);
}

// ---- the ModUpdate thread ----

void Synchronisation::ModUpdate(const QStringList &serverCatalogue, const QStringList &localCatalogue)
{
    // The early downloads have ended by the search; the staging folder goes last, once the
    // player has the library.
    const auto release = qScopeGuard([this] {
        endEarlyFetch();
        m_early.reset();
        m_library.reset();
    });
    try {
        updatePass(serverCatalogue, localCatalogue);
    } catch (const std::exception &e) {
        // A session the failure left half-way is not reused.
        m_context.connections.connection(net::ConnectionId::Sync).disconnect();
        passFailed(e);
        return;
    }
    try {
        finishPass();
    } catch (const std::exception &e) {
        passFailed(e); // the library check has the update connection by now
    }
}

// Modlist_Local.txt stays as it was, so the next start repeats the pass. The player may go on
// with the library meanwhile: each step left it consistent.
void Synchronisation::passFailed(const std::exception &error)
{
    m_context.log.LogLine(QStringLiteral("ERROR: ") + errorText(error));
    m_state.UpdateFinished = true;
    support::runOnUiThread([this] {
        m_state.SyncRunning = false;
        m_view.enableInstallAndStart();
        // Mods may have left the game folder before the failure; the mod list must show it.
        if (m_hooks.startInstalledStateScan)
            m_hooks.startInstalledStateScan();
    });
}

void Synchronisation::updatePass(const QStringList &serverCatalogue, QStringList localCatalogue)
{
    core::AppContext &c = m_context;
    m_state.ModsWereUpdated = false;
    openLibrary(); // unless the early downloads opened it
    support::runOnUiThread([&] {
        m_view.setUpdateProgressMaximum(int(2 * localCatalogue.size()));
        c.connections.copyAccountFrom(net::ConnectionId::Main, net::ConnectionId::Sync);
    });
    net::FtpConnection &ftp = c.connections.connection(net::ConnectionId::Sync);
    connectAtRoot(ftp);
    net::ServerFolderSizes sizes(
        ftp, m_state.ServerListing.take(ftp, [&c](const QString &line) { c.log.LogLine(line); }));
    finishInterruptedWork();

    const QList<ModRecord> server = records(serverCatalogue);
    QStringList serverKeys;
    QHash<QString, ModRecord> serverByNumber;
    for (const ModRecord &record : server) {
        serverKeys.append(record.ModKey());
        serverByNumber.insert(record.ModNumber, record);
    }
    const QSet<QString> onServer(serverKeys.cbegin(), serverKeys.cend());
    QStringList localKeys;
    for (const ModRecord &record : records(localCatalogue))
        localKeys.append(record.ModKey());
    QSet<QString> installedNames;
    for (const QString &name :
        QDir(libraryPath(QStringLiteral("INF_ACTIVE"))).entryList({QStringLiteral("*.inf")}, QDir::Files))
        installedNames.insert(name.toLower());

    // Mods that are back in the category they vanished from return as placeholder lines.
    const QString missedPath = libraryPath(MissedModsFile);
    support::TextFile missed;
    if (QFileInfo::exists(missedPath)) {
        missed = support::TextFile::read(missedPath);
        for (qsizetype i3 = missed.lines.size() - 1; i3 >= 0; --i3) {
            const QString key = missed.lines.at(i3);
            if (!onServer.contains(key))
                continue;
            localCatalogue.append(
                QStringLiteral("Oldrestore%1,").arg(i3) + key + QStringLiteral(",28-1-2019 17:08:21,Optional=JA,"));
            localKeys.append(key);
            c.log.LogLine(QStringLiteral("INFO: Mod is back :)  ") + key);
            support::TextFile::write(writablePath(ActiveMarker.arg(key.section(QLatin1Char(','), 0, 0))),
                {QStringLiteral("fakerestore")}, support::TextEncoding::Ansi);
            missed.lines.removeAt(i3);
            missed.save(missedPath);
        }
    }

    // Installed mods that left the server (or their category) are removed and remembered.
    QStringList vanished;
    for (const QString &key : std::as_const(localKeys)) {
        const QString n = key.section(QLatin1Char(','), 0, 0);
        if (!onServer.contains(key) && !missed.lines.contains(key)
            && QFileInfo::exists(libraryPath(ActiveMarker.arg(n))))
            vanished.append(key);
    }
    QSet<QString> keptKeys;
    m_untouchedNumbers.clear();
    if (massVanish(vanished.size(), installedNames.size())
        && !confirmMassUninstall(QStringLiteral("are no longer in the server's catalogue"),
            QStringLiteral("A damaged catalogue"), vanished, installedNames.size())) {
        keptKeys = QSet<QString>(vanished.cbegin(), vanished.cend());
        for (const QString &key : std::as_const(vanished))
            m_untouchedNumbers.insert(key.section(QLatin1Char(','), 0, 0));
        vanished.clear();
    }
    for (const QString &key : std::as_const(vanished)) {
        const QString n = key.section(QLatin1Char(','), 0, 0);
        missed.lines.append(key);
        missed.save(missedPath);
        support::runOnUiThread([&] {
            UninstallModFiles(c.DataDir, c.GameDir, n);
            DeleteLibraryCopy(c.DataDir, n);
        });
    }

    startActivity(QStringLiteral("chekincompatiblemods"),
        [this, serverKeys, listings = sizes.listings()] { chekincompatiblemods(serverKeys, listings); });

    QSet<QString> refused;
    for (const QString &line : std::as_const(localCatalogue)) {
        // Nothing waits for the bar: a hand-over per mod would cost a round trip each.
        support::postToUiThread([this] { m_view.advanceUpdateProgress(); });
        const std::optional<ModRecord> local = ModRecord::parse(line);
        const auto match = local ? serverByNumber.constFind(local->ModNumber) : serverByNumber.constEnd();
        if (match == serverByNumber.constEnd())
            continue; // no longer on the server
        if (!updateMod(
                ftp, sizes, *local, *match, installedNames.contains(local->ModNumber + QStringLiteral(".inf")))) {
            refused.insert(local->ModNumber);
            m_untouchedNumbers.insert(local->ModNumber); // its copy differs from the server's on purpose
        }
    }

    // The catalogue is written in the encoding the server's file came in.
    const QString localFile = libraryPath(QStringLiteral("Modlist_Local.txt"));
    support::TextFile::write(localFile, passResult(serverCatalogue, localCatalogue, refused, keptKeys),
        support::TextFile::read(libraryPath(QStringLiteral("Modlist_Server.txt"))).encoding);
    const QStringList reloaded = support::TextFile::read(localFile).lines;
    support::runOnUiThread([&] {
        m_state.LocalCatalogue = reloaded;
        c.log.LogLine(QStringLiteral("INFO: Mod update Finish"));
        if (m_hooks.startInstalledStateScan)
            m_hooks.startInstalledStateScan();
    });
    SearchNewMods(ftp, sizes, reloaded);
}

// Asks before a mass uninstall; keeping them is the default. The answer is logged.
bool Synchronisation::confirmMassUninstall(
    const QString &whatHappened, const QString &lookAlike, const QStringList &vanishedKeys, qsizetype installed)
{
    core::AppContext &c = m_context;
    bool uninstall = false;
    support::runOnUiThread([&] {
        const int answer = c.prompter.askWithButtons(
            QStringLiteral("%1 of your %2 installed mods %3:\n%4\n\n%5 looks like this too. Uninstall them?")
                .arg(vanishedKeys.size())
                .arg(installed)
                .arg(whatHappened, vanishedKeys.join(QStringLiteral("\n")), lookAlike),
            support::Prompter::Kind::Warning, support::Prompter::YesButton | support::Prompter::NoButton,
            QStringLiteral("Mods left the server"), {QStringLiteral("Keep them"), QStringLiteral("Uninstall them")});
        uninstall = answer == support::Prompter::No;
    });
    c.log.LogLine((uninstall ? QStringLiteral("INFO: Mods left the server, the player uninstalls them: ")
                             : QStringLiteral("INFO: Mods left the server, the player keeps them: "))
        + vanishedKeys.join(QStringLiteral("; ")));
    return uninstall;
}

// A killed program may have left archives that were never extracted (their file list, placed
// last, is missing); its staging folders and half-written downloads went with openLibrary.
void Synchronisation::finishInterruptedWork()
{
    core::AppContext &c = m_context;
    const QDir archives(libraryPath(QStringLiteral("ZIP")));

    const LibraryFolder lists(c.DataDir, QStringLiteral("INF_FILES"));
    for (const QString &name : archives.entryList({QStringLiteral("*.zip")}, QDir::Files)) {
        const QString n = name.chopped(4);
        if (!isModNumber(n) || lists.has(n + QStringLiteral(".inf")))
            continue;
        try {
            ExtractModArchive(archives.filePath(name), *m_library, n);
        } catch (const support::Error &e) {
            c.log.LogLine(QStringLiteral("ERROR: ") + e.text());
            QFile::remove(archives.filePath(name)); // fetched again like a missing one
        }
    }
}

// A mod whose stamp changed: a normal one and an installed optional one are replaced (and
// installed again when they were installed), a not-installed optional one just loses its copy
// and is fetched when the player selects it. False when the new archive was refused: the mod
// stays as it was.
bool Synchronisation::updateMod(net::FtpConnection &ftp, net::ServerFolderSizes &sizes, const ModRecord &local,
    const ModRecord &server, bool listedAsInstalled)
{
    core::AppContext &c = m_context;
    if (local.UploadStamp == server.UploadStamp)
        return true;
    const QString &n = local.ModNumber;
    if (local.optional && !listedAsInstalled) {
        DeleteLibraryCopy(c.DataDir, n);
        return true;
    }

    m_state.ModsWereUpdated = true;
    const bool installed = local.optional || QFileInfo::exists(libraryPath(ActiveMarker.arg(n)));
    // The new archive comes first, beside the old copy, and is checked in full: a transfer that
    // fails or an archive that is refused leaves the mod as it was, installed and whole.
    const QString fresh = writablePath(QStringLiteral("ZIP/%1.zip.new").arg(n));
    ftp.get(n + QStringLiteral(".zip"), fresh, net::Download::file(sizes.size(n + QStringLiteral(".zip"))));
    std::optional<support::StagedExtraction> staged;
    try {
        staged.emplace(StageModArchive(fresh, *m_library, n));
    } catch (const support::Error &e) {
        QFile::remove(fresh);
        c.log.LogLine(QStringLiteral("ERROR: ") + e.text());
        c.log.LogLine(QStringLiteral("ERROR: Mod %1: its new archive was refused, the mod stays as it was").arg(n));
        return false;
    }
    UninstallModFiles(c.DataDir, c.GameDir, n);
    DeleteLibraryCopy(c.DataDir, n);
    const QString archive = libraryPath(QStringLiteral("ZIP/%1.zip").arg(n));
    if (!QFile::rename(fresh, archive))
        throw support::Error(QStringLiteral("Cannot rename %1 to %2").arg(fresh, archive));
    staged->commit();
    fetchPreviews(ftp, sizes, n);
    if (!installed)
        return true;
    reapplyOptions(n, local.Category);
    InstallModFiles(c.log, c.DataDir, c.GameDir, n);
    return true;
}

void Synchronisation::reapplyOptions(const QString &modNumber, const QString &category)
{
    if (!QFileInfo::exists(libraryPath(QStringLiteral("MyConfig/%1.opt3").arg(modNumber))))
        return;
    support::runOnUiThread([&] {
        m_state.CurrentMod = modNumber;
        m_state.CurrentModCategory = category;
        if (m_hooks.reapplyOptions)
            m_hooks.reapplyOptions(modNumber, category);
    });
}

// <n>-2.jpg belongs to a mod with a <n>-1.jpg only.
void Synchronisation::fetchPreviews(net::FtpConnection &ftp, net::ServerFolderSizes &sizes, const QString &modNumber)
{
    const auto fetch = [&](const QString &suffix) {
        const QString name = modNumber + suffix;
        const qint64 size = sizes.size(name);
        if (size == net::ServerFolderSizes::Absent)
            return false;
        ftp.get(name, writablePath(QStringLiteral("IMG/") + name), net::Download::file(size));
        return true;
    };
    fetch(QStringLiteral("-0.jpg"));
    if (fetch(QStringLiteral("-1.jpg")))
        fetch(QStringLiteral("-2.jpg"));
}

// Runs at the end of the pass, on its thread and connection; the window steps are handed over.
// It ends by handing the update connection to the library check; finishPass is its last steps.
void Synchronisation::SearchNewMods(
    net::FtpConnection &ftp, net::ServerFolderSizes &sizes, const QStringList &localCatalogue)
{
    core::AppContext &c = m_context;
    bool preload = false;
    support::runOnUiThread([&] { preload = c.settings.values().preloadMods; });
    if (m_early)
        m_early->waitUntilEnded(); // what it fetched is in place: the search leaves that alone
    const QList<NewMod> work = preload ? newModsToFetch(sizes, localCatalogue) : QList<NewMod>();
    // Each archive brings its mod's information file: the preview update beside this search
    // leaves those to it from the moment the search is announced.
    QStringList promised;
    for (const NewMod &mod : work)
        promised.append(mod.informationFile);
    m_state.Fetching.promise(promised);
    {
        const auto settle = qScopeGuard([&] {
            for (const QString &path : std::as_const(promised))
                m_state.Fetching.settle(path);
        });
        c.log.LogLine(QStringLiteral("INFO: Search for new Mods"));
        if (preload && fetchNewMods(ftp, work))
            c.log.LogLine(QStringLiteral("INFO: Search for new Mods Finish"));
    }

    support::runOnUiThread([&] {
        m_view.showUpToDate(c.uiTexts[core::UiTexts::UpdateMessageFinish]);
        c.log.LogLine(QStringLiteral("INFO: Start Library optimize in background"));
    });
    startActivity(QStringLiteral("startsecondcheck"),
        [this, listings = sizes.listings(), untouched = m_untouchedNumbers, localCatalogue] {
            startsecondcheck(listings, untouched, localCatalogue);
        });
    m_state.UpdateFinished = true;
}

// The normal mods whose archive the library lacks, with their pictures (those the library does
// not hold at the server's size).
QList<Synchronisation::NewMod> Synchronisation::newModsToFetch(
    net::ServerFolderSizes &sizes, const QStringList &localCatalogue) const
{
    const LibraryFolder archives(m_context.DataDir, QStringLiteral("ZIP"));
    const LibraryFolder images(m_context.DataDir, QStringLiteral("IMG"));
    const LibraryFolder information(m_context.DataDir, QStringLiteral("INF_INFO"));
    QList<NewMod> work;
    QSet<QString> queued; // a mod listed in two categories comes once
    for (const QString &line : localCatalogue) {
        const std::optional<ModRecord> record = ModRecord::parse(line);
        if (!record || record->optional)
            continue;
        const QString &n = record->ModNumber;
        if (queued.contains(n) || archives.has(n + QStringLiteral(".zip")))
            continue;
        const qint64 archiveSize = sizes.size(n + QStringLiteral(".zip"));
        if (archiveSize == net::ServerFolderSizes::Absent)
            continue;
        queued.insert(n);
        NewMod mod {n, archiveSize, {}, information.path(n + QStringLiteral(".inf"))};
        for (const QString &suffix : {QStringLiteral("-0.jpg"), QStringLiteral("-1.jpg"), QStringLiteral("-2.jpg")}) {
            const qint64 size = sizes.size(n + suffix);
            if (size != net::ServerFolderSizes::Absent && !sameSize(images.size(n + suffix), size))
                mod.pictures.append({n + suffix, size});
        }
        work.append(mod);
    }
    return work;
}

// False when a mod could not be fetched (each is logged; the search goes on with the others).
bool Synchronisation::fetchNewMods(net::FtpConnection &ftp, const QList<NewMod> &work)
{
    core::AppContext &c = m_context;
    if (work.isEmpty())
        return !c.flags.ProgramEnding;
    const LibraryFolder archives(c.DataDir, QStringLiteral("ZIP"));
    const LibraryFolder images(c.DataDir, QStringLiteral("IMG"));

    // Downloads overlap on several connections. Extraction runs on threads of its own, so no
    // connection waits for it, and on more than one: from a mirror the archives arrive faster
    // than one thread unpacks them (they take turns only to create folders in the library). A
    // mod that fails is fetched again by the next start; an archive the program's end leaves
    // unextracted is extracted by the next start.
    std::atomic_bool failed {false};
    const auto fail = [&](const NewMod &mod, const QString &archive, const support::Error &e) {
        failed = true;
        QFile::remove(archive);
        c.log.LogLine(QStringLiteral("ERROR: DL NEW MODS: ") + mod.number + QStringLiteral(": ") + e.text());
    };
    support::SerialWorker extraction(ExtractionThreads);
    shareAmongConnections(
        ftp, c.ServerRoot, work.size(), c.flags.ProgramEnding, [&](net::FtpConnection &connection, qsizetype i) {
            const NewMod &mod = work.at(i);
            const QString archive = archives.path(mod.number + QStringLiteral(".zip"));
            try {
                fetchNewMod(connection, mod, archive, images, FetchFrom::MirrorsOrServer);
            } catch (const support::Error &e) {
                m_state.Fetching.settle(mod.informationFile);
                fail(mod, archive, e);
                return AfterItem::Next;
            }
            extraction.post([&, i, archive] {
                const NewMod &mod = work.at(i);
                // Its information file is in place (or will not come) once this ends.
                const auto settle = qScopeGuard([&] { m_state.Fetching.settle(mod.informationFile); });
                if (c.flags.ProgramEnding)
                    return;
                try {
                    ExtractModArchive(archive, *m_library, mod.number);
                } catch (const support::Error &e) {
                    fail(mod, archive, e);
                }
            });
            return AfterItem::Next;
        });
    extraction.finish();
    return !failed && !c.flags.ProgramEnding;
}

// A new mod's archive (to archive) and the pictures the library lacks, which the preview update
// beside the search may be fetching or have fetched. False when a file must come from a mirror
// and none serves it.
bool Synchronisation::fetchNewMod(net::FtpConnection &connection, const NewMod &mod, const QString &archive,
    const LibraryFolder &images, FetchFrom from)
{
    const auto get = [&](const QString &name, const QString &local, qint64 size) {
        if (from == FetchFrom::MirrorsOnly)
            return connection.getFromMirrors(name, local, net::Download::file(size));
        connection.get(name, local, net::Download::file(size));
        return true;
    };
    if (!get(mod.number + QStringLiteral(".zip"), archive, mod.archiveSize))
        return false;
    for (const auto &[picture, size] : mod.pictures) {
        const QString local = images.path(picture);
        const FetchClaims::Claim claim(m_state.Fetching, local);
        if (const QFileInfo info(local);
            claim.held() && !sameSize(info.exists() ? info.size() : -1, size) && !get(picture, local, size))
            return false;
    }
    return true;
}

void Synchronisation::finishPass()
{
    core::AppContext &c = m_context;
    support::runOnUiThread([&] {
        const std::array<bool, 4> &multiPath = c.settings.values().multiPath;
        // "with every Varnok start", "only after Mod Updates"
        if ((multiPath[0] || (m_state.ModsWereUpdated && multiPath[1])) && m_hooks.startMultiPathSync)
            m_hooks.startMultiPathSync();
        m_view.fillUpdateProgress();
        c.connections.main().disconnect();
        m_view.enableInstallAndStart();
        m_view.bringMainWindowToFront();
        m_view.setWelcomeStatus(QStringLiteral("Update OK"));
        m_view.setWelcomeSpeed(QString());
        m_view.setWelcomeProgress(0, 100);
        m_view.enableLoadPresets();
        if (m_hooks.presetsReady)
            m_hooks.presetsReady();
        m_view.resetSmallProgress();
        m_state.SyncRunning = false;
    });
}

// ---- the chekincompatiblemods thread ----

void Synchronisation::chekincompatiblemods(
    const QStringList &serverKeys, const net::ServerFolderSizes::Listings &listings)
{
    core::AppContext &c = m_context;
    net::FtpConnection &ftp = c.connections.connection(net::ConnectionId::IncompatibleMods);
    try {
        support::runOnUiThread([&] {
            c.log.LogLine(QStringLiteral("ADMIN INFO: Start Incompatibilty update"));
            c.connections.copyAccountFrom(net::ConnectionId::Main, net::ConnectionId::IncompatibleMods);
        });
        connectAtRoot(ftp);
        net::ServerFolderSizes sizes(ftp, listings);
        const LibraryFolder files(c.DataDir, QStringLiteral("Files"));
        for (const QString &key : serverKeys) {
            const QString list = key.section(QLatin1Char(','), 0, 0) + QStringLiteral(".inc");
            const QString local = files.path(list);
            const qint64 size = sizes.size(list);
            const qint32 serverSize = low32(size);
            if (size == net::ServerFolderSizes::Unknown) {
                if (!files.has(list))
                    ftp.get(list, local, net::Download::text());
            } else if (serverSize < 1) {
                if (files.has(list) && !QFile::remove(local))
                    throw support::Error(QStringLiteral("Cannot delete %1").arg(local));
            } else if (serverSize != low32(files.size(list))) {
                ftp.get(list, local, net::Download::text(size));
            }
        }
        c.log.LogLine(QStringLiteral("ADMIN INFO: Finish Incompatibilty update"));
    } catch (const std::exception &e) {
        c.log.LogLine(QStringLiteral("ERROR: ") + errorText(e));
    }
    ftp.disconnect();
}

// ---- the startsecondcheck thread (the library optimisation) ----

void Synchronisation::startsecondcheck(
    const net::ServerFolderSizes::Listings &listings, QSet<QString> untouched, const QStringList &localCatalogue)
{
    core::AppContext &c = m_context;
    net::FtpConnection &ftp = c.connections.connection(net::ConnectionId::Sync);
    try {
        connectAtRoot(ftp);
        net::ServerFolderSizes sizes(ftp, listings);
        const bool race = sizes.has(QStringLiteral("race/race.zip"));
        support::runOnUiThread([&] { m_view.setRaceButtonAvailable(race); });
        QStringList archives;
        ListFiles(libraryPath(QStringLiteral("ZIP")), true, QStringLiteral("*.zip"), archives, true);
        keepModsIfMostArchivesLeft(sizes, archives, localCatalogue, untouched);
        for (const QString &archive : std::as_const(archives)) {
            if (!untouched.contains(QFileInfo(archive).completeBaseName()))
                checkLibraryArchive(sizes, archive);
        }
        c.log.LogLine(QStringLiteral("INFO: Library optimized."));
    } catch (const std::exception &e) {
        c.log.LogLine(QStringLiteral("ERROR: ") + errorText(e));
    }
    ftp.disconnect();
}

// Archives that leave the server take their mods with them. When most installed mods lose
// theirs at once, an operator more likely is in the middle of uploading them again: the player
// is asked first, and mods kept are added to untouched with every other archive that left.
void Synchronisation::keepModsIfMostArchivesLeft(net::ServerFolderSizes &sizes, const QStringList &archives,
    const QStringList &localCatalogue, QSet<QString> &untouched)
{
    QSet<QString> installed;
    for (const QString &name :
        QDir(libraryPath(QStringLiteral("INF_ACTIVE"))).entryList({QStringLiteral("*.inf")}, QDir::Files))
        installed.insert(name.chopped(4));
    QHash<QString, QString> keys;
    for (const ModRecord &record : records(localCatalogue))
        keys.insert(record.ModNumber, record.ModKey());

    QStringList left; // mods whose archive left the server
    QStringList installedLeft; // their keys, of those installed
    for (const QString &archive : archives) {
        const QString n = QFileInfo(archive).completeBaseName();
        if (!isModNumber(n) || untouched.contains(n)
            || sizes.size(n + QStringLiteral(".zip")) != net::ServerFolderSizes::Absent)
            continue;
        left.append(n);
        if (installed.contains(n))
            installedLeft.append(keys.value(n, n));
    }
    if (massVanish(installedLeft.size(), installed.size())
        && !confirmMassUninstall(QStringLiteral("have no archive on the server any more"),
            QStringLiteral("An upload in progress"), installedLeft, installed.size())) {
        for (const QString &n : std::as_const(left))
            untouched.insert(n);
    }
}

// An archive that left the server takes its mod with it; one whose size differs from the
// server's is thrown away with its extracted files, to be fetched again by the next new-mod
// search (normal mods) or when the player selects it (optional mods).
void Synchronisation::checkLibraryArchive(net::ServerFolderSizes &sizes, const QString &archive)
{
    core::AppContext &c = m_context;
    const QString n = QFileInfo(archive).fileName().chopped(4);
    if (!isModNumber(n))
        return; // no mod's archive
    // An archive whose size the server does not tell is kept: it is there, and nothing says it
    // is damaged.
    const qint64 size = sizes.size(n + QStringLiteral(".zip"));
    const qint32 localSize = low32(LocalFileSize(archive));
    const qint32 serverSize = low32(size);
    if (size == net::ServerFolderSizes::Unknown || serverSize == localSize)
        return;
    const QString sizesText = QStringLiteral("  Local:%1  Server:%2").arg(localSize).arg(serverSize);

    if (serverSize == -1) {
        UninstallModFiles(c.DataDir, c.GameDir, n);
        DeleteLibraryCopy(c.DataDir, n);
        if (c.flags.AdminMode)
            c.log.LogLine(QStringLiteral("ADMININFO: Library Deleted ZIP ") + n
                + QStringLiteral(" Doesnt exists on Server") + sizesText);
        return;
    }

    if (c.flags.AdminMode)
        c.log.LogLine(QStringLiteral("INFO: Library repaired ZIP ") + n + sizesText.mid(1));
    // An installed mod keeps its marker and its option file.
    QStringList doomed = {QStringLiteral("Files/%1"), QStringLiteral("ZIP/%1.zip"), QStringLiteral("INF_INFO/%1.inf"),
        QStringLiteral("INF_FILES/%1.inf")};
    if (!QFileInfo::exists(libraryPath(ActiveMarker.arg(n))))
        doomed.append(QStringLiteral("Files/%1.opt3"));
    for (const QString &entry : std::as_const(doomed)) {
        const QString path = libraryPath(entry.arg(n));
        const QFileInfo info(path);
        // A link goes, never what it points at.
        const bool removed = info.isDir() && !info.isSymLink()
            ? QDir(path).removeRecursively()
            : !(info.exists() || info.isSymLink()) || QFile::remove(path);
        if (!removed)
            throw support::Error(QStringLiteral("Cannot delete %1").arg(path));
    }
}

} // namespace library
