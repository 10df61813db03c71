#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace core {
struct AppContext;
}

namespace net {
class FtpConnection;
}

namespace library {

struct LibraryState;

// What the install engine asks of the windows. The main window implements it; tests record it.
// The engine calls it on the UI thread only.
class InstallView
{
public:
    virtual ~InstallView() = default;

    // Enabling leaves the main window disabled while the options dialog shows.
    virtual void setMainWindowEnabled(bool enabled) = 0;
    // The small "Varnok working..." window.
    virtual void showWorkingIndicator(bool shown) = 0;
    virtual void setInstallButtonEnabled(bool enabled) = 0;
    // The label under the play button.
    virtual void setDownloadSizeText(const QString &text) = 0;
    // The small progress bar, whose value follows the transfers of the main connection.
    virtual void setSmallProgressMaximum(qint64 maximum) = 0;
    virtual void setSmallProgress(qint64 value) = 0;
    virtual void setUpdateProgress(int value, int maximum) = 0;
    virtual void setHeaderStatus(const QString &text) = 0;
    // Ticks or unticks the list entry of a mod without running the check-box handler.
    virtual void setEntryChecked(const QString &modNumber, bool checked) = 0;
    // Refills the mod list of the selected category (the first category when none is selected).
    virtual void refreshModList() = 0;
    // The list's click handler: the details panel shows the selected entry anew.
    virtual void refreshDetails() = 0;
    virtual void closeXvmSettingsWindow() = 0;
    virtual void closeSettingsWindow() = 0;
    virtual void setWelcomeStatus(const QString &text) = 0;
};

// Steps that belong to the subsystems around the engine; unset ones are skipped. They run on
// the UI thread.
struct InstallHooks
{
    // True when the mod clashes with installed skins (MCL.mcl lists it and skins are installed).
    std::function<bool(const QString &modNumber)> skinConflict;
    // The option preparation of a mod with an option file. False when it refused the mod, after
    // showing why; the engine then unticks it.
    std::function<bool(const QString &modNumber, const QString &category)> prepareOptions;
    // The mod-name translation list (pairs of lines: English name, translated name); empty or
    // unset while the language is English.
    std::function<QStringList()> modNameTranslations;
    std::function<void()> presetsInstallStarted; // presets window: its progress timer on
    std::function<void()> presetsInstallFinished; // presets window: install button on, its bar at 10
    std::function<void()> applyPresetXvm; // selects the XVM configuration a preset supplied
    // The XVM settings window on the installed configuration; it enables the install button
    // again when it closes.
    std::function<void()> openXvmAfterInstall;
    std::function<void()> closeProgram; // the main window's close timer
    std::function<void()> startMultiPathSync;
};

// Turns the player's choices in the mod list into files in the game folder and back: ticking
// queues a mod (ReadyList, FetchList), "Install selected Mods" downloads and copies the queued
// mods on the downloadandinstallmods thread, unticking uninstalls at once. The installed state
// is re-derived from the game folder by the scan after every install.
// The engine, the context and the state must outlive a running install or scan.
class InstallEngine : public QObject
{
    Q_OBJECT
public:
    InstallEngine(core::AppContext &context, LibraryState &state, InstallView &view, InstallHooks hooks = {},
        QObject *parent = nullptr);

    // The player ticked the entry of englishName in category; categoryEntries are the English
    // names of that category's entries (a single-choice category keeps only the new one).
    // True when the mod was queued; a refusal has shown one message and unticked the entry.
    bool TickMod(const QString &category, const QString &englishName, const QStringList &categoryEntries);
    // The player unticked the entry: the mod leaves the queues and its files leave the game folder.
    void UntickMod(const QString &category, const QString &englishName);

    // "Install selected Mods". False when nothing is queued: nothing happens. Otherwise starts
    // the install thread, which ends with installFinished.
    bool InstallSelected();
    // InstallSelected for a caller that holds the right to write itself (a preset install, which
    // asked the busy state when it began).
    bool RunInstall();

    // The mod list's context menu on the entry selected (CurrentMod); an empty entryText means
    // that no entry is selected.
    void ResetModFiles(const QString &entryText);
    void ResetModSettings(const QString &entryText);

    // Starts the scanwotdir thread; it ends with scanFinished after the mod list was refreshed.
    // Every save of the settings starts it too (the game folder may have changed).
    void startInstalledStateScan();

    // The download-size label: UiTexts entry 0 + DownloadSize in whole MB + " MB".
    QString downloadSizeText() const;

signals:
    void installFinished(); // the install thread ended, completed or not
    void scanFinished();

private:
    void downloadandinstallmods(const QStringList &fetch, const QStringList &ready);
    QStringList installQueued(net::FtpConnection &ftp, const QStringList &fetch, const QStringList &ready);
    void finishInstall(
        net::FtpConnection &ftp, const QStringList &fetch, const QStringList &ready, const QStringList &failed);
    void failureHandler(int number);
    void advanceProgress(bool disableMainWindow);
    // serverSize: the archive's size on the server, -1 when not yet asked.
    void extractOrRefetch(net::FtpConnection &ftp, const QString &modNumber, qint64 serverSize = -1);

    QString tickRefusal(const QString &modNumber) const;
    void leaveSingleChoice(const QString &category, const QString &modNumber, const QStringList &categoryEntries);
    void queue(const QString &modNumber);
    void endOfTick();
    void enableAfterError(const QString &logLine);
    net::FtpConnection &details();
    void connectDetails();
    qint64 serverArchiveSize(const QString &modNumber);
    void subtractDownloadSize(qint64 bytes);
    void queuePromotionMod();
    void saveLastUserInstall();
    void forgetLastUserInstall(const QString &modNumber);
    QString libraryPath(const QString &relative) const; // DataDir + relative, resolved as on Windows
    QStringList translations() const;

    core::AppContext &m_context;
    LibraryState &m_state;
    InstallView &m_view;
    InstallHooks m_hooks;
    int m_updateProgress = 0; // the update progress bar during an install
    int m_updateMaximum = 0;
};

} // namespace library
