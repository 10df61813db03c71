/*
 * Turns ticks in the mod list into queue entries and the queues into installed mod files. Ticking
 * and unticking work on the Details connection and update ReadyList (archive already in the
 * library), FetchList (archive still to come) and DownloadSize. RunInstall completes both queues,
 * copies them and starts a worker, which downloads, extracts and installs mod by mod over the main
 * connection and then lets finishInstall send statistics, clear the queues and start the scan. The
 * worker reaches the view through runOnUiThread, and InstallRunning stays set from RunInstall
 * until the worker's last step.
 */
#include "library/install_engine.h"

#include "core/app_context.h"
#include "core/server_link.h"
#include "core/server_settings.h"
#include "library/catalogue.h"
#include "library/details_connection.h"
#include "library/game_start.h"
#include "library/installed_state.h"
#include "library/library_state.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/safe_path.h"
#include "support/text_file.h"
#include "support/threads.h"
#include "support/win_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>

namespace library {

namespace {

// %1 is the mod number. TickMod brings this file in line with the server before it calls queue,
// because queue takes the file's existence as the sign that the option preparation fetches the
// archive.
const QString OptionFile = QStringLiteral("Files/%1.opt3");
// One mod number per line: what was installed plus what was queued when the last install began
// that was not a preset install. UntickMod takes a number out again.
const QString LastUserInstallFile = QStringLiteral("LastUserInstall.txt");

// The bare name serves for the server; callers put ZIP/ in front of it for the copy in the
// library.
QString archiveName(const QString &modNumber)
{
    return modNumber + QStringLiteral(".zip");
}

} // namespace

InstallEngine::InstallEngine(
    core::AppContext &context, LibraryState &state, InstallView &view, InstallHooks hooks, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_state(state)
    , m_view(view)
    , m_hooks(std::move(hooks))
{
    // Both flags count as busy, so a running library refresh holds back InstallSelected as well as
    // a running install does.
    context.activities.add(this, [&state] { return state.InstallRunning || state.LibraryRefreshRunning; });
    // Another game folder holds other mods: the tick marks must show what that one holds.
    connect(&context.settings, &core::SettingsStore::saved, this, [this] {
        if (!m_context.DataDir.isEmpty())
            startInstalledStateScan();
    });
}

QString InstallEngine::libraryPath(const QString &relative) const
{
    return support::resolveCaseInsensitive(m_context.DataDir, relative);
}

QStringList InstallEngine::translations() const
{
    // Without the hook the list is empty, which is also what the hook gives while the language is
    // English.
    return m_hooks.modNameTranslations ? m_hooks.modNameTranslations() : QStringList();
}

QString InstallEngine::downloadSizeText() const
{
    // The division drops the fraction: 5767168 bytes (5.5 MB) show as "5 MB", and less than
    // 1048576 bytes show as "0 MB".
    return m_context.uiTexts[core::UiTexts::DownloadContent] + QString::number(m_state.DownloadSize / 1048576)
        + QStringLiteral(" MB");
}

// ---- ticking and unticking (UI thread) ----

net::FtpConnection &InstallEngine::details()
{
    // Ticking has a connection of its own, apart from the main one that the install thread uses
    // for its transfers.
    return m_context.connections.connection(net::ConnectionId::Details);
}

void InstallEngine::connectDetails()
{
    ConnectDetails(m_context);
}

// Callers count the result only when it is above 0, so an archive without a usable size leaves
// DownloadSize as it is.
qint64 InstallEngine::serverArchiveSize(const QString &modNumber)
{
    return details().size(archiveName(modNumber));
}

// The sum stops at 0: taking 5000000 bytes from a DownloadSize of 3000000 gives 0, not -2000000.
void InstallEngine::subtractDownloadSize(qint64 bytes)
{
    // A mod queued while its archive was fetched in the background never added its size.
    m_state.DownloadSize = qint32(std::max<qint64>(0, m_state.DownloadSize - bytes));
    m_view.setDownloadSizeText(downloadSizeText());
}

// Works in a fixed order: find the number, check for conflicts, fetch the option file, clear a
// single-choice category, prepare the options, queue. The conflict check comes before the steps
// that change files or queues, so a refused mod leaves both untouched. An error in the option
// download or in the category step is logged and the tick goes on.
bool InstallEngine::TickMod(const QString &category, const QString &englishName, const QStringList &categoryEntries)
{
    core::AppContext &c = m_context;
    // This check stands before the window is disabled, so its early return has nothing to unlock.
    if (!m_state.backgroundIdle()) {
        // The next list refresh corrects the tick mark.
        c.prompter.message(QStringLiteral(
            "Other Files are allready downloading in Background...try again few seconds/minutes later."));
        return false;
    }
    m_view.setMainWindowEnabled(false);
    connectDetails();
    const QString n = SelectedModNumber(m_state, category, englishName);
    if (!isModNumber(n)) {
        endOfTick();
        return false;
    }

    // An empty text means that nothing speaks against the mod; otherwise it is the finished
    // message for the player.
    if (const QString refusal = tickRefusal(n); !refusal.isEmpty()) {
        c.prompter.message(refusal);
        m_view.setEntryChecked(n, false);
        m_view.setMainWindowEnabled(true);
        return false;
    }

    bool hasOptions = false;
    try {
        const QString options = libraryPath(OptionFile.arg(n));
        // A size of 0 or less means that the server offers no options. The local copy must go
        // then, or queue would take the mod for one with options and leave its size out of
        // DownloadSize.
        if (const qint64 size = details().size(n + QStringLiteral(".opt3")); size > 0) {
            QDir().mkpath(QFileInfo(options).absolutePath());
            details().get(n + QStringLiteral(".opt3"), options, net::Download::text(size));
            hasOptions = true;
        } else {
            QFile::remove(options);
        }
    } catch (const support::Error &) {
        enableAfterError(QStringLiteral("ERROR: Enable Mod S1"));
    }

    if (m_state.SingleChoiceCategories.contains(category)) {
        try {
            leaveSingleChoice(category, n, categoryEntries);
        } catch (const support::Error &) {
            enableAfterError(QStringLiteral("ERROR: Enable Mod Single Cat"));
        }
    }

    // Set before the options are prepared. CurrentMod is also the mod that ResetModFiles and
    // ResetModSettings act on later.
    m_view.setEntryChecked(n, true);
    m_state.CurrentMod = n;
    if (hasOptions && m_hooks.prepareOptions && !m_hooks.prepareOptions(n, category)) {
        m_view.setEntryChecked(n, false);
        m_view.setMainWindowEnabled(true);
        return false;
    }

    bool queued = false;
    // queued stays false when queue throws, so the caller learns that the mod did not get into a
    // queue.
    try {
        queue(n);
        queued = true;
    } catch (const support::Error &) {
        enableAfterError(QStringLiteral("ERROR: Enable Mod S3"));
    }
    endOfTick();
    return queued;
}

// Only the ticked mod's own list counts: a mod already installed or queued may name it
// without being asked.
QString InstallEngine::tickRefusal(const QString &modNumber) const
{
    const QString notCompatible = m_context.uiTexts[core::UiTexts::NotCompatibleMod];
    if (m_hooks.skinConflict && m_hooks.skinConflict(modNumber))
        return notCompatible + QStringLiteral(" SKINS");

    // The list is read from the library copy; the server is not asked here. A mod without a list
    // conflicts with nothing beyond the skin check.
    const QString incompatibleList = libraryPath(QStringLiteral("Files/%1.inc").arg(modNumber));
    if (!QFileInfo::exists(incompatibleList))
        return {};
    QStringList others;
    try {
        others = support::TextFile::read(incompatibleList).lines;
    } catch (const support::Error &) {
        return {}; // an unreadable list names no mod
    }
    // The remaining entries become part of file names below, so blank lines and other text are
    // dropped first.
    others.removeIf([](const QString &other) { return !isModNumber(other); });

    // Installed mods are checked before queued ones, and the first hit ends the search. With a
    // list of 45 and 77, where 45 is queued and 77 is installed, the message names 77 and its
    // category.
    for (const QString &other : std::as_const(others)) {
        if (QFileInfo::exists(libraryPath(QStringLiteral("INF_ACTIVE/%1.inf").arg(other))))
            return notCompatible + FindModDisplayName(m_state, other, translations()) + QStringLiteral(" [")
                + FindModCategory(m_state, other) + QLatin1Char(']');
    }
    for (const QString &other : std::as_const(others)) {
        if (m_state.ReadyList.contains(other) || m_state.FetchList.contains(other))
            return notCompatible + FindModDisplayName(m_state, other, translations());
    }
    return {};
}

// Clears the whole category, the new mod included, so that queue can add it afresh. If 12 is
// ticked in a category with 10, 11 and 12, the files of all three are uninstalled and their queue
// entries removed, but only 10 and 11 are unticked.
void InstallEngine::leaveSingleChoice(
    const QString &category, const QString &modNumber, const QStringList &categoryEntries)
{
    RemoveMissedModsOfCategory(m_context.DataDir, category);
    for (const QString &entry : categoryEntries) {
        const QString other = SelectedModNumber(m_state, category, entry);
        if (!isModNumber(other))
            continue;
        UninstallModFiles(m_context.DataDir, m_context.GameDir, other);
        if (other != modNumber)
            m_view.setEntryChecked(other, false);
        m_state.ReadyList.removeAll(other);
        // removeAll returns how many entries it removed, so a mod that was not waiting for a
        // download takes nothing off the sum. The size is asked again because the state keeps only
        // the total, not the share of each mod.
        if (m_state.FetchList.removeAll(other) > 0) {
            if (const qint64 size = serverArchiveSize(other); size > 0)
                subtractDownloadSize(size);
        }
    }
}

// Chooses the queue by what the library holds. With the archive in ZIP the mod is ready and adds
// nothing to the download. With only an option file it goes to FetchList without a size. With
// neither it goes to FetchList and its size is added, so a 3 MB archive raises DownloadSize by
// 3145728.
void InstallEngine::queue(const QString &modNumber)
{
    if (m_state.ReadyList.contains(modNumber) || m_state.FetchList.contains(modNumber))
        return; // counted once
    if (QFileInfo::exists(libraryPath(QStringLiteral("ZIP/") + archiveName(modNumber)))) {
        m_state.ReadyList.append(modNumber);
    } else if (QFileInfo::exists(libraryPath(OptionFile.arg(modNumber)))) {
        // The option preparation fetches the archive of a mod with options in the background.
        m_state.FetchList.append(modNumber);
    } else {
        // The size is asked before the state changes: if the request throws, neither DownloadSize
        // nor FetchList has been touched. A size of 0 or less still queues the mod, and
        // installQueued asks the server again.
        if (const qint64 size = serverArchiveSize(modNumber); size > 0)
            m_state.DownloadSize += qint32(size);
        m_state.FetchList.append(modNumber);
    }
    m_view.setDownloadSizeText(downloadSizeText());
}

// While a sync runs the install button is left as it is; the rest of the view is released in
// either case.
void InstallEngine::endOfTick()
{
    if (!m_state.SyncRunning)
        m_view.setInstallButtonEnabled(true);
    m_view.setMainWindowEnabled(true);
    m_view.showWorkingIndicator(false);
    m_view.setSmallProgress(0);
}

// Leaves the install button and the small progress bar alone. TickMod carries on after it and
// normally reaches endOfTick, which sets those.
void InstallEngine::enableAfterError(const QString &logLine)
{
    m_context.log.LogLine(logLine);
    m_view.setMainWindowEnabled(true);
    m_view.showWorkingIndicator(false);
}

// Takes the mod out of the queues first, then out of the saved selection and the download sum, and
// uninstalls its files last. An entry without a valid number only gets the view released.
void InstallEngine::UntickMod(const QString &category, const QString &englishName)
{
    core::AppContext &c = m_context;
    m_view.closeXvmSettingsWindow();
    m_view.setMainWindowEnabled(false);
    const QString n = SelectedModNumber(m_state, category, englishName);
    if (isModNumber(n)) {
        // Every step is tried: a failed one must not keep the mod's files in the game folder.
        const auto attempt = [&c](const std::function<void()> &step) {
            try {
                step();
            } catch (const support::Error &e) {
                c.log.LogLine(QStringLiteral("ERROR: ") + e.text());
            }
        };
        m_state.ReadyList.removeAll(n);
        const bool wasFetched = m_state.FetchList.removeAll(n) > 0;
        attempt([&] { forgetLastUserInstall(n); });
        // If the archive is in ZIP by now, nothing is left to download, so the server is not asked
        // and the sum stays. Otherwise the connection must stand before the size can be read.
        if (wasFetched && !QFileInfo::exists(libraryPath(QStringLiteral("ZIP/") + archiveName(n)))) {
            attempt([&] {
                connectDetails();
                if (const qint64 size = serverArchiveSize(n); size > 0)
                    subtractDownloadSize(size);
            });
        }
        c.log.LogLine(QStringLiteral("ADMIN INFO: Disable Mod LID: ") + n);
        attempt([&] { UninstallModFiles(c.DataDir, c.GameDir, n); });
    }
    endOfTick();
}

// The file is rewritten only when the number was in it. A missing file is normal before the first
// install and is no error.
void InstallEngine::forgetLastUserInstall(const QString &modNumber)
{
    const QString path = libraryPath(LastUserInstallFile);
    if (!QFileInfo::exists(path))
        return;
    support::TextFile file = support::TextFile::read(path);
    if (file.lines.removeAll(modNumber) > 0)
        file.save(path);
}

// ---- the context menu (UI thread) ----

void InstallEngine::ResetModFiles(const QString &entryText)
{
    core::AppContext &c = m_context;
    // The mod comes from CurrentMod; entryText only tells whether an entry is selected.
    const QString n = m_state.CurrentMod;
    if (entryText.isEmpty() || !isModNumber(n)) {
        c.prompter.message(QStringLiteral("Nothing selected"));
        return;
    }
    try {
        UninstallModFiles(c.DataDir, c.GameDir, n);
    } catch (const support::Error &e) {
        // Without its list the mod's files could never be removed again: keep the library copy.
        c.log.LogLine(QStringLiteral("ERROR: ") + e.text());
        return;
    }
    QStringList files = {QStringLiteral("IMG/%1-0.jpg"), QStringLiteral("IMG/%1-1.jpg"), QStringLiteral("IMG/%1-2.jpg"),
        QStringLiteral("INF_ACTIVE/%1.inf"), QStringLiteral("ZIP/%1.zip"), QStringLiteral("INF_INFO/%1.inf"),
        QStringLiteral("INF_FILES/%1.inf"), QStringLiteral("TXT/%1Info.txt"), QStringLiteral("TXT/%1Comments.txt")};
    // The language name comes from a file: it may only name a file inside TXT.
    const QString languageText = QStringLiteral("%1Info-") + c.settings.values().language + QStringLiteral(".txt");
    // A name that safeParts rejects gives an empty list, and a name with a folder in it gives more
    // than one part. Both fail the test, and the language file is then left where it is.
    if (support::safeParts(languageText).value_or(QStringList()).size() == 1)
        files.append(QStringLiteral("TXT/") + languageText);
    // The result of remove is ignored, so files the library does not hold are passed over.
    for (const QString &file : std::as_const(files))
        QFile::remove(libraryPath(file.arg(n)));
    // Relies on the number check at the top: with an empty n this path would be the whole Files
    // folder.
    QDir(libraryPath(QStringLiteral("Files/") + n)).removeRecursively();

    m_view.setEntryChecked(n, false);
    m_view.refreshDetails();
    c.prompter.message(QStringLiteral("Single Mod Reset OK"));
}

// Deletes the player's option file in MyConfig; the one in Files, which TickMod fetched from the
// server, stays.
void InstallEngine::ResetModSettings(const QString &entryText)
{
    const QString n = m_state.CurrentMod;
    const QString settings = libraryPath(QStringLiteral("MyConfig/%1.opt3").arg(n));
    if (isModNumber(n) && QFileInfo::exists(settings)) {
        QFile::remove(settings);
        m_context.prompter.message(QStringLiteral("Personal settings restored of ") + entryText);
    } else {
        m_context.prompter.message(QStringLiteral("No settings founds for ") + entryText);
    }
}

// ---- the install ----

bool InstallEngine::InstallSelected()
{
    // Asked before the busy check, so a click with empty queues ends without a busy message.
    if (m_state.ReadyList.isEmpty() && m_state.FetchList.isEmpty())
        return false;
    if (m_context.activities.refuse(m_context.prompter))
        return false;
    return RunInstall();
}

// The order matters: the promoted mod is queued first, so that the saved selection, the progress
// maximum and the lists copied for the worker all include it.
bool InstallEngine::RunInstall()
{
    core::AppContext &c = m_context;
    if (m_state.ReadyList.isEmpty() && m_state.FetchList.isEmpty())
        return false;

    // Drops a connection left open earlier; the worker connects anew through ConnectMain.
    if (c.connections.main().isConnected())
        c.connections.main().disconnect();
    c.log.LogLine(QString());
    const QString afterInstallLink = c.ServerSettings.value(core::AfterInstallLinkLine);
    if (!c.flags.AdminMode && !afterInstallLink.isEmpty())
        c.platform.shell->open(afterInstallLink);
    queuePromotionMod();
    // A preset install leaves LastUserInstall.txt alone, so the player's own last selection
    // survives it.
    if (!m_state.PresetInstall)
        saveLastUserInstall();

    m_view.setMainWindowEnabled(false);
    m_updateProgress = 0;
    // One step per queue entry: 2 ready and 3 to fetch give a maximum of 5.
    m_updateMaximum = int(m_state.ReadyList.size() + m_state.FetchList.size());
    m_view.setUpdateProgress(0, m_updateMaximum);
    m_view.setHeaderStatus(QStringLiteral("Installing...."));
    // Set before the worker starts, so that there is no moment in which a second install could
    // pass the busy check.
    m_state.InstallRunning = true;
    // The thread works on the queues as they are now; the main window stays locked meanwhile.
    support::startWorker(QStringLiteral("downloadandinstallmods"),
        [this, fetch = m_state.FetchList, ready = m_state.ReadyList] { downloadandinstallmods(fetch, ready); });
    if (m_hooks.presetsInstallStarted)
        m_hooks.presetsInstallStarted();
    return true;
}

// Adds the mod named by the server settings unless the player's settings turn this off. A value
// that is no mod number means that none is promoted. DownloadSize is not raised for it.
void InstallEngine::queuePromotionMod()
{
    if (m_context.settings.values().removeAppreciation)
        return;
    const QString promoted = m_context.ServerSettings.value(core::PromotionModLine).trimmed();
    if (!isModNumber(promoted) || m_state.ReadyList.contains(promoted))
        return;
    if (QFileInfo::exists(libraryPath(QStringLiteral("ZIP/") + archiveName(promoted))))
        m_state.ReadyList.append(promoted);
    else if (!m_state.FetchList.contains(promoted))
        m_state.FetchList.append(promoted);
}

// Joins the installed mods and both queues without duplicates. Markers for 10 and 12, a ReadyList
// of 12 and 15 and a FetchList of 20 give 10, 12, 15, 20. A failed write does not stop the
// install.
void InstallEngine::saveLastUserInstall()
{
    QStringList numbers;
    const QFileInfoList markers = QDir(libraryPath(QStringLiteral("INF_ACTIVE")))
                                      .entryInfoList({QStringLiteral("*.inf")}, QDir::Files, QDir::Name);
    for (const QFileInfo &marker : markers) {
        if (isModNumber(marker.completeBaseName()))
            numbers.append(marker.completeBaseName());
    }
    for (const QStringList *queued : {&m_state.ReadyList, &m_state.FetchList}) {
        for (const QString &n : *queued) {
            if (!numbers.contains(n))
                numbers.append(n);
        }
    }
    try {
        support::TextFile::write(libraryPath(LastUserInstallFile), numbers, support::TextEncoding::Ansi);
    } catch (const support::Error &) {
        if (m_context.flags.AdminMode)
            m_context.log.LogLine(QStringLiteral("ADMIN Info: Error during saving last used config"));
    }
}

// ---- the downloadandinstallmods thread ----

void InstallEngine::downloadandinstallmods(const QStringList &fetch, const QStringList &ready)
{
    core::AppContext &c = m_context;
    bool connected = false;
    // connected is a local that the lambda fills by reference and the next lines read, so this
    // relies on runOnUiThread returning only after the lambda has run.
    support::runOnUiThread([&] {
        m_view.showWorkingIndicator(true);
        connected = core::ConnectMain(c, net::FallbackVariant::FV);
    });
    if (!connected) {
        // The queues are cleared only in finishInstall, so after a failed connection they are
        // still there for another try.
        c.log.LogLine(QStringLiteral("ERROR: Connection problem. ---> Abort"));
        // Nothing was installed: the window must not stay locked behind the indicator.
        support::runOnUiThread([this] {
            m_view.setMainWindowEnabled(true);
            m_view.showWorkingIndicator(false);
            m_state.InstallRunning = false;
            emit installFinished();
        });
        return;
    }
    support::runOnUiThread([this] {
        m_view.setInstallButtonEnabled(false);
        m_view.setMainWindowEnabled(false);
    });

    net::FtpConnection &ftp = c.connections.main();
    const QStringList failed = installQueued(ftp, fetch, ready);
    try {
        finishInstall(ftp, fetch, ready, failed);
    } catch (const support::Error &) {
        failureHandler(3);
    }
    // The flag falls before the signal goes out, so a slot of installFinished already finds the
    // engine idle.
    support::runOnUiThread([this] {
        m_state.InstallRunning = false;
        emit installFinished();
    });
}

// Every mod that can be installed is; the others are logged with their reason and returned.
QStringList InstallEngine::installQueued(net::FtpConnection &ftp, const QStringList &fetch, const QStringList &ready)
{
    core::AppContext &c = m_context;
    QStringList failed;
    // Keeps one mod's error from ending the loop. stage only marks the log line: 1 for fetched
    // mods, 2 for ready ones; failureHandler uses 3 for errors of finishInstall.
    const auto attempt = [&](const QString &n, int stage, const std::function<void()> &install) {
        try {
            install();
        } catch (const support::Error &e) {
            failed.append(n);
            c.log.LogLine(QStringLiteral("ERROR: Mod %1 not installed: %2").arg(n, e.text()));
            if (c.flags.AdminMode)
                c.log.LogLine(QStringLiteral("ADMIN INFO: DOWNLOAD AND INSTALL MAIN Exception  %1  !!").arg(stage));
        }
    };

    for (const QString &n : fetch) {
        // Counted before the number is checked, so a skipped entry moves the bar too and it can
        // still reach its maximum.
        advanceProgress(false);
        if (!isModNumber(n))
            continue;
        attempt(n, 1, [&] {
            // A mod whose archive left the server is skipped; it still counts in the statistics.
            const qint64 size = ftp.size(archiveName(n));
            if (size <= 0)
                return;
            const QString archive = libraryPath(QStringLiteral("ZIP/") + archiveName(n));
            QDir().mkpath(QFileInfo(archive).absolutePath());
            ftp.get(archiveName(n), archive, net::Download::file(size));
            // The old extracted folder goes only once the new archive has arrived, and before
            // extraction, so that files of a former release do not mix with the new ones.
            QDir(libraryPath(QStringLiteral("Files/") + n)).removeRecursively();
            extractOrRefetch(ftp, n, size);
            InstallModFiles(c.log, c.DataDir, c.GameDir, n);
        });
    }

    for (const QString &n : ready) {
        advanceProgress(true);
        if (!isModNumber(n))
            continue;
        attempt(n, 2, [&] {
            // False means that the extracted folder is missing. The archive in ZIP is then
            // extracted and the copy is made a second time.
            if (InstallModFiles(c.log, c.DataDir, c.GameDir, n))
                return;
            c.log.LogLine(QStringLiteral("ADMIN INFO: Mod directory missed try to re-extract") + n);
            if (!QFileInfo::exists(libraryPath(QStringLiteral("ZIP/") + archiveName(n)))) {
                c.log.LogLine(QStringLiteral("ADMIN INFO: Zip is missed too...") + n);
                // Caught by attempt, which puts the mod on the failed list with this text as the
                // reason.
                throw support::Error(QStringLiteral("its archive is missing from the library"));
            }
            extractOrRefetch(ftp, n);
            c.log.LogLine(QStringLiteral("ADMIN INFO: Mod re-extract") + n + QStringLiteral("  OK ! Try to Re-Copy"));
            InstallModFiles(c.log, c.DataDir, c.GameDir, n);
            c.log.LogLine(QStringLiteral("ADMIN INFO: Mod re-COPY ") + n + QStringLiteral("  OK !"));
        });
    }
    return failed;
}

// A damaged archive is downloaded and extracted once more; a second failure throws. An archive
// refused for what it holds is deleted: it must not stay in the library as if it were usable.
void InstallEngine::extractOrRefetch(net::FtpConnection &ftp, const QString &modNumber, qint64 serverSize)
{
    const QString archive = libraryPath(QStringLiteral("ZIP/") + archiveName(modNumber));
    try {
        ExtractModArchive(archive, m_context.DataDir, modNumber);
    } catch (const support::Error &) {
        // For a fetched mod the known size is used again; for a ready mod serverSize is -1, so the
        // server is asked, and only when extraction has failed.
        const qint64 size = serverSize >= 0 ? serverSize : ftp.size(archiveName(modNumber));
        ftp.get(archiveName(modNumber), archive, net::Download::file(size));
        // Clears what the broken extraction may have left before the second try.
        QDir(libraryPath(QStringLiteral("Files/") + modNumber)).removeRecursively();
        try {
            ExtractModArchive(archive, m_context.DataDir, modNumber);
        } catch (const support::Error &) {
            QFile::remove(archive);
            // Passes the extraction error on unchanged, so that the log line in attempt carries
            // its text.
            throw;
        }
    }
}

// Called before the work on an entry, so with 5 entries the bar shows 1 of 5 while the first is in
// progress. The counter is changed on the UI thread, and the comparison keeps it from passing the
// maximum.
void InstallEngine::advanceProgress(bool disableMainWindow)
{
    support::runOnUiThread([this, disableMainWindow] {
        m_view.setSmallProgressMaximum(m_state.DownloadSize);
        if (m_updateProgress < m_updateMaximum)
            m_view.setUpdateProgress(++m_updateProgress, m_updateMaximum);
        if (disableMainWindow)
            m_view.setMainWindowEnabled(false);
    });
}

// Gives the controls back when finishInstall ends with an error. InstallRunning is cleared
// afterwards by downloadandinstallmods.
void InstallEngine::failureHandler(int number)
{
    support::runOnUiThread([this, number] {
        if (m_context.flags.AdminMode) {
            m_context.log.requestShow();
            m_context.log.LogLine(
                QStringLiteral("ADMIN INFO: DOWNLOAD AND INSTALL MAIN Exception  %1  !!").arg(number));
        }
        m_view.setInstallButtonEnabled(true);
        m_view.setMainWindowEnabled(true);
        m_view.showWorkingIndicator(false);
    });
}

// Runs on the worker, which handles the files and transfers itself and hands view and state steps
// to the UI thread in order. An error before the queues are cleared leaves them filled.
void InstallEngine::finishInstall(
    net::FtpConnection &ftp, const QStringList &fetch, const QStringList &ready, const QStringList &failed)
{
    core::AppContext &c = m_context;

    const QString modSettings = support::resolveCaseInsensitive(
        c.platform.folders->gameAppData(), QStringLiteral("Wargaming.net/WorldOfTanks/modsettings.dat"));
    // The server decides about this file: its copy replaces the local one in the game's
    // application data, and when it offers none the local file is deleted.
    if (const qint64 size = ftp.size(QStringLiteral("modsettings.dat")); size > 0) {
        QDir().mkpath(QFileInfo(modSettings).absolutePath());
        ftp.get(QStringLiteral("modsettings.dat"), modSettings, net::Download::file(size));
    } else {
        QFile::remove(modSettings);
    }

    RestoreFavouriteSkins(c, true);

    // The statistics survive a failed upload in stat.up and go with the next install.
    const QString statistics = libraryPath(QStringLiteral("stat.up"));
    support::TextFile stat;
    if (QFileInfo::exists(statistics))
        stat = support::TextFile::read(statistics);
    // Lines kept from an earlier install stay in front. With 10 and 11 ready, 20 fetched and 11
    // failed, the numbers 10 and 20 are added.
    for (const QStringList *queued : {&ready, &fetch}) {
        for (const QString &n : *queued) {
            if (!failed.contains(n))
                stat.lines.append(n);
        }
    }
    stat.save(statistics);
    // Statistics are best effort: a server that refuses the append (ProFTPD does by default)
    // must not stop the install. The lines wait in stat.up for the next install.
    try {
        ftp.append(statistics, QStringLiteral("Statcomplete.txt"));
        // Deleted only after the append went through; lines that were sent and stayed would be
        // counted again by the next install.
        QFile::remove(statistics);
    } catch (const support::Error &e) {
        c.log.LogLine(QStringLiteral("ERROR: ") + e.text());
    }

    support::runOnUiThread([this] {
        // Failed mods leave the queues too, so the player has to tick them again for another try.
        m_state.ReadyList.clear();
        m_state.FetchList.clear();
        m_state.DownloadSize = 0;
        m_view.setDownloadSizeText(downloadSizeText()); // the transfer display wrote there meanwhile
        startInstalledStateScan();
        if (m_hooks.applyPresetXvm)
            m_hooks.applyPresetXvm();
    });

    if (!m_state.OpenXvmAfterInstall) {
        support::runOnUiThread([this] {
            m_view.setUpdateProgress(m_updateMaximum, m_updateMaximum);
            m_view.setHeaderStatus(m_context.uiTexts[core::UiTexts::InstallMessageFinish]);
            m_view.setInstallButtonEnabled(true);
        });
    } else {
        support::runOnUiThread([this] {
            // The XVM settings window, while it shows, keeps the install button off and gives
            // it back when it closes. Without that window the button must come back at once.
            m_view.setInstallButtonEnabled(!m_hooks.openXvmAfterInstall);
            if (m_hooks.openXvmAfterInstall)
                m_hooks.openXvmAfterInstall();
        });
        m_state.OpenXvmAfterInstall = false;
    }

    support::runOnUiThread([this] {
        // exchange reads and clears the request in one step, so it does not carry over to the next
        // install. The game is started before the program may close.
        if (m_state.StartGameAfterInstall.exchange(false)) {
            StartGameProgram(
                m_context, support::resolveCaseInsensitive(m_context.GameDir, QStringLiteral("WorldOfTanks.exe")));
        }
        // The exchange stands first in the condition, so the request is cleared even when no
        // closeProgram hook is set.
        if (m_state.CloseAfterInstall.exchange(false) && m_hooks.closeProgram)
            m_hooks.closeProgram();
        if (m_context.settings.values().multiPath[2] && m_hooks.startMultiPathSync) // "User install a Mod"
            m_hooks.startMultiPathSync();
    });

    support::runOnUiThread([this, &failed] {
        core::AppContext &c = m_context;
        m_state.PresetInstall = false;
        if (m_hooks.presetsInstallFinished)
            m_hooks.presetsInstallFinished();
        c.log.LogLine(QString());
        m_view.setDownloadSizeText(c.uiTexts[core::UiTexts::DownloadContent] + QStringLiteral("0 MB"));
        m_view.setSmallProgress(0);
        m_view.setMainWindowEnabled(true);
        m_view.showWorkingIndicator(false);
        m_view.closeSettingsWindow();
        // Read and cleared before the outcome is looked at, so a failed quiet install does not
        // silence the next one.
        const bool quiet = m_state.QuietInstall.exchange(false);
        if (failed.isEmpty()) {
            c.log.LogLine(QStringLiteral("INFO: INSTALLING FINISHED !"));
            m_view.setHeaderStatus(c.uiTexts[core::UiTexts::InstallMessageFinish]);
            c.log.LogLine(QString());
            m_view.setWelcomeStatus(QStringLiteral("Installing OK"));
            if (!quiet)
                c.prompter.message(c.uiTexts[core::UiTexts::InstallMessageFinish]);
            return;
        }
        // A failure is shown even to a quiet install: the player must know what is missing.
        QStringList names;
        for (const QString &n : failed) {
            const QString name = FindModDisplayName(m_state, n, translations());
            // A mod with a known name appears as "Name (45)", one without as plain 45.
            names.append(name.isEmpty() ? n : name + QStringLiteral(" (") + n + QLatin1Char(')'));
        }
        c.log.LogLine(QStringLiteral("ERROR: INSTALLING FINISHED, NOT INSTALLED: ") + names.join(QStringLiteral(", ")));
        c.log.LogLine(QString());
        m_view.setHeaderStatus(QStringLiteral("Not installed: ") + names.join(QStringLiteral(", ")));
        m_view.setWelcomeStatus(QStringLiteral("Installing failed"));
        c.prompter.message(
            QStringLiteral("These mods could not be installed (the log tells why):\n") + names.join(QLatin1Char('\n')),
            support::Prompter::Kind::Warning);
    });
    // An error that leaves this method earlier skips this line; RunInstall then drops the open
    // connection before the next install.
    ftp.disconnect();
}

// ---- the installed-state scan ----

void InstallEngine::startInstalledStateScan()
{
    // The worker gets copies of both folders, so a settings change during the scan does not affect
    // it. It touches the engine only through self, which is tested on the UI thread and is null
    // once the engine is gone.
    QPointer<InstallEngine> self(this);
    const QString dataDir = m_context.DataDir;
    const QString gameDir = m_context.GameDir;
    support::startWorker(QStringLiteral("scanwotdir"), [self, dataDir, gameDir] {
        InstalledStateScan(dataDir, gameDir);
        support::runOnUiThread([self] {
            if (!self)
                return;
            self->m_view.refreshModList();
            self->m_view.setMainWindowEnabled(true);
            emit self->scanFinished();
        });
    });
}

} // namespace library
