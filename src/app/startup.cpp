/*
 * Drives the program's start in two stretches joined by a worker thread. run() goes through
 * connection, data folder, admin question, start message, race mode and running game, and ends by
 * starting a worker that fetches the server settings. The worker hands the lines to the UI thread,
 * which stores them in the AppContext and then offers a program update or goes on with
 * ContinueStartup. That step sets up the window and queues the language step and the third stage.
 * Everything after the worker reads the stored settings, so they must be in place first.
 */
#include "app/startup.h"

#include "core/app_context.h"
#include "core/catalogue_trust.h"
#include "core/data_store.h"
#include "core/game_paths.h"
#include "core/mirrors.h"
#include "core/server_link.h"
#include "core/server_settings.h"
#include "maintenance/race_mode.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/threads.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace app {

namespace {

// Setting_Server.txt must reach its last value line (the race mod version) to be used.
const int ServerSettingsLineCount = core::RaceModVersionLine + 1;

// Reads the list the context holds at the moment of the call; a settings worker replaces that list
// as a whole.
QString setting(const core::AppContext &context, int line)
{
    return core::serverSetting(context.ServerSettings, line);
}

// Downloads Setting_Server.txt over the main connection and reads it. Throws support::Error
// when it is missing, unreadable or too short to be used.
QStringList fetchServerSettings(core::AppContext &context)
{
    const QString file = context.dataFile(core::ServerSettingsFileName);
    // Asked first: a copy cut short in a value (a version, a counter) would still have its lines.
    net::FtpConnection &main = context.connections.main();
    // An error is swallowed only when the download guard is on and an earlier copy exists. With
    // the guard off, or on a first start without a copy, it goes on to the worker, which shows it.
    try {
        main.get(core::ServerSettingsFileName, file,
            net::Download::text(main.sizeForDownload(core::ServerSettingsFileName)));
    } catch (const support::Error &e) {
        // A copy the index refuses leaves the one of the last start, which it accepted then.
        if (!context.connections.downloadGuard().isOn() || !QFileInfo::exists(file))
            throw;
        // This function runs on a worker, so the log is written on the UI thread. The references
        // captured here need runOnUiThread to wait until the lambda has run.
        support::runOnUiThread([&] {
            context.log.LogLine(QStringLiteral("ERROR: %1; the copy of the last start is used").arg(e.text()));
        });
    }
    QStringList lines = core::loadServerSettings(file);
    // Applies to the copy of the last start too. Line numbers count from 0: if the last needed
    // line is number n, a file of n lines is refused and one of n + 1 lines is accepted.
    if (lines.size() < ServerSettingsLineCount)
        throw support::Error(QStringLiteral("%1 has %2 lines, %3 are needed")
                                 .arg(QLatin1String(core::ServerSettingsFileName))
                                 .arg(lines.size())
                                 .arg(ServerSettingsLineCount));
    return lines;
}

} // namespace

Startup::Startup(core::AppContext &context, StartupView &view, StartupHooks hooks, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_view(view)
    , m_hooks(std::move(hooks))
{ }

// True means that every step passed and the settings worker is running. False does not always mean
// the program ends: on a blocked server or in race mode the window stays and a worker still
// fetches the settings.
bool Startup::run()
{
    try {
        return runSteps();
    } catch (const support::Error &error) {
        // An unreadable start-up file ends the sequence with its message; the window stays.
        m_context.prompter.message(error.text(), support::Prompter::Kind::Error);
        return false;
    }
}

bool Startup::runSteps()
{
    core::AppContext &c = m_context;
    call(m_hooks.prepareLibraryState);
    c.ServerRoot = QStringLiteral("/Brelan4/Varnok");

    // Without a connection the log window shows the error; closing it ends the program.
    if (!core::ConnectMain(c, net::FallbackVariant::FVSH) || c.flags.ProgramEnding)
        return false;

    core::DataStoreHooks storeHooks;
    storeHooks.claimDataFolder = m_hooks.claimDataFolder;
    storeHooks.askServerPassword = [this](const QString &expected) {
        return m_view.askPassword(
            QStringLiteral("This Brelan Server is Password protected"), QStringLiteral("Server Password: "), expected);
    };
    // Ready still has to look at ProgramEnding, which may have been set while the folder was
    // prepared. Stopped ends the sequence without asking the view to end the program.
    switch (core::PrepareDataStore(c, storeHooks)) {
    case core::PrepareResult::Ready:
        if (c.flags.ProgramEnding)
            return false;
        break;
    case core::PrepareResult::EndProgram:
        m_view.endProgram();
        return false;
    case core::PrepareResult::Stopped:
        return false;
    }

    // Before anything else is read from the server: with verification on, nothing unchecked is.
    core::UseMirrors(c);
    core::VerifyCatalogueIndex(c);

    if (c.settings.values().startLauncherToo) {
        c.platform.shell->startProgram(
            c.GameDir + QStringLiteral("/wgc_api.exe"), {QStringLiteral("-integrity")}, c.GameDir);
        m_view.bringMainWindowToFront();
    }

    // Must come before the blocked-server and running-game checks, since both let an admin pass by
    // reading the AdminMode flag set here.
    if (!DecideAdminMode() || c.flags.ProgramEnding)
        return false; // the admin gave up: the program is ending

    StartMessage message;
    // With the download guard off, the error leaves through run(), which shows it and ends the
    // sequence.
    try {
        message = ApplyStartMessage(c, c.connections.main());
    } catch (const support::Error &e) {
        // A message the index refuses is not shown; the start goes on with what the player has.
        if (!c.connections.downloadGuard().isOn())
            throw;
        c.log.LogLine(QStringLiteral("ERROR: %1; no start message this time").arg(e.text()));
    }
    if (message.present) {
        // Holds only until ContinueStartup replaces it with the link from the server settings.
        m_discordLink = message.discordLink;
        m_view.setDiscordLink(m_discordLink);
        m_view.showServerMessage(message);
    }

    // A player stops here: no catalogues are loaded, and the worker only brings the two links for
    // the blocked window. An admin goes on as usual.
    if (c.flags.ServerBlocked && !c.flags.AdminMode) {
        m_view.showServerBlocked();
        startBlockedSettingsThread();
        return false;
    }

    // The settings are fetched here as well, so a program update can be offered in race mode too.
    // The catalogues are not loaded on this path.
    if (maintenance::raceModeOn(c.GameDir)) {
        startSettingsThread();
        call(m_hooks.applyPendingLanguage);
        m_view.showRaceMode(maintenance::raceVersionLabel(c.GameDir + QStringLiteral("/res_mods/version.txt")));
        for (const char *line : {"", "-----------------------------------", "INFO: SPECIAL RACE MOD ENABLED !",
                 "-----------------------------------"})
            c.log.LogLine(QString::fromLatin1(line));
        return false;
    }

    maintenance::RestoreRaceBackup(c);
    call(m_hooks.loadCatalogues);

    // For a player, a running game ends the sequence whatever the answer: Yes ends the program, No
    // opens the bug report, and any other answer leaves the window as it is. Nothing asks again,
    // and the settings worker is not started.
    if (ProcessRunning(c, QStringLiteral("WorldofTanks.exe"))) {
        if (c.flags.AdminMode) {
            c.prompter.message(QStringLiteral("WoT is RUNNING! ADMIN rule allow start of Varnok!"));
        } else {
            const int answer = c.prompter.askWithButtons(
                QStringLiteral("EN: World of Tanks is running! Please close WoT first !\r\n"
                               "DE: World of Tanks läuft, beende zuerst WoT !\r\n"
                               "RU: Для запуска мода сначала закройте танки !"),
                support::Prompter::Kind::Information, support::Prompter::YesButton | support::Prompter::NoButton,
                QStringLiteral("Please close WoT first"), {QStringLiteral("Close VN"), QStringLiteral("BugReport")});
            if (answer == support::Prompter::Yes)
                m_view.endProgram();
            else if (answer == support::Prompter::No)
                m_view.showBugReport();
            return false;
        }
    }

    // The rest of the start hangs on this worker: ContinueStartup is reached only after its lines
    // have arrived.
    startSettingsThread();
    return true;
}

// Returns false only when an admin of a loaded server configuration does not get past the
// password, which also ends the program. Without such a configuration the built-in password is
// asked, and a refusal goes on without admin mode: PromptCancelled and serverFileOnly are true,
// AdminMode is false, and the result is true.
bool Startup::DecideAdminMode()
{
    core::AppContext &c = m_context;
    const AdminRole role = c.adminRole = readAdminRole(c.DataDir);
    bool serverFileOnly = false;

    if (role == AdminRole::Admin) {
        m_view.minimiseMainWindow();
        const bool fromConfig = c.flags.ServerConfigLoaded;
        const bool entered = fromConfig ? m_view.askPassword(QStringLiteral("Admin MODE !!!"),
                                 QStringLiteral("ADMIN Password required !"), c.adminPassword)
                                        : m_view.askPassword(QStringLiteral("This Brelan Server is Password protected"),
                                            QStringLiteral("MAIN SERVER PASSWORD"), c.builtin.adminPassword);
        c.flags.PromptCancelled = !entered;
        if (!entered && fromConfig) {
            m_view.endProgram();
            return false;
        }
        c.flags.AdminMode = entered;
        serverFileOnly = !entered;
        if (entered)
            m_view.bringMainWindowToFront();
    } else {
        c.flags.AdminMode = false;
    }
    // Called for every role, so the view is also told when admin mode is off.
    m_view.applyAdminUi(role, c.flags.AdminMode, serverFileOnly);
    if (c.flags.AdminMode)
        m_view.closeServerMessage();
    return true;
}

// runSteps has already connected the main connection, so the worker need not. Capturing this is
// enough, because the worker calls the function only after checking that the object still exists.
void Startup::startSettingsThread()
{
    startSettingsWorker(QStringLiteral("GetNewSettingfromServer"), false, [this] { serverSettingsLoaded(); });
}

// Connects anew before fetching. Its result only sets two links; it neither offers an update nor
// continues the start.
void Startup::startBlockedSettingsThread()
{
    startSettingsWorker(QStringLiteral("GetNewSettingfromServerIFBLOCKED"), true, [this] {
        m_view.setBlockedLinks(
            setting(m_context, core::BlockedHomepageLine), setting(m_context, core::BlockedDiscordLine));
    });
}

// The worker itself uses only the context pointer, so the context must outlive it; the Startup
// object may go away and is checked on the UI thread. An error is logged and shown, lines are
// stored and passed on, and a failed connection gives neither. In all three cases
// settingsThreadEnded follows if the object still exists.
void Startup::startSettingsWorker(const QString &name, bool connectFirst, std::function<void()> loaded)
{
    QPointer<Startup> self(this);
    core::AppContext *context = &m_context;
    support::startWorker(name, [self, context, connectFirst, loaded] {
        bool connected = true;
        // Connecting happens on the UI thread while the worker waits, since connected is read
        // right afterwards.
        if (connectFirst)
            support::runOnUiThread([&] { connected = core::ConnectMain(*context, net::FallbackVariant::FV); });
        QStringList lines;
        QString problem;
        try {
            if (connected)
                lines = fetchServerSettings(*context);
        } catch (const support::Error &error) {
            // The thread ends here; player and operator must see why nothing follows.
            problem = QStringLiteral("ERROR: ") + error.text();
        }
        support::runOnUiThread([self, lines, problem, loaded] {
            if (!self)
                return;
            if (!problem.isEmpty()) {
                self->m_context.log.LogLine(problem);
                self->m_view.showStartupError(problem);
            } else if (!lines.isEmpty()) {
                // Stored before loaded() runs, because the callbacks read their values from the
                // context.
                self->m_context.ServerSettings = lines;
                loaded();
            }
            emit self->settingsThreadEnded();
        });
    });
}

void Startup::serverSettingsLoaded()
{
    call(m_hooks.updateSkinIncompatibility);
    // Compared as text for being different, not for being newer: an installed "1.10" and a server
    // value of "1.9" bring the offer too.
    if (setting(m_context, core::ProgramVersionLine) != VersionIdentity)
        OfferUpdate();
    else
        ContinueStartup();
    // ContinueStartup shows them as well, but it has not run when an update was accepted or race
    // mode holds the start.
    m_view.showServerSettingsToAdmin(m_context.ServerSettings);
}

void Startup::OfferUpdate()
{
    const QString text = QStringLiteral("Varnok EXE Update available !\r\n\r\ninstalled: ") + VersionIdentity
        + QStringLiteral("\r\navailable: ") + setting(m_context, core::ProgramVersionLine)
        + QStringLiteral("\r\n\r\nINSTALL NOW ?\r\n");
    const int answer = m_context.prompter.askWithButtons(text, support::Prompter::Kind::Confirmation,
        support::Prompter::YesButton | support::Prompter::NoButton, QString(), {});
    // After Yes the start stays paused, and it resumes only if the hook calls the function it is
    // given. Without a hook, Yes is handled like No.
    if (answer == support::Prompter::Yes && m_hooks.startExeUpdate) {
        QPointer<Startup> self(this);
        m_hooks.startExeUpdate(setting(m_context, core::ProgramVersionLine), [self] {
            if (self)
                self->continueWithoutUpdate();
        });
        return;
    }
    continueWithoutUpdate();
}

// Shared by a declined update and by the update hook's callback, so neither carries on with the
// normal start over the race mode window.
void Startup::continueWithoutUpdate()
{
    if (!m_view.raceModeShowing())
        ContinueStartup();
}

// Needs ServerSettings to be filled, and emits continued() at its end, when the language step and
// third stage are still to come.
void Startup::ContinueStartup()
{
    core::AppContext &c = m_context;
    m_view.minimiseMainWindow();
    call(m_hooks.loadCategories);
    if (c.flags.AdminMode)
        m_view.startConnectionWatchdog();

    m_view.showServerSettingsToAdmin(c.ServerSettings);
    // Set before the caption below, which shows it.
    c.GameVersionDir = setting(c, core::GameVersionLine);

    // A nickname replaces the caption. Otherwise the text is built around the current caption, so
    // a second run would add the version part again.
    if (!c.ServerNickName.isEmpty())
        m_view.setMainWindowCaption(c.ServerNickName);
    else
        m_view.setMainWindowCaption(QStringLiteral("  ") + m_view.mainWindowCaption()
            + QStringLiteral("                for WoT: ") + c.GameVersionDir);

    if (QFileInfo(c.GameDir).isDir())
        core::createVersionFolders(c);

    bool ok = false;
    // A value that is no number or lies outside 1 to 10 leaves the columns as they are: "4" is
    // applied, "12" and "abc" are not.
    const int columns = setting(c, core::CategoryColumnsLine).toInt(&ok);
    if (ok && columns >= 1 && columns <= 10)
        m_view.setCategoryColumns(columns);

    m_view.setStatus(setting(c, core::StatusTextLine), setting(c, core::StatusLinkLine));
    m_discordLink = setting(c, core::DiscordLinkLine);
    m_view.setDiscordLink(m_discordLink);

    // The language thread hands all its work to the UI thread, so it runs after this step.
    QTimer::singleShot(0, this, &Startup::spracheladen);
    c.log.LogLine(QStringLiteral("ADMIN INFO:  CUS-0 OK"));

    // The server log is optional, so its errors are caught here and the start goes on. When the
    // server reports no size above 0, a copy from an earlier start is still loaded; after an error
    // it is not.
    try {
        net::FtpConnection &main = c.connections.main();
        const QString serverLog = c.dataFile(QStringLiteral("ServerLog.log"));
        if (const qint64 size = main.sizeForDownload(QStringLiteral("ServerLog.log")); size > 0)
            main.get(QStringLiteral("ServerLog.log"), serverLog, net::Download::text(size));
        if (QFileInfo::exists(serverLog) && m_hooks.loadServerChanges)
            m_hooks.loadServerChanges(serverLog);
    } catch (const support::Error &error) {
        c.log.LogLine(QStringLiteral("ERROR: ServerLog.log: ") + error.text());
    }

    call(m_hooks.startNoobform);
    m_view.disableStartGame();
    // Passing this as the timer's context cancels the call if the object is destroyed before the
    // time is up.
    QTimer::singleShot(startTimerMs, this, &Startup::thirdStage);
    call(m_hooks.prefetchNewMods);

    // One or the other: with picture preloading on, this step starts no installed-state scan and
    // leaves the uninstall lock alone.
    if (c.settings.values().preloadPictures) {
        call(m_hooks.predownloadPictures);
    } else {
        call(m_hooks.startInstalledStateScan);
        m_view.enableUninstallLock();
    }
    emit continued();
}

// A language hook that returns false skips all the steps below, including the game path check.
// With no hook set, they run.
void Startup::spracheladen()
{
    // The language thread's work all happens on the UI thread, in this order.
    if (m_hooks.applyLanguage && !m_hooks.applyLanguage())
        return;
    hideDisabledCategories();
    showDonation();
    if (!core::CheckGamePath(m_context))
        m_view.reportWrongGamePath();
}

// Repeats only the steps that follow a language change; the game path is not checked again.
void Startup::LanguageChanged()
{
    hideDisabledCategories();
    showDonation();
}

// Catches its own errors because it also runs from a timer, where the catch in run() no longer
// applies. The success line is logged only when the hook did not throw.
void Startup::hideDisabledCategories()
{
    try {
        call(m_hooks.applyDisabledCategories);
    } catch (const support::Error &error) {
        // An unreadable dCats.txt hides nothing; the steps after it still run.
        m_context.log.LogLine(QStringLiteral("ERROR: ") + error.text());
        return;
    }
    m_context.log.LogLine(QStringLiteral("ADMIN INFO: STEP: Disbaled CATS OK"));
}

// Joins a text of the current language with the amount from the server, so it has to run again
// after a language change. A text "Donated: " and an amount "25" give "Donated: 25 euro".
void Startup::showDonation()
{
    core::AppContext &c = m_context;
    m_view.setDonation(
        c.uiTexts[core::UiTexts::DonationInLast3Month] + setting(c, core::DonationAmountLine) + QStringLiteral(" euro"),
        setting(c, core::DonationPageLine));
}

void Startup::thirdStage()
{
    if (m_context.settings.values().extendedLog)
        m_context.flags.AdminMode = true;
    // The signal comes after the maintenance hook has returned, so listeners find that call
    // finished.
    call(m_hooks.startupMaintenance);
    emit thirdStageFinished();
}

} // namespace app
