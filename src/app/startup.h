#pragma once

#include "app/startup_steps.h"

#include <QObject>
#include <QStringList>
#include <functional>

namespace core {
struct AppContext;
}

namespace app {

// The program's version identity: the main window's caption, compared with the server's.
inline const QString VersionIdentity = QStringLiteral("Varnok v 1.0.2");

// What the start-up asks of the windows. The Qt windows implement it; tests record it.
class StartupView
{
public:
    virtual ~StartupView() = default;

    // Shows the password prompt with this caption and label and waits (windows stay
    // responsive) until the typed text equals expected; false when the user pressed "X".
    virtual bool askPassword(const QString &caption, const QString &label, const QString &expected) = 0;
    // The admin label, the admin window's tabs, the "Development" tab and the role buttons.
    // serverFileOnly: the full administrator abandoned the password prompt (the restricted state).
    virtual void applyAdminUi(AdminRole role, bool adminMode, bool serverFileOnly) = 0;
    virtual void minimiseMainWindow() = 0;
    virtual void bringMainWindowToFront() = 0;
    virtual QString mainWindowCaption() const = 0;
    virtual void setMainWindowCaption(const QString &caption) = 0;

    virtual void showServerMessage(const StartMessage &message) = 0;
    virtual void closeServerMessage() = 0;
    // The server is blocked: hide the install and start buttons, disable the welcome buttons,
    // keep the server message on top.
    virtual void showServerBlocked() = 0;
    virtual void setBlockedLinks(const QString &homepage, const QString &discord) = 0;

    virtual void showRaceMode(const QString &versionLabel) = 0;
    virtual bool raceModeShowing() const = 0;
    virtual void showBugReport() = 0;

    // Values of Setting_Server.txt shown by the windows.
    virtual void setCategoryColumns(int columns) = 0;
    virtual void setStatus(const QString &text, const QString &link) = 0; // empty text hides it
    virtual void setDonation(const QString &text, const QString &link) = 0;
    virtual void setDiscordLink(const QString &link) = 0;
    virtual void showServerSettingsToAdmin(const QStringList &serverSettings) = 0;

    // A fault that stops the start-up where it is, shown on the welcome window's status.
    virtual void showStartupError(const QString &text) = 0;
    virtual void reportWrongGamePath() = 0;
    virtual void startConnectionWatchdog() = 0;
    virtual void disableStartGame() = 0;
    virtual void enableUninstallLock() = 0;
    virtual void endProgram() = 0;
};

// The steps of later subsystems, each one named call; unset ones are skipped.
struct StartupHooks
{
    std::function<void()> prepareLibraryState; // empty install queues, sync running
    std::function<bool(const QString &dataDir)> claimDataFolder; // one program per data folder
    std::function<void()> loadCatalogues; // server and local catalogue
    std::function<void()> updateSkinIncompatibility; // MCL.mcl
    // The self-update after "Yes", to the offered version; notUpdated continues the start-up as
    // after "No" when it ends without handing over to the new program.
    std::function<void(const QString &offeredVersion, std::function<void()> notUpdated)> startExeUpdate;
    std::function<void()> loadCategories;
    // The language thread's first step: the saved language, or else the language list. False
    // when the server could not be reached (or the program is ending): the thread ends there.
    std::function<bool()> applyLanguage;
    std::function<void()> applyPendingLanguage; // race mode: the saved language only
    std::function<void()> applyDisabledCategories;
    std::function<void(const QString &file)> loadServerChanges; // ServerLog.log
    std::function<void()> startNoobform;
    std::function<void()> predownloadPictures;
    std::function<void()> startInstalledStateScan;
    std::function<void()> prefetchNewMods; // new mods the library sync will want, while the timer runs
    std::function<void()> startupMaintenance; // the third stage's lists and library sync
};

// The start-up sequence: the welcome window's first showing, ContinueStartup once the server
// settings are known, and the third stage on the start timer.
class Startup : public QObject
{
    Q_OBJECT
public:
    Startup(core::AppContext &context, StartupView &view, StartupHooks hooks = {}, QObject *parent = nullptr);

    // Runs steps 1 to 13. Returns false when the sequence ended early (connection failed,
    // server blocked, race mode, game running, or a start-up file could not be read).
    bool run();

    // False when the administrator gave up at the password prompt (the program is ending).
    bool DecideAdminMode();
    void ContinueStartup();
    void OfferUpdate();
    // After the player changed the language: the hidden categories and the donation label.
    void LanguageChanged();

    QString discordLink() const { return m_discordLink; }
    int startTimerMs = 300;

signals:
    void continued(); // ContinueStartup has run
    void thirdStageFinished();
    void settingsThreadEnded(); // the server settings thread is done, with or without success

private:
    bool runSteps();
    void continueWithoutUpdate();
    void startSettingsThread();
    void startBlockedSettingsThread();
    // Downloads Setting_Server.txt on a worker (reconnecting first when asked) and, when it is
    // complete, keeps it as ServerSettings and runs loaded on the UI thread.
    void startSettingsWorker(const QString &name, bool connectFirst, std::function<void()> loaded);
    void serverSettingsLoaded();
    void spracheladen();
    void hideDisabledCategories();
    void showDonation();
    void thirdStage();
    void call(const std::function<void()> &hook) const
    {
        if (hook)
            hook();
    }

    core::AppContext &m_context;
    StartupView &m_view;
    StartupHooks m_hooks;
    QString m_discordLink;
};

} // namespace app
