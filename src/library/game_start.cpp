/*
 * Starts the game or its launcher, after removing a leftover script from the game folder. Both
 * starts go through one helper that first offers to install queued mods: on Yes the install takes
 * over the start through flags in LibraryState, otherwise the server's install page opens and the
 * program is run. Windows are reached only through GameStartView, and the helper's result decides
 * whether a window closes now or is left to the install. Favourite skins are copied back before
 * the game starts, but not before the launcher.
 */
#include "library/game_start.h"

#include "core/app_context.h"
#include "core/server_settings.h"
#include "library/library_state.h"
#include "library/skin_path.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/text_file.h"
#include "support/threads.h"
#include "support/win_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace library {

namespace {

const QString BrokenGameScript = QStringLiteral("res/scripts/client/gui/mods/mod__.pyc");

QString gamePath(const core::AppContext &context, const QString &relative)
{
    return support::resolveCaseInsensitive(context.GameDir, relative);
}

void openInstallPage(core::AppContext &context)
{
    QString page;
    try {
        // A setting that cannot be read means no page is opened; the start of the game goes on
        // regardless.
        page = core::serverSetting(context.ServerSettings, core::AfterInstallLinkLine);
    } catch (const support::Error &) {
        return;
    }
    if (!page.isEmpty())
        context.platform.shell->open(page);
}

bool modsQueued(const LibraryState &state)
{
    // Either list alone is enough to bring up the question, whether its mods are in ReadyList or
    // still in FetchList.
    return !state.ReadyList.isEmpty() || !state.FetchList.isEmpty();
}

// Starts program, or with mods queued offers to install them first; then the game is started
// by the install. True when an install was started.
bool startOrInstallFirst(
    core::AppContext &context, LibraryState &state, GameStartView &view, const QString &program, bool closeAfterInstall)
{
    if (modsQueued(state)) {
        const int answer = context.prompter.askWithButtons(QStringLiteral("    Install first Mods?    "),
            support::Prompter::Kind::Confirmation, support::Prompter::YesButton | support::Prompter::NoButton,
            QStringLiteral("Varnok"), {});
        if (answer == support::Prompter::Yes) {
            // Both flags are set before pressInstall(), so an install that begins inside that call
            // already finds them.
            state.StartGameAfterInstall = true;
            // The window may only close once the install is complete.
            state.CloseAfterInstall = closeAfterInstall;
            view.pressInstall();
            return true;
        }
        // Clears a request left by an earlier Yes, so that a later install does not start the game
        // by itself. The queued mods stay in their lists.
        state.StartGameAfterInstall = false;
    }
    openInstallPage(context);
    // An empty program means nothing was found to start; the install page has still been opened
    // and the result is still false.
    if (!program.isEmpty())
        StartGameProgram(context, program);
    return false;
}

} // namespace

void RestoreFavouriteSkins(core::AppContext &context, bool logMissing)
{
    // A support::Error from reading the list reaches the caller. An absent Fav.skin simply means
    // there is nothing to restore.
    core::AppContext &c = context;
    const QString favourites = support::resolveCaseInsensitive(c.DataDir, QStringLiteral("Fav.skin"));
    if (!QFileInfo::exists(favourites))
        return;
    const QString skinFolder = QStringLiteral("mods/") + c.GameVersionDir;
    for (const QString &line : support::TextFile::read(favourites).lines) {
        if (line.trimmed().isEmpty())
            continue;
        const std::optional<QString> skin = skinNameOf(line);
        if (!skin) // a name that would lead out of the skin folders
            continue;
        const QString name = *skin + QStringLiteral(".wotmod");
        // A skin already in the game folder is never overwritten, so repeated calls copy only what
        // is missing.
        if (QFileInfo::exists(support::resolveCaseInsensitive(c.GameDir, skinFolder + QLatin1Char('/') + name)))
            continue;
        const QString source = support::resolveCaseInsensitive(c.DataDir, QStringLiteral("Skins/") + name);
        // The target folder is created only here, once there is a file to copy into it.
        if (QFileInfo(source).isFile()) {
            // Like a mod's payload, a skin that cannot be copied is left for the next time.
            QFile::copy(source, support::makePathCaseInsensitive(c.GameDir, skinFolder) + QLatin1Char('/') + name);
        } else if (logMissing && c.flags.AdminMode) {
            c.log.LogLine(QStringLiteral("ADMIN INFO: Skin Files not found (") + name
                + QStringLiteral(") redownload Skins or remove this Skin from your MyCollection"));
            // The request to show the log is passed to the UI thread, so this function need not
            // run there. The context is captured by reference and must still exist when the
            // request runs.
            support::runOnUiThread([&c] { c.log.requestShow(); });
        }
    }
}

QString FindGameLauncher(const core::AppContext &context)
{
    QString launcher;
    // The loop has no break, so later names win: with wgc.exe and WoTLauncher.exe both present,
    // WoTLauncher.exe is returned.
    for (const char *name : {"WG.exe", "wgc.exe", "wgc_api.exe", "WoTLauncher.exe"}) {
        const QString path = gamePath(context, QLatin1String(name));
        if (QFileInfo(path).isFile())
            launcher = path;
    }
    return launcher;
}

bool StartGameProgram(core::AppContext &context, const QString &program)
{
    return context.platform.shell->startProgram(program, {}, context.GameDir);
}

void StartGame(core::AppContext &context, LibraryState &state, GameStartView &view)
{
    core::AppContext &c = context;
    const QString game = gamePath(c, QStringLiteral("WorldOfTanks.exe"));
    if (!QFileInfo(game).isFile()) {
        c.prompter.message(QStringLiteral("Game Application not found (") + c.GameDir
                + QStringLiteral("\\WorldOfTanks.exe)\n\n") + c.uiTexts[core::UiTexts::WrongWotPath],
            support::Prompter::Kind::Warning);
        view.showSettingsWindow();
    }

    // A broken script of an old mod keeps the game from starting; the profile it left goes too.
    const QString script = gamePath(c, BrokenGameScript);
    // The profile folder is removed only together with the script; without the script the player's
    // profile is not touched.
    if (QFileInfo(script).isFile()) {
        QFile::remove(script);
        QDir(gamePath(c, QStringLiteral("profile"))).removeRecursively();
        c.log.LogLine(QStringLiteral("INFO: Repair WoT res"));
    }

    try {
        RestoreFavouriteSkins(c, false);
    } catch (const support::Error &) {
        // An unreadable favourites list does not keep the game from starting.
    }

    // A missing game is passed on as an empty program, so the question about queued mods still
    // appears. In AdminMode the window stays open after the install.
    const bool installing
        = startOrInstallFirst(c, state, view, QFileInfo(game).isFile() ? game : QString(), !c.flags.AdminMode);
    // The welcome window must stay while an install runs, because closing it ends the program.
    if (!c.flags.AdminMode && !installing)
        view.closeWelcomeWindow();
}

void StartGameUpdater(core::AppContext &context, LibraryState &state, GameStartView &view)
{
    core::AppContext &c = context;
    const QString launcher = FindGameLauncher(c);
    if (launcher.isEmpty()) {
        c.prompter.message(QStringLiteral("WoTLauncher / GameCenter Application not found (") + c.GameDir
                + QLatin1Char('\n') + c.uiTexts[core::UiTexts::WrongWotPath],
            support::Prompter::Kind::Warning);
        view.showSettingsWindow();
    }
    const QString script = gamePath(c, BrokenGameScript);
    // Here only the script is removed; the profile folder stays, unlike in StartGame().
    if (QFileInfo(script).isFile()) {
        QFile::remove(script);
        c.log.LogLine(QStringLiteral("INFO: \"Repair\" WoT res !"));
    }
    // After an install the main window closes through the install's close timer.
    if (!startOrInstallFirst(c, state, view, launcher, true))
        view.closeMainWindow();
}

} // namespace library
