/*
 * Keeps a local copy of the server's MCL.mcl and uses it to decide whether skins and mods may be
 * installed side by side. RefreshSkinIncompatibility writes or deletes that copy, and the two
 * checks read it from disk again at each call, so a change takes effect without any reload. A skin
 * install asks through CheckSkinsAllowed, which stops at the first reason to refuse, and the mod
 * side asks modClashesWithSkins.
 */
#include "skins/skin_incompatibility.h"

#include "core/app_context.h"
#include "library/catalogue.h"
#include "library/library_state.h"
#include "library/mod_record.h"
#include "skins/skin_files.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/text_file.h"

#include <QFileInfo>

namespace skins {

namespace {

QString localList(const core::AppContext &context)
{
    return context.dataFile(QStringLiteral("MCL.mcl"));
}

QStringList listedMods(const core::AppContext &context)
{
    // A missing list and one that fails to read both give no numbers, so neither check refuses
    // anything because of it.
    if (!QFileInfo(localList(context)).isFile())
        return {};
    QStringList numbers;
    try {
        for (const QString &line : support::TextFile::read(localList(context)).lines) {
            if (library::isModNumber(line.trimmed()))
                numbers.append(line.trimmed());
        }
    } catch (const support::Error &) { }
    return numbers;
}

} // namespace

void RefreshSkinIncompatibility(core::AppContext &context, InstalledSkinList &installed)
{
    context.log.LogLine(QStringLiteral("ADMIN INFO: Start update SKIN Incompatibility"));
    try {
        net::FtpConnection &ftp = context.connections.main();
        const QString remote = context.ServerRoot + QStringLiteral("/MCL.mcl");
        // A size of zero or less leads to the deletion, so an empty list on the server switches
        // the checks off just as a missing one does.
        if (const qint64 size = ftp.sizeForDownload(remote); size > 0) {
            ftp.get(remote, localList(context), net::Download::text(size));
            installed.RefreshInstalledSkins();
        } else {
            removeFileIfPresent(localList(context));
        }
    } catch (const support::Error &error) {
        context.log.LogLine(QStringLiteral("ERROR: Skin incompatibility list not updated: ") + error.text());
    }
    context.log.LogLine(QStringLiteral("ADMIN INFO: Finish update SKIN Incompatibility"));
}

QString skinRefusal(const core::AppContext &context, const library::LibraryState &state)
{
    if (const QString refusal = skinFolderRefusal(context); !refusal.isEmpty())
        return refusal;
    for (const QString &number : listedMods(context)) {
        // A mod counts as installed when its .inf file is there: number 123 is looked up as
        // INF_ACTIVE/123.inf.
        if (QFileInfo(context.dataFile(QStringLiteral("INF_ACTIVE/") + number + QStringLiteral(".inf"))).isFile()) {
            return QStringLiteral("SKINS ARE INCOMPATIBLE WITH: ") + library::FindModDisplayName(state, number)
                + QStringLiteral(" [") + library::FindModCategory(state, number) + QStringLiteral("]");
        }
    }
    return {};
}

bool CheckSkinsAllowed(core::AppContext &context, const library::LibraryState &state)
{
    const QString refusal = skinRefusal(context, state);
    if (refusal.isEmpty())
        return true;
    context.prompter.message(refusal);
    emit context.requests.enableMainWindow();
    return false;
}

bool modClashesWithSkins(const core::AppContext &context, InstalledSkinList &installed, const QString &modNumber)
{
    // Asked first, so that the installed-skins list is rebuilt only for a mod that is listed.
    if (!listedMods(context).contains(modNumber))
        return false;
    installed.RefreshInstalledSkins();
    return !installed.InstalledSkins().isEmpty();
}

} // namespace skins
