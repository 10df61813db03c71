/*
 * Declares the synchronisation's view on the real windows: library code calls the SyncView
 * interface and needs no knowledge of the window classes, while this class passes the calls on to
 * the WindowSet.
 */
#pragma once

#include "library/synchronisation.h"

namespace app {

struct WindowSet;

// The synchronisation's requests carried out on the program's windows.
class SyncWindows : public library::SyncView
{
public:
    explicit SyncWindows(WindowSet &windows);

    void setUpdateProgressMaximum(int maximum) override;
    void advanceUpdateProgress() override;
    void fillUpdateProgress() override;
    void showUpToDate(const QString &text) override;
    void enableInstallAndStart() override;
    void bringMainWindowToFront() override;
    void setWelcomeStatus(const QString &text) override;
    void setWelcomeSpeed(const QString &text) override;
    void setWelcomeProgress(int value, int maximum) override;
    void enableLoadPresets() override;
    void setRaceButtonAvailable(bool available) override;
    void resetSmallProgress() override;

private:
    // Held by reference, so the set has to live at least as long as this object.
    WindowSet &m_windows;
};

} // namespace app
