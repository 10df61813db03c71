/*
 * Finds the game's folder, keeps a list of candidates in the data folder and checks the chosen one
 * before use. Both detection functions draw on launcherGameFolders, which reads the launcher's
 * registry entries and drops folders that do not exist. Paths may arrive in Windows form, so they
 * pass through localGameDir or folderExists before the file system sees them. CheckGamePath then
 * works on GameDir and prepares the version folders, while WarnAboutOtherGameFolder compares the
 * edited path with the running game.
 */
#include "core/game_paths.h"

#include "core/app_context.h"
#include "platform/platform.h"
#include "support/error.h"
#include "support/safe_path.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QFileInfo>

namespace core {

namespace {

const QString LauncherKey = QStringLiteral("Software\\Wargaming.net\\Launcher\\Apps\\wot");
// Appended to dataDir without a separator, so every dataDir passed in here has to end with a
// slash.
const QString PathListFile = QStringLiteral("wotpaths.txt");

bool folderExists(const platform::Platform &platform, const QString &path)
{
    return QFileInfo(platform.folders->localPath(path)).isDir();
}

} // namespace

QString localGameDir(const platform::Platform &platform, const QString &gamePath)
{
    QString local = platform.folders->localPath(gamePath);
    // Strips any number of trailing separators, so "/games/wot//" becomes "/games/wot". The size
    // check keeps a lone "/" from turning into an empty path.
    while (local.size() > 1 && (local.endsWith(QLatin1Char('/')) || local.endsWith(QLatin1Char('\\'))))
        local.chop(1);
    return local;
}

QStringList loadGamePathList(const QString &dataDir)
{
    const QString file = dataDir + PathListFile;
    // A list that was never written is a normal state and reads as empty; errors from reading an
    // existing file go to the caller.
    if (!QFileInfo::exists(file))
        return {};
    return support::TextFile::read(file).lines;
}

void saveGamePathList(const QString &dataDir, const QStringList &paths)
{
    support::TextFile::write(dataDir + PathListFile, paths, support::TextEncoding::Utf16LE);
}

QStringList launcherGameFolders(const platform::Platform &platform)
{
    using Hive = platform::Registry::Hive;
    QStringList found;
    for (const QString &name : platform.registry->valueNames(Hive::CurrentUser, LauncherKey)) {
        const auto folder = platform.registry->stringValue(Hive::CurrentUser, LauncherKey, name);
        // Entries without a string value, with an empty one or with a folder that is gone are
        // skipped. Duplicates stay, so two entries naming one folder count as two for the callers.
        if (folder && !folder->isEmpty() && folderExists(platform, *folder))
            found.append(localGameDir(platform, *folder));
    }
    return found;
}

QString DetectGamePath(const platform::Platform &platform, const QString &dataDir)
{
    // The fixed folders win over the registry, and the first one that exists ends the search
    // before the launcher entries are read.
    for (const QString &fixed :
        {QStringLiteral("C:\\Games\\World_of_Tanks"), QStringLiteral("C:\\Games\\World_of_Tanks_EU")}) {
        if (folderExists(platform, fixed))
            return localGameDir(platform, fixed);
    }
    const QStringList found = launcherGameFolders(platform);
    if (found.isEmpty())
        return GamePathNotFound;
    // A single find needs no list. With folders A and B the file receives both and B is returned.
    if (found.size() > 1)
        support::TextFile::write(dataDir + PathListFile, found, support::TextEncoding::Ansi);
    return found.last();
}

AutoDetectResult AutoDetectGamePaths(const platform::Platform &platform, const QString &dataDir)
{
    AutoDetectResult result;
    // Counts the raw entries, before missing folders are dropped. It can therefore be true while
    // no folder is found, and then pathText carries the not-found text.
    result.launcherHasEntries
        = !platform.registry->valueNames(platform::Registry::Hive::CurrentUser, LauncherKey).isEmpty();
    if (!result.launcherHasEntries)
        return result;
    const QStringList found = launcherGameFolders(platform);
    if (found.size() >= 2) {
        saveGamePathList(dataDir, found);
        // Read back from the file, so the caller gets the same lines a later loadGamePathList
        // would give.
        result.paths = loadGamePathList(dataDir);
    } else {
        result.pathText = found.isEmpty() ? QStringLiteral("WoT Path not found !!") : found.last();
    }
    return result;
}

void createVersionFolders(AppContext &context)
{
    // The version name comes from the server: it may only name a folder inside mods and res_mods.
    for (const char *top : {"mods", "res_mods"}) {
        const QString folder = QLatin1String(top) + QLatin1Char('/') + context.GameVersionDir;
        if (!support::isSafeRelative(folder)) {
            context.log.LogLine(QStringLiteral("ERROR: Game version folder refused: ") + folder);
            continue;
        }
        // An error for mods is logged and res_mods is still tried. Nothing is thrown to
        // CheckGamePath, which returns true even when a version folder could not be made.
        try {
            support::makePathCaseInsensitive(context.GameDir, folder);
        } catch (const support::Error &error) {
            context.log.LogLine(QStringLiteral("ERROR: ") + error.text());
        }
    }
}

bool CheckGamePath(AppContext &context)
{
    // GameDir is tested as it stands, without localGameDir, so it must already hold a local path.
    if (!QFileInfo(context.GameDir).isDir()) {
        context.log.LogLine(QStringLiteral("ADMIN INFO: WOT Path doesnt exists"));
        if (context.flags.AdminMode)
            context.log.requestShow();
        return false;
    }
    createVersionFolders(context);
    return true;
}

} // namespace core

namespace core {

void WarnAboutOtherGameFolder(AppContext &context, const QString &pathBoxText)
{
    QString runningFolder;
    // The loop does not stop at a match: with several game processes the last one listed decides.
    for (const platform::RunningProcess &process : context.platform.processes->running())
        if (process.fileName.compare(QLatin1String("WorldOfTanks.exe"), Qt::CaseInsensitive) == 0)
            runningFolder = process.folder;
    if (runningFolder.isEmpty())
        return;
    // Resolves links and ".." so that two spellings of one folder compare equal. canonicalFilePath
    // is empty for a path that does not exist; comparing the original text then keeps two
    // different missing folders from looking the same.
    const auto canonical = [](const QString &path) {
        const QString resolved = QFileInfo(path).canonicalFilePath();
        return resolved.isEmpty() ? path : resolved;
    };
    if (canonical(runningFolder) == canonical(localGameDir(context.platform, pathBoxText)))
        return;
    const QString warning = QStringLiteral("WARNING! But you start: ") + runningFolder;
    // Relies on the warning being the last line logged below. Once something else has been logged
    // after it, the next check writes the warning again.
    if (context.log.lastLine() == warning)
        return;
    context.log.LogLine(QString());
    context.log.LogLine(QStringLiteral("WARNING! Varnok edit: ") + pathBoxText);
    context.log.LogLine(warning);
}

} // namespace core
