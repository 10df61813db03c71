/*
 * Applies the server's housekeeping lists at a start and then measures the folders offered for
 * cleaning. StartupMaintenance drives it on the main connection: delete list, version list, config
 * list, and the sizes last, so that they reflect what the lists removed. fetchList first stores
 * each list in DataDir, from where it is read back. The lists share one try block: an error in one
 * skips those after it, but not the sizes.
 */
#include "library/startup_maintenance.h"

#include "core/app_context.h"
#include "core/server_link.h"
#include "library/library_state.h"
#include "support/error.h"
#include "support/safe_path.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace library {

namespace {

// Downloads a server list into DataDir when the server has it (size greater than zero).
bool fetchList(core::AppContext &context, net::FtpConnection &ftp, const QString &name)
{
    // An empty list counts as a missing one. On false an older copy may still lie in DataDir, so
    // callers must not read it then.
    const qint64 size = ftp.sizeForDownload(name);
    if (size <= 0)
        return false;
    ftp.get(name, context.dataFile(name), net::Download::text(size));
    return true;
}

// A single folder or file name: no separator, no drive, not "." or "..".
bool isPlainName(const QString &name)
{
    const auto parts = support::safeParts(name);
    // The comparison also refuses a name that safeParts gives back in another form than it came
    // in.
    return parts && parts->size() == 1 && parts->first() == name;
}

qint64 folderBytes(const QString &folder)
{
    qint64 total = 0;
    QDir dir(folder);
    for (const QFileInfo &entry :
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isSymLink())
            continue; // a link may lead anywhere, even back up the tree
        // The leading dot matters for folders alone; a file such as .cache still counts.
        if (entry.isDir()) {
            if (!entry.fileName().startsWith(QLatin1Char('.')))
                total += folderBytes(entry.filePath());
        } else {
            total += entry.size();
        }
    }
    return total;
}

} // namespace

void ProcessDeleteList(core::AppContext &context, net::FtpConnection &ftp)
{
    if (!fetchList(context, ftp, QStringLiteral("DeleteList.txt"))) {
        context.log.LogLine(QStringLiteral("ADMIN INFO: Delete Files on Startup DISABLED"));
        return;
    }
    for (const QString &line : support::TextFile::read(context.dataFile(QStringLiteral("DeleteList.txt"))).lines) {
        if (line.trimmed().isEmpty() || !support::isSafeRelative(line))
            continue;
        const QString file = support::resolveCaseInsensitive(context.GameDir, line);
        // Folders are passed over, and so is a file already gone, as after an earlier run of the
        // same list. A file that cannot be removed stops nothing; the next start tries again while
        // it is listed.
        if (QFileInfo(file).isFile())
            QFile::remove(file);
    }
    context.log.LogLine(QStringLiteral("ADMIN INFO: Delete Files on Startup OK"));
}

void ProcessVersionDelete(core::AppContext &context, net::FtpConnection &ftp)
{
    if (fetchList(context, ftp, QStringLiteral("versiondelete.txt"))) {
        for (const QString &version :
            support::TextFile::read(context.dataFile(QStringLiteral("versiondelete.txt"))).lines) {
            // Must come before the path is built: the folder goes with all its content, so version
            // has to name one direct child of mods or res_mods.
            if (!isPlainName(version))
                continue;
            for (const QString &root : {QStringLiteral("mods/"), QStringLiteral("res_mods/")}) {
                const QString folder = support::resolveCaseInsensitive(context.GameDir, root + version);
                // A folder that is a link stays, as its content lives elsewhere.
                if (QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink())
                    QDir(folder).removeRecursively();
            }
        }
        context.log.LogLine(QStringLiteral("ADMIN INFO: Delete Version Folder on Startup OK"));
    } else {
        context.log.LogLine(QStringLiteral("ADMIN INFO: Delete Version on Startup DISABLED"));
    }
    context.log.LogLine(QStringLiteral("ADMIN INFO:  CUS-1 OK"));
}

void ProcessConfigUpdate(core::AppContext &context, net::FtpConnection &ftp)
{
    if (!fetchList(context, ftp, QStringLiteral("ConfigUpdateNew.txt")))
        return;
    core::AppContext &c = context;
    c.log.LogLine(QStringLiteral("INFO: Mod Config update start"));
    const support::TextFile newList = support::TextFile::read(c.dataFile(QStringLiteral("ConfigUpdateNew.txt")));
    const QString oldPath = c.dataFile(QStringLiteral("ConfigUpdateOld.txt"));
    // Without an old list the lines of the new one count as new, so a first run resets the keys
    // listed. The placeholder gives the read below a file to open.
    if (!QFileInfo::exists(oldPath))
        support::TextFile::write(oldPath, {QStringLiteral("XXX1,Begin")}, support::TextEncoding::Ansi);
    QStringList old = support::TextFile::read(oldPath).lines;
    c.log.LogLine(QStringLiteral("ADMIN INFO:  CUS-2 OK"));
    for (const QString &line : newList.lines) {
        // Whole lines are compared, not keys: with "12,a" in the old list, "12,b" resets key 12
        // again.
        if (old.contains(line))
            continue;
        const QString key = line.section(QLatin1Char(','), 0, 0);
        if (isPlainName(key)) {
            QFile::remove(support::resolveCaseInsensitive(c.DataDir, QStringLiteral("MyConfig/") + key + ".opt3"));
            QFile::remove(support::resolveCaseInsensitive(c.DataDir, QStringLiteral("NewXVMconfig/") + key + ".gxc"));
            if (c.flags.AdminMode) {
                c.log.LogLine(QStringLiteral("ADMIN INFO: tried now to delete config ") + key);
                c.log.requestShow();
            }
        }
        // A line standing twice in the new list is thus handled once.
        old.append(line);
    }
    c.log.LogLine(QStringLiteral("ADMIN INFO:  CUS-3 OK"));
    // Saved last: an error before this keeps the old list, and the next start repeats the resets.
    // The file is replaced, not merged, so a line dropped and later offered again counts as new.
    newList.save(oldPath);
    c.log.LogLine(QStringLiteral("INFO: Mod Config update end"));
}

QList<CleaningFolderSize> CleaningFolderSizes(const core::AppContext &context)
{
    const QString game = context.GameDir;
    const QList<std::pair<QString, QString>> folders = {
        {QStringLiteral("Game mods Folder"), support::resolveCaseInsensitive(game, QStringLiteral("mods"))},
        {QStringLiteral("Game res_mods Folder"), support::resolveCaseInsensitive(game, QStringLiteral("res_mods"))},
        {QStringLiteral("Game Caches"),
            support::resolveCaseInsensitive(
                context.platform.folders->gameAppData(), QStringLiteral("Wargaming.net/WorldOfTanks"))},
        {QStringLiteral("Game Screenshots"), support::resolveCaseInsensitive(game, QStringLiteral("screenshots"))},
        {QStringLiteral("Game Replays"), support::resolveCaseInsensitive(game, QStringLiteral("replays"))},
    };
    QList<CleaningFolderSize> sizes;
    for (const auto &[caption, folder] : folders)
        sizes.append({caption, folderBytes(folder)});
    return sizes;
}

QString folderSizeSuffix(qint64 bytes)
{
    // Decimal megabytes, rounded down: 1999999 bytes give " (1 MB)" and 999999 give " (0 MB)".
    return QStringLiteral(" (") + QString::number(bytes / 1000000) + QStringLiteral(" MB)");
}

QList<CleaningFolderSize> StartupMaintenance(core::AppContext &context, LibraryState &state)
{
    state.PresetInstall = false;
    net::FtpConnection &ftp = context.connections.main();
    try {
        // The lists are requested by bare name, so an open session must return to the server root
        // first. If that throws, this start goes without the lists; no new connection is tried
        // here.
        if (ftp.isConnected())
            ftp.changeDirectory(context.ServerRoot);
        if (ftp.isConnected() || core::ConnectMain(context, net::FallbackVariant::FV)) {
            ProcessDeleteList(context, ftp);
            ProcessVersionDelete(context, ftp);
            ProcessConfigUpdate(context, ftp);
        }
    } catch (const support::Error &error) {
        context.log.LogLine(QStringLiteral("ERROR: ") + error.text());
    }
    // Stays empty when measuring throws, so callers must accept a result without entries.
    QList<CleaningFolderSize> sizes;
    try {
        sizes = CleaningFolderSizes(context);
    } catch (const support::Error &) {
        context.log.LogLine(QStringLiteral("ADMIN INFO: Exception on Directory Calculating"));
    }
    context.log.LogLine(QStringLiteral("ADMIN INFO:  CUS-4 OK"));
    return sizes;
}

} // namespace library
