#include "library/installed_state.h"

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

QString libraryFile(const QString &dataDir, const QString &folder, const QString &modNumber)
{
    return support::resolveCaseInsensitive(dataDir, folder + QLatin1Char('/') + modNumber + QStringLiteral(".inf"));
}

// The paths of a list, blank lines left out: the publisher's editor may leave one at the end.
QStringList listedPaths(QStringList lines)
{
    lines.removeIf([](const QString &line) { return line.trimmed().isEmpty(); });
    return lines;
}

// The game file a list line names; empty for a line that would lead outside the game folder.
QString gameFile(const QString &gameDir, const QString &line)
{
    return support::isSafeRelative(line) ? support::resolveCaseInsensitive(gameDir, line) : QString();
}

} // namespace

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
        const QString modNumber = list.completeBaseName();
        if (!isModNumber(modNumber))
            continue;
        try {
            const support::TextFile content = support::TextFile::read(list.filePath());
            const QStringList paths = listedPaths(content.lines);
            if (paths.isEmpty())
                continue;
            const bool installed = std::all_of(paths.begin(), paths.end(), [&](const QString &line) {
                const QString file = gameFile(gameDir, line);
                return !file.isEmpty() && QFileInfo(file).isFile();
            });
            const QString marker = libraryFile(dataDir, QStringLiteral("INF_ACTIVE"), modNumber);
            if (installed) {
                QDir().mkpath(QFileInfo(marker).absolutePath());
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
