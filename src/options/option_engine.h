#pragma once

#include "options/option_definition.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace core {
struct AppContext;
}

namespace library {
struct LibraryState;
class InstallView;
class LibraryDownloadView;
} // namespace library

namespace options {

// What the option engine asks of the options window (TForm14). UI thread only.
class OptionsView
{
public:
    virtual ~OptionsView() = default;

    // Fills the window from the choices, shows it with its first page and sizes it to the
    // options shown. The window then reports optionsShown, and optionsClosed when it closes.
    virtual void showOptions(const OptionChoices &choices) = 0;
    // Clears the picture and closes the window.
    virtual void closeOptions() = 0;
    // The speed line of the background download: running while SAVE waits for it.
    virtual void setDownloadSpeedDisplay(bool running) = 0;
};

// Steps that belong to the windows around the engine; unset ones are skipped. UI thread.
struct OptionHooks
{
    std::function<void()> startInstall; // presses "Install selected Mods"
    std::function<void()> bringMainWindowToFront;
};

// How a preparation ended.
enum class Preparation {
    Refused, // a mod that cannot work with the installed XVM: the message was shown, the entry unticked
    Prepared, // the mod may be queued; its options window was not shown (no "ENABLED" options)
    Shown, // the options window shows the mod's choices
};

// Turns the player's choices in a mod's option definition into changed files in the mod's
// library copy DataDir/Files/<n>/ (never in the game folder) and its install list
// INF_FILES/<n>.inf, and stores them in MyConfig/<n>.opt3. Every operation works on the mod
// CurrentMod names. UI thread only; the background refresh of the library copy runs on its own
// thread and connection 5, and LibraryRefreshRunning keeps SAVE away from it.
//
// Paths in a definition come from the server: a target or replacement file that would lie
// outside the mod's library folder is refused like a file that cannot be opened.
class OptionEngine : public QObject
{
    Q_OBJECT
public:
    OptionEngine(core::AppContext &context, library::LibraryState &state, library::InstallView &mainWindow,
        library::LibraryDownloadView &downloads, OptionHooks hooks = {}, QObject *parent = nullptr);

    // The options window; without one (tests, before the windows exist) nothing is shown.
    void setView(OptionsView *view) { m_view = view; }

    // PrepareModOptions: refreshes the library copy from its archive, starts the background
    // refresh from the server, applies the XVM rules and shows the options window. Called by the
    // install engine for a ticked mod with an option file and by OpenModOptions.
    Preparation PrepareModOptions();

    // The main window's "Mod Options" button on the selected mod: its files leave the game
    // folder, its options are prepared, and a SAVE installs it again at once (QuietInstall).
    // Refused with a message while the synchronisation or a refresh runs; a mod whose
    // definition shows no window is left as it is (Prepared).
    Preparation OpenModOptions();

    // The options window's "SAVE". False when it refused (the background refresh still runs) or
    // stopped on an error, which it has shown; then no choices are stored.
    bool SaveOptionChoices();

    // Applies the seven modifications of the alternative whose modification 1 starts at line
    // first (BlockStart(o, k) + 3) to the library copy of mod modNumber, after replacing the game
    // version placeholder in the whole definition. Failures are logged with the modification's
    // line; those that stop the whole SAVE throw support::Error.
    void ApplyOptionChoice(const QString &modNumber, OptionDefinition &definition, int first);

    // The player's stored choices applied again to a freshly extracted library copy (after a
    // mod update), carried over by option number and item position. Nothing is shown.
    void ReapplyOptionChoices();
    // A preset's choices for CurrentMod (a file in the form of MyConfig/<n>.opt3) applied to its
    // freshly extracted library copy and stored as the player's own, as SAVE does. Nothing is
    // shown but an error; false when nothing was stored.
    bool ApplyChoiceFile(const QString &choiceFile);

    // The choice lists as last filled, with the player's selections.
    const OptionChoices &choices() const { return m_choices; }
    void selectChoice(int o, int position);

    // The picture of the alternative at position (0-based) of option o: the local copy in IMG,
    // fetched from the server through the main connection when missing. Empty when there is
    // none; errors are silent.
    QString OptionPicture(int o, int position);

    // The options window was shown / was closed (with SAVE or its close box).
    void optionsShown();
    void optionsClosed();

    // The folder that holds a mod's library copy, "Files/<n>/" below DataDir.
    QString libraryFolder(const QString &modNumber) const;

signals:
    // A background refresh of the library copy started by PrepareModOptions has ended.
    void refreshFinished();

private:
    // The player's stored choices, else the mod's definition; nullopt when neither loads.
    std::optional<OptionDefinition> shownDefinition(const QString &modNumber) const;
    bool storeChoices(const QString &modNumber);
    bool fillAndStore(const QString &modNumber, const OptionDefinition &stored);
    bool applyXvmRules(const QString &modNumber, const QString &flag);
    void uninstallIncompatibleWithXvm();
    void replaceFile(const QString &modNumber, int m, const OptionModification &modification, QStringList &installList,
        support::TextEncoding listEncoding);
    void replaceLine(const QString &modNumber, int m, const OptionModification &modification);
    void showError(const QString &logLine);
    QString dataPath(const QString &relative) const; // DataDir + relative, resolved as on Windows

    core::AppContext &m_context;
    library::LibraryState &m_state;
    library::InstallView &m_main;
    library::LibraryDownloadView &m_downloads;
    OptionHooks m_hooks;
    OptionsView *m_view = nullptr;
    OptionChoices m_choices;
};

} // namespace options
