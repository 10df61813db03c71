/*
 * Copies one new file over the file of a given name in the mod folders of the chosen categories.
 * ReplaceAll checks the fields, builds the part of the path that is the same for every mod, then
 * walks categories and their sub-folders and logs a result for each target. The first failing copy
 * ends the whole walk.
 */
#include "admin/file_replacement.h"

#include "core/app_context.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/win_path.h"

#include <QDir>
#include <QFileInfo>

namespace admin {

QStringList SubFolders(const QString &folder)
{
    // Hidden folders are listed as well, so a hidden mod folder also takes part in the
    // replacement.
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

bool ReplaceAll(core::AppContext &context, const FileReplacement &run,
    const std::function<void(const QStringList &mods)> &modsShown)
{
    support::Prompter &prompter = context.prompter;
    if (run.oldName.trimmed().isEmpty()) {
        prompter.message(QStringLiteral("missing Old Filename"));
        return false;
    }
    if (run.newFile.trimmed().isEmpty()) {
        prompter.message(QStringLiteral("missing New Filename"));
        return false;
    }
    // The comparison is case-sensitive, so a difference in case alone brings up the note too.
    if (QFileInfo(run.newFile).fileName() != run.oldName)
        prompter.message(QStringLiteral("old and new file have different filenames. ONLY AS INFORMATION"));
    if (run.root.trimmed().isEmpty()) {
        prompter.message(QStringLiteral("missing MAIN PATH"));
        return false;
    }
    core::RuntimeLog &log = context.log;
    // Brings the typed path into one form: "res_mods\1.5\" becomes "res_mods/1.5", and with the
    // old name "a.pyc" the relative path is "res_mods/1.5/a.pyc". An empty path leaves just the
    // file name, directly in the mod folder.
    QString inside = run.pathAfterNames;
    inside.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (inside.endsWith(QLatin1Char('/')))
        inside.chop(1);
    const QString relative = inside.isEmpty() ? run.oldName : inside + QLatin1Char('/') + run.oldName;
    try {
        for (const QString &category : run.categories) {
            const QString categoryFolder = QDir(run.root).filePath(category);
            const QStringList mods = SubFolders(categoryFolder);
            if (modsShown)
                modsShown(mods);
            for (const QString &mod : mods) {
                const QString target = support::resolveCaseInsensitive(QDir(categoryFolder).filePath(mod), relative);
                // Only an existing file is replaced; a mod folder without it does not gain one,
                // and a folder of that name is left alone.
                if (QFileInfo(target).isFile()) {
                    support::copyFileReplacing(run.newFile, target);
                    log.LogLine(QStringLiteral("File COPY OK: ") + target);
                    log.LogLine(QStringLiteral("REPLACE FILE: ") + target);
                    log.requestShow();
                } else {
                    log.LogLine(QStringLiteral("File not found: ") + target);
                }
            }
        }
    } catch (const support::Error &e) {
        prompter.message(e.text(), support::Prompter::Kind::Error);
        return false;
    }
    log.LogLine(QString());
    log.LogLine(QStringLiteral("REPLACE FILEs FINISH"));
    return true;
}

} // namespace admin
