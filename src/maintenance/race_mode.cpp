#include "maintenance/race_mode.h"

#include "core/app_context.h"
#include "support/error.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QDir>
#include <QFileInfo>

namespace maintenance {

bool raceModeOn(const QString &gameDir)
{
    return QFileInfo::exists(support::resolveCaseInsensitive(gameDir, QStringLiteral("res_mods/version.txt")));
}

QString raceVersionLabel(const QString &versionFile)
{
    try {
        const QStringList lines = support::TextFile::read(versionFile).lines;
        if (!lines.isEmpty())
            return lines.first();
    } catch (const support::Error &) { }
    return QStringLiteral("VE");
}

void RestoreRaceBackup(core::AppContext &context)
{
    const QString backup = support::resolveCaseInsensitive(context.GameDir, QStringLiteral("res_mods_vnb"));
    if (!QFileInfo(backup).isDir())
        return;
    context.log.LogLine(
        QStringLiteral("DANGER: Race mod is disabled but Old res_mods Backup found! --> restore backup now"));
    const QString resMods = support::resolveCaseInsensitive(context.GameDir, QStringLiteral("res_mods"));
    try {
        QDir(resMods).removeRecursively();
        support::makePathCaseInsensitive(context.GameDir, QStringLiteral("res_mods/") + context.GameVersionDir);
        support::mergeCopy(backup, resMods);
    } catch (const support::Error &error) {
        // The backup stays, so the next start tries again; nothing of it is lost.
        context.log.LogLine(QStringLiteral("ERROR: ") + error.text());
        return;
    }
    QDir(backup).removeRecursively();
    context.log.LogLine(QStringLiteral("INFO: res_Mod Backup loaded"));
}

} // namespace maintenance
