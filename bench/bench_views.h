/*
 * Fills in the library's two view interfaces with empty bodies, so the engines can run a benchmark
 * without a window. Neither class keeps state, so progress and status texts are dropped and calls
 * may come in any order.
 */
#pragma once

// Windows for the benchmarks: they take what the logic shows and show nothing.

#include "library/install_engine.h"
#include "library/preview_update.h"

namespace bench {

// One instance can serve several callers: presets_bench passes the same one to the install engine,
// the option engine and the presets.
class NoInstallWindows : public library::InstallView
{
public:
    void setMainWindowEnabled(bool) override { }
    void showWorkingIndicator(bool) override { }
    void setInstallButtonEnabled(bool) override { }
    void setDownloadSizeText(const QString &) override { }
    void setSmallProgressMaximum(qint64) override { }
    void setSmallProgress(qint64) override { }
    void setUpdateProgress(int, int) override { }
    void setHeaderStatus(const QString &) override { }
    void setEntryChecked(const QString &, bool) override { }
    void refreshModList() override { }
    void refreshDetails() override { }
    void closeXvmSettingsWindow() override { }
    void closeSettingsWindow() override { }
    void setWelcomeStatus(const QString &) override { }
};

class NoDownloadWindows : public library::LibraryDownloadView
{
public:
    void setMainWindowEnabled(bool) override { }
    void showSettingsMessage(const QString &) override { }
    void setPreviewProgress(int, int) override { }
    void previewUpdateEnded() override { }
    // The one call here that returns an answer: the list always counts as filled, whatever the
    // library holds.
    bool modListEmpty() override { return false; }
    void startInstalledStateScan() override { }
    void setModSelectionEnabled(bool) override { }
};

} // namespace bench
