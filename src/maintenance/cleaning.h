#pragma once

#include <QString>
#include <array>

namespace core {
struct AppContext;
}

namespace maintenance {

// What cleaning and uninstalling change in the windows. The program's windows implement it;
// tests record it. UI thread only.
class MaintenanceView
{
public:
    virtual ~MaintenanceView() = default;
    // The settings window leaves stay-on-top while the action shows its dialogs.
    virtual void setSettingsOnTop(bool onTop) = 0;
    virtual void showCleaningTab() = 0;
    // The main window's update progress bar and label.
    virtual void setUpdateProgress(int value, int maximum) = 0;
    virtual void setUpdateLabel(const QString &text) = 0;
    // The scanwotdir thread, which afterwards refreshes the category list.
    virtual void startInstalledStateScan() = 0;
    // Closes the main (cleaning) or welcome (uninstall) window, which ends the program.
    virtual void endProgram() = 0;
};

// The choices of the settings window's Cleaning tab.
struct CleaningChoices
{
    bool mods = false, resMods = false, xvmLog = false, pythonLog = false, downloadContent = false, gameCache = false,
         screenshots = false, replays = false, pictures = false, configs = false, skins = false;

    // In the order of the Cleaning tab's check boxes.
    static CleaningChoices fromTab(const std::array<bool, 11> &checked);
    bool any() const;
};

// "START CLEANING": deletes what the choices name, after asking; every target is checked
// before the first deletion, and a refused one stops the cleaning. The reset of the download
// content ends the program.
void StartCleaning(core::AppContext &context, MaintenanceView &view, const CleaningChoices &choices);

// The hidden "Reset + Clean Install": without asking, the game folders as chosen, then the
// reset of the download content, which ends the program. The settings are saved first.
void ResetAndCleanInstall(core::AppContext &context, MaintenanceView &view, const CleaningChoices &choices);

// "UNINSTALL Varnok COMPLETE": after asking, deletes the game's mods and res_mods (making the
// empty version folders again) and DataDir, then ends the program. A refused target is skipped
// and named; a failed deletion ends the uninstall and the program keeps running.
void UninstallVarnok(core::AppContext &context, MaintenanceView &view);

} // namespace maintenance
