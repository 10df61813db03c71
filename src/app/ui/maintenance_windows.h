#pragma once

#include "maintenance/cleaning.h"

#include <functional>

namespace core {
struct AppContext;
}

namespace app {

struct WindowSet;

// Cleaning, uninstall, race mode and the replay test on the program's windows.
class MaintenanceWindows : public maintenance::MaintenanceView
{
public:
    // startScan starts the installed-state scan.
    MaintenanceWindows(WindowSet &windows, core::AppContext &context, std::function<void()> startScan);

    void setSettingsOnTop(bool onTop) override;
    void showCleaningTab() override;
    void setUpdateProgress(int value, int maximum) override;
    void setUpdateLabel(const QString &text) override;
    void startInstalledStateScan() override;
    void endProgram() override;

private:
    WindowSet &m_windows;
    core::AppContext &m_context;
    std::function<void()> m_startScan;
};

// The settings window's cleaning, reset and uninstall requests, and the race mode window's
// steps in the other windows.
void connectMaintenance(WindowSet &windows, core::AppContext &context, MaintenanceWindows &view);

} // namespace app
