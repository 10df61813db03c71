/*
 * Applies the view calls of the maintenance functions to the settings, main and welcome windows,
 * and connects the requests that start those functions. A request goes from a settings window
 * signal through a lambda to a maintenance function, which receives the context and this view to
 * act on. The lambdas hold references, so the window set, the context and the view have to live as
 * long as a signal or hook can fire.
 */
#include "app/ui/maintenance_windows.h"

#include "app/ui/busy_overlay.h"
#include "app/ui/welcome_window.h"
#include "app/ui/window_set.h"
#include "app/ui/window_wiring.h"
#include "core/app_context.h"
#include "core/ui/settings_window.h"
#include "library/ui/main_window.h"
#include "maintenance/ui/race_mode_window.h"
#include "support/ui/window_behaviour.h"

#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>

namespace app {

MaintenanceWindows::MaintenanceWindows(WindowSet &windows, core::AppContext &context, std::function<void()> startScan)
    : m_windows(windows)
    , m_context(context)
    , m_startScan(std::move(startScan))
{ }

void MaintenanceWindows::setSettingsOnTop(bool onTop)
{
    m_windows.settings->setStayOnTop(onTop);
}

void MaintenanceWindows::showCleaningTab()
{
    // The tab is chosen before showing, so the window does not first appear on another one.
    // raise() matters when it was already open behind other windows.
    m_windows.settings->tabs()->setCurrentIndex(core::SettingsWindow::CleaningTab);
    m_windows.settings->show();
    m_windows.settings->raise();
}

void MaintenanceWindows::setUpdateProgress(int value, int maximum)
{
    support::setProgressMaximum(m_windows.main->updateProgress, maximum);
    m_windows.main->updateProgress->setValue(value);
}

void MaintenanceWindows::setUpdateLabel(const QString &text)
{
    m_windows.main->statusLabel->setText(text);
}

void MaintenanceWindows::startInstalledStateScan()
{
    // Calling an empty std::function throws std::bad_function_call, so without a scan function
    // this does nothing.
    if (m_startScan)
        m_startScan();
}

// The main window closes (cleaning) or the welcome window (uninstall): either ends the program,
// here without the main window's question about queued mods, whose library has just gone.
void MaintenanceWindows::endProgram()
{
    app::endProgram(m_windows, m_context);
}

void connectMaintenance(WindowSet &windows, core::AppContext &context, MaintenanceWindows &view)
{
    core::SettingsWindow *settings = windows.settings;
    // Reads the check boxes when called, not when connected, so a request uses what is ticked at
    // that moment.
    const auto choices = [settings] { return maintenance::CleaningChoices::fromTab(settings->cleaningChecked()); };
    QObject::connect(settings, &core::SettingsWindow::cleaningRequested, settings,
        [&context, &view, choices] { maintenance::StartCleaning(context, view, choices()); });
    QObject::connect(settings, &core::SettingsWindow::resetCleanInstallRequested, settings,
        [&context, &view, choices] { maintenance::ResetAndCleanInstall(context, view, choices()); });
    QObject::connect(settings, &core::SettingsWindow::uninstallRequested, settings,
        [&context, &view] { maintenance::UninstallVarnok(context, view); });

    maintenance::RaceModeWindowHooks race;
    race.showBusy = [&windows](bool shown) {
        if (shown) {
            windows.busy->show();
            // An overlay shown again keeps its old place in the stacking order, so it is also
            // raised.
            windows.busy->raise();
        } else {
            windows.busy->close();
        }
    };
    race.hideWelcome = [&windows] { windows.welcome->hide(); };
    race.startGame = [&windows] { windows.main->StartGame(); };
    windows.raceMode->setHooks(race);
}

} // namespace app
