/*
 * Declares the install view as a thin layer over the window set, so callers can report progress
 * and change controls without knowing the widgets. The XVM, option and preset logic is given the
 * same view object as the engine.
 */
#pragma once

#include "library/install_engine.h"

namespace core {
struct AppContext;
}

namespace app {

struct WindowSet;

// The install engine's requests carried out on the program's windows.
class InstallWindows : public library::InstallView
{
public:
    // Only references are kept, so the context and the window set must outlive this object.
    InstallWindows(core::AppContext &context, WindowSet &windows);

    void setMainWindowEnabled(bool enabled) override;
    void showWorkingIndicator(bool shown) override;
    void setInstallButtonEnabled(bool enabled) override;
    void setDownloadSizeText(const QString &text) override;
    void setSmallProgressMaximum(qint64 maximum) override;
    void setSmallProgress(qint64 value) override;
    void setUpdateProgress(int value, int maximum) override;
    void setHeaderStatus(const QString &text) override;
    void setEntryChecked(const QString &modNumber, bool checked) override;
    void refreshModList() override;
    void refreshDetails() override;
    void closeXvmSettingsWindow() override;
    void closeSettingsWindow() override;
    void setWelcomeStatus(const QString &text) override;

private:
    core::AppContext &m_context;
    WindowSet &m_windows;
};

} // namespace app
