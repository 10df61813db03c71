#pragma once

#include "library/preview_update.h"

namespace library {
class InstallEngine;
}

namespace app {

struct WindowSet;

// The preview update's and background fetch's requests carried out on the program's windows.
class DownloadWindows : public library::LibraryDownloadView
{
public:
    DownloadWindows(WindowSet &windows, library::InstallEngine &engine);

    void setMainWindowEnabled(bool enabled) override;
    void showSettingsMessage(const QString &text) override;
    void setPreviewProgress(int value, int maximum) override;
    void previewUpdateEnded() override;
    bool modListEmpty() override;
    void startInstalledStateScan() override;
    void setModSelectionEnabled(bool enabled) override;

private:
    WindowSet &m_windows;
    library::InstallEngine &m_engine;
};

} // namespace app
