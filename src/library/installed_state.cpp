/*
 * Copies a mod's library tree into the game, deletes its files again from a per-mod list, and
 * keeps one marker file per mod in step with what is on disk. The state lives in files: the lists
 * under INF_FILES are the input, the markers under INF_ACTIVE the result. InstallModFiles writes
 * no marker itself; InstalledStateScan has to run afterwards for the mod to count as installed.
 * Removal and scan both pass list lines through gameFile, so they agree on which lines name a
 * file.
 */
#include "library/installed_state.h"

#include "core/runtime_log.h"
#include "library/catalogue.h"
#include "support/error.h"
#include "support/safe_path.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace library {

namespace {

// Callers check modNumber with isModNumber first, because it becomes part of the path as it
// stands.
QString libraryFile(const QString &dataDir, const QString &folder, const QString &modNumber)
{
    return support::resolveCaseInsensitive(dataDir, folder + QLatin1Char('/') + modNumber + QStringLiteral(".inf"));
}

// The paths of a list, blank lines left out: the publisher's editor may leave one at the end.
QStringList listedPaths(QStringList lines)
{
    // Trimming serves the test only; a line that stays keeps its own blanks.
    lines.removeIf([](const QString &line) { return line.trimmed().isEmpty(); });
    return lines;
}

const QStringList GameModFolders = {QStringLiteral("mods"), QStringLiteral("res_mods")};

bool isGameModFolder(const QString &name)
{
    return GameModFolders.contains(name, Qt::CaseInsensitive);
}

// A list line naming a file below one of the game's mod folders.
bool namesModFile(const QString &line)
{
    const std::optional<QStringList> parts = support::safeParts(line);
    // At least two parts are needed: "mods/a.txt" passes, while a bare "mods" would name the
    // folder itself.
    return parts && parts->size() > 1 && isGameModFolder(parts->first());
}

// The game file a list line names; empty for a line outside the game's mod folders.
QString gameFile(const QString &gameDir, const QString &line)
{
    return namesModFile(line) ? support::resolveCaseInsensitive(gameDir, line) : QString();
}

} // namespace

bool InstallModFiles(core::RuntimeLog &log, const QString &dataDir, const QString &gameDir, const QString &modNumber)
{
    if (!isModNumber(modNumber))
        return false;
    const QString payload = support::resolveCaseInsensitive(dataDir, QStringLiteral("Files/") + modNumber);
    if (!QFileInfo(payload).isDir())
        return false;
    QStringList leftOut;
    // Hidden and system entries are listed too, so they reach the left-out report instead of being
    // passed over in silence.
    const QFileInfoList entries = QDir(payload).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        // A symbolic link is not followed, even one called "mods"; it falls through to the report.
        if (entry.isDir() && !entry.isSymLink() && isGameModFolder(entry.fileName()))
            support::mergeCopy(entry.filePath(), support::makePathCaseInsensitive(gameDir, entry.fileName()));
        else if (entry.fileName().compare(QLatin1String("BreConfig"), Qt::CaseInsensitive) != 0)
            leftOut.append(entry.fileName());
    }
    if (!leftOut.isEmpty())
        log.LogLine(QStringLiteral("ERROR: Mod %1: not copied into the game folder (only mods and res_mods are): %2")
                        .arg(modNumber, leftOut.join(QStringLiteral(", "))));
    // Entries left out do not make the install fail.
    return true;
}

void UninstallModFiles(const QString &dataDir, const QString &gameDir, const QString &modNumber)
{
    if (!isModNumber(modNumber))
        return;
    const QString list = libraryFile(dataDir, QStringLiteral("INF_FILES"), modNumber);
    if (QFileInfo::exists(list)) {
        for (const QString &line : listedPaths(support::TextFile::read(list).lines)) {
            const QString file = gameFile(gameDir, line);
            if (!file.isEmpty() && QFileInfo(file).isFile())
                QFile::remove(file);
        }
    }
    QFile::remove(libraryFile(dataDir, QStringLiteral("INF_ACTIVE"), modNumber));
}

void InstalledStateScan(const QString &dataDir, const QString &gameDir)
{
    const QString listFolder = support::resolveCaseInsensitive(dataDir, QStringLiteral("INF_FILES"));
    const QFileInfoList lists = QDir(listFolder).entryInfoList({QStringLiteral("*.inf")}, QDir::Files, QDir::Name);
    for (const QFileInfo &list : lists) {
        // "12.inf" gives "12"; "12.old.inf" gives "12.old", which the digit check refuses.
        const QString modNumber = list.completeBaseName();
        if (!isModNumber(modNumber))
            continue;
        try {
            const support::TextFile content = support::TextFile::read(list.filePath());
            QStringList paths = listedPaths(content.lines);
            // Lines outside the mod folders were never copied: they do not count.
            paths.removeIf([](const QString &line) { return !namesModFile(line); });
            // all_of is true for an empty range, so without this exit a list with no usable line
            // would mark its mod as installed.
            if (paths.isEmpty())
                continue;
            // One missing file is enough: with three files listed and two present the result is
            // false and the marker goes.
            const bool installed = std::all_of(paths.begin(), paths.end(), [&](const QString &line) {
                const QString file = gameFile(gameDir, line);
                return !file.isEmpty() && QFileInfo(file).isFile();
            });
            const QString marker = libraryFile(dataDir, QStringLiteral("INF_ACTIVE"), modNumber);
            if (installed) {
                QDir().mkpath(QFileInfo(marker).absolutePath());
                // The list is saved as it was read, including the lines filtered out of paths.
                content.save(marker);
            } else {
                QFile::remove(marker);
            }
        } catch (const support::Error &) {
            // An unreadable list or an unwritable marker keeps that mod's marker as it was; the
            // next scan tries again.
        }
    }
}

} // namespace library
