/*
 * Switches the game between the player's own res_mods and the race package by swapping folders.
 * Enabling renames res_mods to res_mods_vnb and copies the package in; disabling deletes the
 * package's res_mods and renames the backup back. The folders themselves are the state:
 * res_mods/version.txt marks race mode as on, and res_mods_vnb holds the player's files. RaceMode
 * drives this from the window and moves to a worker thread only when the local package is not the
 * announced version. RestoreRaceBackup() repairs a switch that stopped halfway.
 */
#include "maintenance/race_mode.h"

#include "core/app_context.h"
#include "core/server_link.h"
#include "core/server_settings.h"
#include "maintenance/deletions.h"
#include "support/archive.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/safe_path.h"
#include "support/text_file.h"
#include "support/threads.h"
#include "support/win_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <filesystem>

namespace maintenance {

namespace {

const QString PackageFolder = QStringLiteral("RaceMod");

// Finds the entry under the spelling it has on disk, so a "Res_Mods" is also found where file
// names are case-sensitive.
QString gamePath(const core::AppContext &context, const QString &relative)
{
    return support::resolveCaseInsensitive(context.GameDir, relative);
}

// A rename in one step; a link is moved as the link.
void renameEntry(const QString &from, const QString &to)
{
    // The error_code form does not throw a filesystem exception. The failure becomes a
    // support::Error, the type that the callers here catch.
    std::error_code error;
    std::filesystem::rename(from.toStdU16String(), to.toStdU16String(), error);
    if (error)
        throw support::Error(
            QStringLiteral("Cannot move %1 to %2: %3").arg(from, to, QString::fromStdString(error.message())));
}

bool entryExists(const QString &path)
{
    // exists() follows a link and is false when its destination is gone. isSymLink() adds that
    // case, so a dangling res_mods link is still moved aside as the player's own.
    const QFileInfo entry(path);
    return entry.exists() || entry.isSymLink();
}

// The race package swaps res_mods and nothing else: an entry anywhere else would stay in the
// game folder when race mode is switched off.
bool isRacePackageEntry(const QString &name)
{
    // "res_mods/a.xml" and "RES_MODS/a.xml" pass, "mods/a.xml" does not. A name that safeParts()
    // cannot split into acceptable parts is turned down too.
    const std::optional<QStringList> parts = support::safeParts(name);
    return parts && parts->first().compare(QLatin1String("res_mods"), Qt::CaseInsensitive) == 0;
}

void waitResponsive(int ms)
{
    QElapsedTimer timer;
    timer.start();
    support::waitUntil([&timer, ms] { return timer.elapsed() >= ms; }, 50);
}

} // namespace

bool raceModeOn(const QString &gameDir)
{
    return QFileInfo::exists(support::resolveCaseInsensitive(gameDir, QStringLiteral("res_mods/version.txt")));
}

QString raceVersionLabel(const QString &versionFile)
{
    try {
        // A file without lines ends at "VE" just like an unreadable one. Only the first line
        // counts; the rest is ignored.
        const QStringList lines = support::TextFile::read(versionFile).lines;
        if (!lines.isEmpty())
            return lines.first();
    } catch (const support::Error &) { }
    return QStringLiteral("VE");
}

void RestoreRaceBackup(core::AppContext &context)
{
    // Race mode is not tested here: with it on, this would put the backup in the place of the race
    // package. Call it only while raceModeOn() is false.
    const QString backup = gamePath(context, QStringLiteral("res_mods_vnb"));
    if (!QFileInfo(backup).isDir())
        return;
    context.log.LogLine(
        QStringLiteral("DANGER: Race mod is disabled but Old res_mods Backup found! --> restore backup now"));
    const Deletions deletions(context);
    const QString resMods = gamePath(context, QStringLiteral("res_mods"));
    try {
        // The present res_mods goes first, so the result is the backup alone and not a mix with
        // leftovers of a broken switch. Copying instead of renaming keeps the backup whole until
        // the end, and the version folder is there even if the backup has none.
        Deletions::remove(deletions.game(QStringLiteral("res_mods")));
        support::makePathCaseInsensitive(context.GameDir, QStringLiteral("res_mods/") + context.GameVersionDir);
        support::mergeCopy(backup, resMods);
        // The backup is deleted only once it is back in full, and never through a link.
        Deletions::remove(deletions.game(QFileInfo(backup).fileName()));
    } catch (const support::Error &error) {
        // The backup stays, so the next start tries again; nothing of it is lost.
        context.log.LogLine(QStringLiteral("ERROR: ") + error.text());
        return;
    }
    context.log.LogLine(QStringLiteral("INFO: res_Mod Backup loaded"));
}

bool RacePackageCurrent(const core::AppContext &context)
{
    const QString versionFile
        = support::resolveCaseInsensitive(context.DataDir, PackageFolder + QStringLiteral("/res_mods/version.txt"));
    try {
        const QStringList lines = support::TextFile::read(versionFile).lines;
        // The two versions are compared as text for equality, not for newer or older. A missing or
        // unreadable version.txt counts as outdated and leads to a download.
        return !lines.isEmpty()
            && lines.first() == core::serverSetting(context.ServerSettings, core::RaceModVersionLine);
    } catch (const support::Error &) {
        return false;
    }
}

void InstallRacePackage(const core::AppContext &context)
{
    const Deletions deletions(context);
    // Checked before any change, because the rename further down does not go through Deletions and
    // would not notice a refused folder.
    const Deletions::Target resMods = deletions.game(QStringLiteral("res_mods"));
    if (!resMods.refusal.isEmpty())
        throw support::RefusedPath(resMods.refusal);
    const QString package = support::resolveCaseInsensitive(context.DataDir, PackageFolder);
    support::removeStaleStaging(package); // an extraction the program did not live to finish

    // Here res_mods holds race files, not the player's. Renaming it to res_mods_vnb would pass the
    // old package off as the player's backup, so it is deleted instead.
    if (raceModeOn(context.GameDir)) {
        // An older package: it goes, the player's backup stays.
        Deletions::remove(resMods);
        support::mergeCopy(package, context.GameDir);
        return;
    }
    if (Deletions::exists(deletions.game(QStringLiteral("res_mods_vnb"))))
        throw support::Error(QStringLiteral("A backup of your res_mods (res_mods_vnb) is still in the game folder. "
                                            "Restart Varnok to put it back, then enable race mode again."));
    const QString own = gamePath(context, QStringLiteral("res_mods"));
    const QString backup = context.GameDir + QStringLiteral("/res_mods_vnb");
    // Without a res_mods there is nothing to set aside, and the flag keeps the error path from
    // renaming a backup that was never made.
    const bool moved = entryExists(own);
    if (moved)
        renameEntry(own, backup);
    try {
        support::mergeCopy(package, context.GameDir);
    } catch (const support::Error &) {
        // The partial copy must go before the backup can take its name again. An error in this
        // repair is swallowed so that the caller gets the original copy error from the rethrow
        // below.
        if (moved) {
            try {
                Deletions::remove(deletions.game(QStringLiteral("res_mods")));
                renameEntry(backup, own);
            } catch (const support::Error &) { } // the start-up puts the backup back
        }
        throw;
    }
}

RaceMode::RaceMode(core::AppContext &context, RaceModeView &view, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_view(view)
{
    // Registers downloading() with the program's activities, so that a running race download can
    // be noticed outside this window.
    context.activities.add(this, [this] { return downloading(); });
    context.connections.connection(net::ConnectionId::RaceMode).setObserver(net::makeTransferObserver(m_channel));
}

RaceMode::~RaceMode()
{
    // The observer reports into m_channel, which dies with this object, while the connection
    // belongs to the context and lives on.
    m_context.connections.connection(net::ConnectionId::RaceMode).setObserver({});
}

QString RaceMode::speedText() const
{
    return net::speedLabelWhileTransferring(m_channel.transferringData() ? m_channel.transferSpeed() : QString());
}

void RaceMode::Apply(bool enable)
{
    if (m_downloading)
        return;
    core::AppContext &c = m_context;
    m_view.setPleaseWaitVisible(true);
    m_view.setApplyEnabled(false);
    m_view.showBusy(true);
    // Lets the windows paint the notice and the overlay now, since the file work below can keep
    // this thread busy.
    QCoreApplication::processEvents();
    try {
        support::makePathCaseInsensitive(c.DataDir, PackageFolder);
    } catch (const support::Error &) { } // the download reports it
    m_view.setChoiceEnabled(false);
    if (enable)
        this->enable();
    else
        disable();
    // A running download keeps the choice until it ends.
    m_view.setPleaseWaitVisible(false);
    m_view.setChoiceEnabled(!m_downloading);
}

void RaceMode::disable()
{
    core::AppContext &c = m_context;
    const Deletions deletions(c);
    const Deletions::Target backup = deletions.game(QStringLiteral("res_mods_vnb"));
    // exists() also answers false for a refused target. Without this check a refusal would look
    // like "no backup" and end without a message.
    if (!backup.refusal.isEmpty()) {
        failed(backup.refusal);
        return;
    }
    if (!Deletions::exists(backup)) {
        m_view.showBusy(false);
        return;
    }
    try {
        // The package's res_mods has to go first, as a folder cannot be renamed onto one that
        // still has content. If the rename then fails, the player's files are still complete in
        // res_mods_vnb, where RestoreRaceBackup() looks for them.
        Deletions::remove(deletions.game(QStringLiteral("res_mods")));
        waitResponsive(300);
        renameEntry(gamePath(c, QStringLiteral("res_mods_vnb")), c.GameDir + QStringLiteral("/res_mods"));
    } catch (const support::Error &error) {
        failed(QStringLiteral("ERROR: ") + error.text());
        return;
    }
    m_view.setPleaseWaitVisible(false);
    m_view.showBusy(false);
    c.prompter.message(QStringLiteral("Ok, Racing Mod Disabled, restart Varnok"));
    m_view.endProgram();
}

void RaceMode::enable()
{
    // Nothing is fetched for a game folder the package could not go into.
    const Deletions::Target resMods = Deletions(m_context).game(QStringLiteral("res_mods"));
    if (!resMods.refusal.isEmpty()) {
        failed(resMods.refusal);
        return;
    }
    if (!RacePackageCurrent(m_context)) {
        // Set before the worker starts, so that Apply() sees it on return and keeps the choice
        // locked. The account is copied here, ahead of the worker's first use of the connection.
        m_downloading = true;
        core::CopyAccountForWorker(m_context, net::ConnectionId::RaceMode);
        support::startWorker(QStringLiteral("downloadracemod"), [this] { downloadracemod(); });
        return;
    }
    // The local package is already the announced one, so it is installed right here without a
    // worker or a connection.
    try {
        InstallRacePackage(m_context);
    } catch (const support::Error &error) {
        failed(QStringLiteral("ERROR: ") + error.text());
        return;
    }
    Finish();
}

void RaceMode::downloadracemod()
{
    core::AppContext &c = m_context;
    net::FtpConnection &ftp = c.connections.connection(net::ConnectionId::RaceMode);
    QString failure;
    try {
        core::OpenAtServerRoot(c, net::ConnectionId::RaceMode);
        ftp.changeDirectory(c.ServerRoot + QStringLiteral("/race"));
        const Deletions deletions(c);
        // The whole old package goes, because InstallRacePackage() copies everything in this
        // folder and would carry files of an earlier version into the game.
        Deletions::remove(deletions.data(PackageFolder));
        const QString package = support::makePathCaseInsensitive(c.DataDir, PackageFolder);
        const QString archive = package + QStringLiteral("/race.zip");
        // Asked first: the package replaces the player's res_mods, so only the whole one will do.
        ftp.get(QStringLiteral("race.zip"), archive, net::Download::file(ftp.size(QStringLiteral("race.zip"))));
        // Unpacking and copying need no server, so the connection is closed before they start. The
        // second disconnect below covers an error that skipped this one.
        ftp.disconnect();
        support::StagedExtraction(archive, package, isRacePackageEntry).commit();
        InstallRacePackage(c);
    } catch (const support::Error &error) {
        failure = error.text();
    }
    ftp.disconnect();
    support::runOnUiThread([this, failure] {
        // Cleared before the outcome is shown, so an Apply made after the choice is back is not
        // ignored as a second download. The signal comes last, when the windows are already in
        // their final state.
        m_downloading = false;
        if (failure.isEmpty())
            Finish();
        else
            failed(QStringLiteral("ERROR: Race mod download failed: ") + failure);
        emit downloadEnded(failure.isEmpty());
    });
}

void RaceMode::Finish()
{
    // The windows are put in order before the message, so it does not appear under the overlay.
    // Unlike disabling, enabling leaves the program running.
    m_view.setPleaseWaitVisible(false);
    m_view.setChoiceEnabled(true);
    m_view.showBusy(false);
    m_view.hideWelcome();
    m_context.prompter.message(QStringLiteral("Ok, Racing Mod Enabled"));
}

// The overlay closes and the choice comes back, so the player can try again.
void RaceMode::failed(const QString &logLine)
{
    m_view.setPleaseWaitVisible(false);
    m_view.showBusy(false);
    m_view.setChoiceEnabled(true);
    m_view.setApplyEnabled(true);
    m_context.log.LogLine(logLine);
    m_context.prompter.message(logLine, support::Prompter::Kind::Error);
}

} // namespace maintenance
