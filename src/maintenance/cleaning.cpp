/*
 * Deletes files of the game and of the program at the player's request: a cleaning of chosen
 * items, a reset of the downloaded library, or a full uninstall. All three turn back while another
 * activity is running and keep the settings window off top until they return. The first two drive
 * a CleaningRun, whose target check has to pass before its first step, and one refused target
 * stops them; the uninstall skips refused targets and reports them. A deletion that fails, other
 * than that of python.log, ends the operation where it stands, and nothing is restored.
 */
#include "maintenance/cleaning.h"

#include "core/app_context.h"
#include "maintenance/deletions.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/threads.h"
#include "support/win_path.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace maintenance {

namespace {

// Ends with a slash because the names from cacheFolders() are appended directly.
const QString CacheParent = QStringLiteral("Wargaming.net/WorldOfTanks/");

// Both the target check and the deletion walk this list, so a name added here is checked before it
// is deleted.
const QStringList &cacheFolders()
{
    static const QStringList folders
        = {QStringLiteral("dossier_cache"), QStringLiteral("account_caches"), QStringLiteral("battle_results"),
            QStringLiteral("veh_cmp_cache"), QStringLiteral("profile"), QStringLiteral("clan_cache"),
            QStringLiteral("custom_data"), QStringLiteral("messenger_cache"), QStringLiteral("tutorial_cache")};
    return folders;
}

// The downloaded library that the reset removes, and the folders it makes again (empty).
const QStringList &libraryEntries()
{
    static const QStringList entries
        = {QStringLiteral("ZIP"), QStringLiteral("INF_INFO"), QStringLiteral("INF_FILES"), QStringLiteral("INF_ACTIVE"),
            QStringLiteral("Files"), QStringLiteral("Modlist_Local.txt"), QStringLiteral("Modlist_Server.txt"),
            QStringLiteral("Categorys_Server.txt"), QStringLiteral("Setting_Server.txt")};
    return entries;
}

// IMG is made here though libraryEntries() does not delete it, so the reset keeps existing
// pictures and only ensures that the folder is there. The text files of the library are not made
// again.
const QStringList &libraryFoldersMadeAgain()
{
    static const QStringList folders = {QStringLiteral("IMG"), QStringLiteral("ZIP"), QStringLiteral("INF_INFO"),
        QStringLiteral("INF_FILES"), QStringLiteral("INF_ACTIVE"), QStringLiteral("Files")};
    return folders;
}

const QStringList UserConfigs
    = {QStringLiteral("NewXVMconfig"), QStringLiteral("MyConfig"), QStringLiteral("LastUserInstall.txt")};

// Waits while the windows stay responsive.
void waitResponsive(int ms)
{
    // An elapsed timer rather than the clock time, so setting the system clock does not stretch or
    // cut the wait.
    QElapsedTimer timer;
    timer.start();
    support::waitUntil([&timer, ms] { return timer.elapsed() >= ms; }, qMin(ms, 50));
}

// One run of the cleaning, its steps in order. Steps throw support::Error when a deletion
// fails; the run then ends there.
class CleaningRun
{
public:
    CleaningRun(core::AppContext &context, MaintenanceView &view, const CleaningChoices &choices)
        : c(context)
        , m_view(view)
        , m_choices(choices)
        , m_deletions(context)
    { }

    // Everything the chosen steps may delete, checked before the first deletion: false, after
    // logging and showing why, when one of them may not be deleted.
    bool targetsAllowed(bool gameFolders, bool filesAndConfigs, bool reset) const
    {
        // The three flags must name the groups of steps the caller will run afterwards, as the
        // steps themselves do not ask again. python.log is checked like the rest: a refusal stops
        // the run, although a failed deletion of it later is only logged.
        QList<Deletions::Target> targets;
        const auto game = [&](bool chosen, const QString &relative) {
            if (chosen)
                targets.append(m_deletions.game(relative));
        };
        const auto data = [&](bool chosen, const QStringList &entries) {
            for (const QString &entry : entries) {
                if (chosen)
                    targets.append(m_deletions.data(entry));
            }
        };
        if (gameFolders) {
            game(m_choices.mods, QStringLiteral("mods"));
            game(m_choices.resMods, QStringLiteral("res_mods"));
        }
        if (filesAndConfigs) {
            game(m_choices.pythonLog, QStringLiteral("python.log"));
            game(m_choices.xvmLog, QStringLiteral("xvm.log"));
            game(m_choices.screenshots, QStringLiteral("screenshots"));
            game(m_choices.replays, QStringLiteral("replays"));
            data(m_choices.configs, UserConfigs);
            for (const QString &cache : cacheFolders()) {
                if (m_choices.gameCache)
                    targets.append(m_deletions.gameAppData(CacheParent + cache));
            }
            data(m_choices.pictures, {QStringLiteral("IMG"), QStringLiteral("MAP.zip")});
            data(m_choices.skins, {QStringLiteral("Skins"), QStringLiteral("Fav.skin")});
        }
        data(reset, libraryEntries());

        // An empty list means that every target may be deleted. Otherwise each refusal gets its
        // own log line, and all of them share one message.
        const QStringList refusals = Deletions::refusals(targets);
        if (refusals.isEmpty())
            return true;
        for (const QString &line : refusals)
            c.log.LogLine(line);
        c.prompter.message(refusals.join(QLatin1Char('\n')), support::Prompter::Kind::Error);
        return false;
    }

    // Step 5: the game's mods and res_mods, then their version folders made again.
    void gameFolders()
    {
        removeGameFolder(m_choices.mods, QStringLiteral("mods"), QStringLiteral("INFO: \\Mods deleted"),
            QStringLiteral("INFO: \\Mods was not deleted, because User Settings."));
        removeGameFolder(m_choices.resMods, QStringLiteral("res_mods"), QStringLiteral("INFO: \\res_mods deleted"),
            QStringLiteral("INFO: \\Res_mods was not deleted, because User Settings."));
        // Nothing is made in a folder that is not a game folder.
        if (m_deletions.gameDirValid()) {
            // Made whether or not anything was deleted: a GameVersionDir of 1.9 gives mods/1.9 and
            // res_mods/1.9. The try stands inside the loop so that a failure with the first folder
            // does not keep the second from being made.
            for (const QString &folder : {QStringLiteral("mods/"), QStringLiteral("res_mods/")}) {
                try {
                    support::makePathCaseInsensitive(c.GameDir, folder + c.GameVersionDir);
                } catch (const support::Error &) { }
            }
        }
        // The progress counts to 6 over the whole run: skins() adds two, the other steps one each.
        // A reset has no step of its own, so it ends with the bar at 5 after a cleaning, or at 1
        // from ResetAndCleanInstall().
        m_view.setUpdateProgress(1, 6);
    }

    // Step 6: the game's logs, screenshots, replays and caches, and the player's configurations.
    void gameFilesAndConfigs()
    {
        // A failure here is only logged and the step goes on. From the next deletion on, a failure
        // throws and leaves the rest of the run undone.
        if (m_choices.pythonLog)
            removePythonLog();
        if (m_choices.xvmLog)
            Deletions::remove(m_deletions.game(QStringLiteral("xvm.log")));
        if (m_choices.screenshots)
            Deletions::remove(m_deletions.game(QStringLiteral("screenshots")));
        if (m_choices.replays)
            Deletions::remove(m_deletions.game(QStringLiteral("replays")));
        if (m_choices.configs) {
            for (const QString &entry : UserConfigs)
                Deletions::remove(m_deletions.data(entry));
            c.log.LogLine(QStringLiteral("INFO: User Configs deleted"));
        }
        if (m_choices.gameCache) {
            waitResponsive(100);
            const QString gameAppData = c.platform.folders->gameAppData();
            for (const QString &cache : cacheFolders()) {
                // A cache folder the game has not made stays missing.
                if (Deletions::remove(m_deletions.gameAppData(CacheParent + cache)))
                    support::makePathCaseInsensitive(gameAppData, CacheParent + cache);
            }
            c.log.LogLine(QStringLiteral("INFO: Caches deleted"));
        }
        m_view.setUpdateProgress(2, 6);
    }

    // Step 7: the preview pictures; IMG is made again whatever was chosen.
    void pictures()
    {
        if (m_choices.pictures) {
            Deletions::remove(m_deletions.data(QStringLiteral("IMG")));
            Deletions::remove(m_deletions.data(QStringLiteral("MAP.zip")));
        }
        // When no choice concerned the data folder, targetsAllowed() has not looked at it, so it
        // is checked here before something is made in it. Unlike in gameFolders(), a failure to
        // make the folder ends the cleaning.
        if (m_deletions.dataDirValid())
            support::makePathCaseInsensitive(c.DataDir, QStringLiteral("IMG"));
        m_view.setUpdateProgress(3, 6);
    }

    // Step 8.
    void skins()
    {
        if (m_choices.skins) {
            Deletions::remove(m_deletions.data(QStringLiteral("Skins")));
            Deletions::remove(m_deletions.data(QStringLiteral("Fav.skin")));
        }
        m_view.setUpdateProgress(4, 6);
        m_view.setUpdateProgress(5, 6);
    }

    // Step 9: the library goes; the next start rebuilds it from the server. Ends the program.
    void resetDownloadContent()
    {
        // There is no check of the data folder here: both callers first pass targetsAllowed() with
        // reset set, which covers all these entries.
        for (const QString &entry : libraryEntries())
            Deletions::remove(m_deletions.data(entry));
        for (const QString &folder : libraryFoldersMadeAgain())
            support::makePathCaseInsensitive(c.DataDir, folder);
        c.log.LogLine(QStringLiteral("INFO: Varnok DLC deleted"));
        c.prompter.message(QStringLiteral("Click OK and restart Varnok."));
        m_view.endProgram();
    }

    // Step 10.
    void finish()
    {
        // This line holds because the step is reached only when the download content was not
        // chosen; the reset takes its place otherwise.
        c.log.LogLine(QStringLiteral("ADMIN INFO: Varnok DLC, NOT DELETED! (Check the cleaning Options)"));
        m_view.startInstalledStateScan();
        c.prompter.message(c.uiTexts[core::UiTexts::CleaningEnd]);
        m_view.setUpdateProgress(6, 6);
        c.log.LogLine(QStringLiteral("INFO: Cleaning finished"));
    }

    // A failed deletion: its error is shown and the cleaning ends; what is deleted stays deleted.
    void failed(const support::Error &error)
    {
        c.log.LogLine(QStringLiteral("ERROR: ") + error.text());
        c.prompter.message(error.text(), support::Prompter::Kind::Error);
        m_view.setUpdateLabel(QStringLiteral("Cleaning aborted"));
    }

private:
    void removeGameFolder(bool chosen, const QString &relative, const QString &deleted, const QString &kept)
    {
        if (!chosen) {
            c.log.LogLine(kept);
            return;
        }
        // The deletion is logged only when remove() returns true, so a folder that was not there
        // gives no line at all. A failure throws and does not get this far.
        if (Deletions::remove(m_deletions.game(relative)))
            c.log.LogLine(deleted);
    }

    // The one deletion whose failure is only logged. A read-only python.log is protected, as
    // Windows protects it.
    void removePythonLog()
    {
        const Deletions::Target log = m_deletions.game(QStringLiteral("python.log"));
        try {
            // A python.log that does not exist is no error and is not logged.
            if (!Deletions::exists(log))
                return;
            const QFileInfo file(support::resolveCaseInsensitive(c.GameDir, QStringLiteral("python.log")));
            // On Unix the permissions of the folder decide about a deletion, so a read-only file
            // could be deleted there without this test. Links are left out because Qt reports the
            // permissions of the link's target. The exception only leads to the common log line
            // below; its text is not shown.
            if (!file.isSymLink() && file.isFile() && !(file.permissions() & QFile::WriteOwner))
                throw support::Error(QStringLiteral("read-only"));
            Deletions::remove(log);
        } catch (const support::Error &) {
            c.log.LogLine(QStringLiteral("ERROR: Cant delete Python.log! Protected?"));
        }
    }

    core::AppContext &c;
    MaintenanceView &m_view;
    // A copy, so the steps follow the choices that were checked even if the caller's object
    // changes while a wait or a message keeps the windows running.
    const CleaningChoices m_choices;
    const Deletions m_deletions;
};

// The settings window is off top while an action's dialogs show and on top again after it.
class OffTop
{
public:
    // The destructor restores the window on every way out of a scope, early returns and exceptions
    // included. Copying is barred because the end of a copy would put the window on top too soon.
    explicit OffTop(MaintenanceView &view)
        : m_view(view)
    {
        m_view.setSettingsOnTop(false);
    }
    ~OffTop() { m_view.setSettingsOnTop(true); }
    OffTop(const OffTop &) = delete;
    OffTop &operator=(const OffTop &) = delete;

private:
    MaintenanceView &m_view;
};

bool refusedWhileBusy(core::AppContext &context, MaintenanceView &view)
{
    // When idle, the window is not touched. When busy, the result of refuse() is passed on, and
    // only true makes the caller give up.
    if (!context.activities.busy())
        return false;
    const OffTop offTop(view);
    return context.activities.refuse(context.prompter);
}

bool askYesNo(core::AppContext &context, const QString &text)
{
    // Only an explicit Yes counts; any other result of the dialog means no.
    return context.prompter.askWithButtons(text, support::Prompter::Kind::Confirmation,
               support::Prompter::YesButton | support::Prompter::NoButton, QStringLiteral("Varnok"), {})
        == support::Prompter::Yes;
}

} // namespace

CleaningChoices CleaningChoices::fromTab(const std::array<bool, 11> &checked)
{
    CleaningChoices c;
    // The order is that of the flags in the array, so checked[2] is xvmLog, checked[3] pythonLog
    // and checked[4] downloadContent. A new choice needs a place here, a larger array in the
    // signature and a term in any().
    bool *fields[] = {&c.mods, &c.resMods, &c.xvmLog, &c.pythonLog, &c.downloadContent, &c.gameCache, &c.screenshots,
        &c.replays, &c.pictures, &c.configs, &c.skins};
    for (size_t i = 0; i < checked.size(); ++i)
        *fields[i] = checked[i];
    return c;
}

bool CleaningChoices::any() const
{
    // With a field missing here, a cleaning with only that box ticked would end as if nothing were
    // selected.
    return mods || resMods || xvmLog || pythonLog || downloadContent || gameCache || screenshots || replays || pictures
        || configs || skins;
}

void StartCleaning(core::AppContext &context, MaintenanceView &view, const CleaningChoices &choices)
{
    core::AppContext &c = context;
    if (refusedWhileBusy(c, view))
        return;
    if (!choices.any()) {
        {
            // The inner scope ends before showCleaningTab(), so the settings window is on top
            // again when the tab comes up.
            const OffTop offTop(view);
            c.prompter.message(c.uiTexts[core::UiTexts::NothingSelected]);
        }
        view.showCleaningTab();
        return;
    }

    // Lives until the function returns and so covers the question, an error message and the
    // closing message.
    const OffTop offTop(view);
    if (!askYesNo(c, c.uiTexts[core::UiTexts::DeleteQuestion])) {
        c.log.LogLine(QStringLiteral("INFO: Cleaning aborted"));
        view.setUpdateProgress(0, 6);
        view.setUpdateLabel(QStringLiteral("Cleaning aborted"));
        return;
    }
    view.setUpdateLabel(QStringLiteral("Cleaning...."));
    view.setUpdateProgress(0, 6);
    c.log.LogLine(QStringLiteral("INFO: Cleaning begin for Directory: ") + c.GameDir);

    CleaningRun run(c, view, choices);
    // Comes after the player's yes but before the first deletion. One refused target stops
    // everything, also the items that could have been deleted, and the progress stays at 0.
    if (!run.targetsAllowed(true, true, choices.downloadContent)) {
        view.setUpdateLabel(QStringLiteral("Cleaning aborted"));
        return;
    }
    try {
        run.gameFolders();
        run.gameFilesAndConfigs();
        run.pictures();
        run.skins();
        // The reset has already told the view to end the program, so finish(), with its scan and
        // closing message, and the label at the end are skipped.
        if (choices.downloadContent) {
            run.resetDownloadContent();
            return;
        }
        run.finish();
    } catch (const support::Error &error) {
        run.failed(error);
        return;
    }
    view.setUpdateLabel(QStringLiteral("Cleaning finished"));
}

void ResetAndCleanInstall(core::AppContext &context, MaintenanceView &view, const CleaningChoices &choices)
{
    core::AppContext &c = context;
    if (refusedWhileBusy(c, view))
        return;
    const OffTop offTop(view);
    // Saved first because a successful reset ends the program. When saving fails, nothing has been
    // deleted yet.
    try {
        c.settings.SaveSettings();
    } catch (const support::Error &error) {
        c.prompter.message(error.text(), support::Prompter::Kind::Error);
        return;
    }
    CleaningRun run(c, view, choices);
    // Only the game folders and the library are touched here, so the middle group is not checked:
    // a ticked box for screenshots or replays has no effect and cannot block the reset. The mods
    // and res_mods choices still count.
    if (!run.targetsAllowed(true, false, true))
        return;
    try {
        run.gameFolders();
        run.resetDownloadContent();
    } catch (const support::Error &error) {
        run.failed(error);
    }
}

void UninstallVarnok(core::AppContext &context, MaintenanceView &view)
{
    core::AppContext &c = context;
    if (refusedWhileBusy(c, view))
        return;
    const OffTop offTop(view);
    if (!askYesNo(c, c.uiTexts[core::UiTexts::UninstallQuestion]))
        return;

    // The targets are made once, before anything is deleted, and each carries its own refusal
    // text, which the deletions below test.
    const Deletions deletions(c);
    const Deletions::Target mods = deletions.game(QStringLiteral("mods"));
    const Deletions::Target resMods = deletions.game(QStringLiteral("res_mods"));
    const Deletions::Target dataDir = deletions.data();
    // A target that may not be deleted is skipped; the rest goes as asked, and the end says
    // what stayed.
    const QStringList refusals = Deletions::refusals({mods, resMods, dataDir});
    for (const QString &line : refusals)
        c.log.LogLine(line);
    try {
        for (const Deletions::Target &folder : {mods, resMods}) {
            if (folder.refusal.isEmpty())
                Deletions::remove(folder);
        }
        waitResponsive(500);
        // A failure to make a folder goes to the handler below, unlike in
        // CleaningRun::gameFolders(). The data folder, which is deleted last, then stays.
        if (deletions.gameDirValid()) {
            for (const QString &folder : {QStringLiteral("mods/"), QStringLiteral("res_mods/")})
                support::makePathCaseInsensitive(c.GameDir, folder + c.GameVersionDir);
        }
        if (dataDir.refusal.isEmpty())
            Deletions::remove(dataDir);
    } catch (const support::Error &error) {
        // The program keeps running after a failure: DataDir is still set and endProgram() is not
        // called, so the player can try again.
        c.log.LogLine(QStringLiteral("ERROR: ") + error.text());
        c.prompter.message(error.text(), support::Prompter::Kind::Error);
        return;
    }
    // Nothing may write into the data folder any more, not even the log history at the end.
    c.DataDir.clear();
    if (refusals.isEmpty()) {
        c.prompter.message(c.uiTexts[core::UiTexts::UninstallFinish]);
    } else {
        QStringList stayed;
        // The prefix "ERROR: " is seven characters long and suits the log, not a message: "ERROR:
        // x is in use" becomes "x is in use". A line without it is taken whole.
        for (const QString &line : refusals)
            stayed.append(line.startsWith(QLatin1String("ERROR: ")) ? line.mid(7) : line);
        c.prompter.message(QStringLiteral("Uninstall finished, but not everything was deleted:\n") + stayed.join('\n'),
            support::Prompter::Kind::Warning);
    }
    // Reached also when some targets were refused: the data folder may then still be there, but
    // DataDir is empty and the program ends.
    view.endProgram();
}

} // namespace maintenance
