/*
 * Supplies two change lists: the server's, read from a downloaded log file with a placeholder for
 * when that fails, and the program's own, built in as fixed lines. The functions keep no state, so
 * each call reads or builds its list anew.
 */
#include "community/change_lists.h"

#include "support/error.h"
#include "support/text_file.h"

namespace community {

QString ServerChangesPlaceholder()
{
    return QStringLiteral("\nNot available...");
}

QStringList ReadServerChanges(const QString &file)
{
    try {
        return support::TextFile::read(file).lines;
    } catch (const support::Error &) {
        // Splitting at the line break yields two lines, an empty one and "Not available...", so
        // the result matches the unsplit placeholder.
        return ServerChangesPlaceholder().split(QLatin1Char('\n'));
    }
}

QStringList ApplicationChangeHistory()
{
    // The empty strings separate the versions; a new version goes on top, followed by one of its
    // own.
    return {
        QStringLiteral("Version 1.0.2"),
        QStringLiteral("- Add: Export and import of the player's configuration (tester panel)"),
        QStringLiteral("- Add: Jobs board, mod comments, votes and the server change list"),
        QStringLiteral("- Fix: An imported configuration is checked before the old one is deleted"),
        QStringLiteral("- Optimize: Archives are extracted beside the downloads"),
        QString(),
        QStringLiteral("Version 1.0.1"),
        QStringLiteral("- Add: Skin collections and favourites"),
        QStringLiteral("- Add: Presets install a whole set of mods with their options"),
        QStringLiteral("- Fix: A damaged mod archive is fetched again instead of installed"),
        QStringLiteral("- Optimize: One listing answers the size questions of a synchronisation"),
        QString(),
        QStringLiteral("Version 1.0.0"),
        QStringLiteral("- Add: Mod library mirrored from the server, install and removal of mods"),
        QStringLiteral("- Add: Mod options, XVM settings, cleaning and bug reports"),
        QStringLiteral("- Add: The operator's console"),
    };
}

} // namespace community
