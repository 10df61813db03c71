/*
 * Stands in for the windows: calls are kept as last values, counters or a message list for tests
 * to read afterwards. Only listEmpty works the other way, as the answer a test prepares for
 * modListEmpty().
 */
#pragma once

#include "library/preview_update.h"

#include <QStringList>

// What the preview update and the background fetch told their windows.
class RecordingDownloadView : public library::LibraryDownloadView
{
public:
    // Starts false, so true proves that a call enabled the window.
    bool mainEnabled = false, selectionEnabled = true, ended = false, listEmpty = false;
    int scans = 0, progressMaximum = -1;
    QStringList settingsMessages;

    void setMainWindowEnabled(bool enabled) override { mainEnabled = enabled; }
    void showSettingsMessage(const QString &text) override { settingsMessages << text; }
    void setPreviewProgress(int, int maximum) override { progressMaximum = maximum; }
    void previewUpdateEnded() override { ended = true; }
    bool modListEmpty() override { return listEmpty; }
    void startInstalledStateScan() override { ++scans; }
    void setModSelectionEnabled(bool enabled) override { selectionEnabled = enabled; }
};
