#pragma once

#include "library/preview_update.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace core {
struct AppContext;
}

namespace library {
struct LibraryState;
class InstallView;
class InstallEngine;
} // namespace library

namespace options {
class OptionEngine;
}

namespace presets {

// What the presets logic asks of its window (TForm11). UI thread only.
class PresetsView
{
public:
    virtual ~PresetsView() = default;

    // The list's entries (the window sorts them); nothing is selected afterwards.
    virtual void setPresetNames(const QStringList &names) = 0;
    virtual bool hasSelection() const = 0;
    // Selects the first entry without running the change handler; returns it.
    virtual QString selectFirstEntry() = 0;
    virtual void setListEnabled(bool enabled) = 0;
    virtual void showDescription(const QStringList &lines) = 0;
    virtual void setInstallEnabled(bool enabled) = 0;
    virtual void setProgress(int value) = 0;
    // The 500 ms timer that mirrors the main window's update progress on the welcome window.
    virtual void setProgressTimerRunning(bool running) = 0;
};

// Steps that belong to the windows around the presets logic; unset ones are skipped. UI thread.
struct PresetHooks
{
    std::function<void()> showMainWindow; // an admin watches the install in the main window
    std::function<void(const QString &text)> setWelcomeUpdateText;
};

// True for a name a preset may carry: one plain file-name part (no separator, drive letter or
// ".."), and not only digits, so "<n><name>.opt3" can never be another mod's "<m>.opt3".
bool isPresetName(const QString &name);

// Presets: ready-made selections the server operator publishes (eap.eap lists them; <name>.eal
// holds the mods, <name>.des the description, <name>.xvm the XVM choices, <n><name>.opt3 a
// mod's option choices), and "x) User Config", the player's own last install. Installing one
// empties the game's mods and res_mods folders and installs exactly its mods through the
// install engine. UI thread only; the preset list is fetched on the noobform thread, and server
// work uses connection 7.
class Presets : public QObject
{
    Q_OBJECT
public:
    static const QString UserConfig; // "x) User Config"

    Presets(core::AppContext &context, library::LibraryState &state, library::InstallView &mainWindow,
        library::InstallEngine &installEngine, options::OptionEngine &optionEngine, PresetHooks hooks = {},
        QObject *parent = nullptr);
    ~Presets() override;

    void setView(PresetsView *view) { m_view = view; }

    // Fetches eap.eap on the noobform thread and fills the list; ends with listLoaded.
    // "Install selected Mods" stays off until the synchronisation gives it back.
    void LoadPresetList();
    // The synchronisation has ended: "Install this Preset" on, the progress timer off, the
    // first entry selected and described when none is.
    void presetsReady();

    // The list's change handler.
    void ShowPresetDescription(const QString &entry);
    // "Install this Preset" on the selected entry (nullopt: nothing selected). False when no
    // install run was started; what stopped it has been shown.
    bool InstallPreset(const std::optional<QString> &selected);

    // The install engine's run of a preset started / ended.
    void installStarted();
    void installFinished();

    QStringList names() const { return m_names; }

    // The path every stored choice takes to a mod's library copy: the copy is extracted anew
    // from its archive (fetched first when missing, of another size or broken: choices applied
    // to a stale copy would be lost when the install extracts the new archive over it), then the
    // choices of choiceFile are applied and stored as the player's. archiveSize: the archive's
    // size on the server (-1: unknown). The main window stays disabled for the install that follows.
    void ApplyOptionChoices(
        const QString &modNumber, const QString &choiceFile, bool archiveCurrent, qint64 archiveSize);

signals:
    void listLoaded();

private:
    bool queueUserConfig();
    bool fetchPreset(const QString &name);
    // archiveSize: the archive's size on the server (-1: unknown).
    void ApplyPresetOptionChoices(
        const QString &modNumber, const QString &name, bool archiveCurrent, qint64 archiveSize);
    void emptyGameFolder();
    void refreshLibraryCopy(const QString &modNumber, qint64 archiveSize);
    struct PlayerChoices
    {
        QString modNumber;
        std::optional<QByteArray> file; // MyConfig/<n>.opt3 before the preset; none: there was none
    };
    PlayerChoices playerChoices(const QString &modNumber) const;
    void restorePlayerChoices(const QList<PlayerChoices> &changed);
    void endRun(); // the run stopped before the install engine took it
    QString dataPath(const QString &relative) const;

    // Library refreshes started here leave the windows alone: the install run owns them.
    class QuietDownloads : public library::LibraryDownloadView
    {
    public:
        void setMainWindowEnabled(bool) override { }
        void showSettingsMessage(const QString &) override { }
        void setPreviewProgress(int, int) override { }
        void previewUpdateEnded() override { }
        bool modListEmpty() override { return false; }
        void startInstalledStateScan() override { }
        void setModSelectionEnabled(bool) override { }
    };

    core::AppContext &m_context;
    library::LibraryState &m_state;
    library::InstallView &m_main;
    library::InstallEngine &m_install;
    options::OptionEngine &m_options;
    PresetHooks m_hooks;
    PresetsView *m_view = nullptr;
    QuietDownloads m_quietDownloads;
    QStringList m_names;
    bool m_running = false; // from "Install this Preset" until the run has ended
};

} // namespace presets
