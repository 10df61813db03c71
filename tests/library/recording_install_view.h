/*
 * Takes the engine's calls in place of real windows and keeps them in plain fields that a test
 * reads once the install has ended. Most setters overwrite, so only the final state is visible;
 * the refresh methods count their calls, and the close methods set a flag that stays set.
 */
#pragma once

#include "library/install_engine.h"

#include <QMap>
#include <QStringList>

// An install view that keeps the state the engine left the windows in.
class RecordingInstallView : public library::InstallView
{
public:
    bool mainEnabled = true, indicatorShown = false, installEnabled = true;
    bool indicatorWasShown = false, xvmClosed = false, settingsClosed = false;
    QString downloadText, headerStatus, welcomeStatus;
    // A mod the engine never reported has no entry, which differs from one stored as false. A
    // repeated number keeps its last tick.
    QMap<QString, bool> checked; // mod number -> tick set by the engine
    qint64 smallMaximum = 0, small = 0;
    int updateValue = 0, updateMaximum = 0, listRefreshes = 0, detailRefreshes = 0;

    void setMainWindowEnabled(bool enabled) override { mainEnabled = enabled; }
    void showWorkingIndicator(bool shown) override
    {
        indicatorShown = shown;
        // Stays true once the indicator was shown: after calls with true and then false,
        // indicatorShown is false but this still tells that it appeared.
        indicatorWasShown |= shown;
    }
    void setInstallButtonEnabled(bool enabled) override { installEnabled = enabled; }
    void setDownloadSizeText(const QString &text) override { downloadText = text; }
    void setSmallProgressMaximum(qint64 maximum) override { smallMaximum = maximum; }
    void setSmallProgress(qint64 value) override { small = value; }
    void setUpdateProgress(int value, int maximum) override
    {
        updateValue = value;
        updateMaximum = maximum;
    }
    void setHeaderStatus(const QString &text) override { headerStatus = text; }
    void setEntryChecked(const QString &modNumber, bool on) override { checked[modNumber] = on; }
    void refreshModList() override { ++listRefreshes; }
    void refreshDetails() override { ++detailRefreshes; }
    void closeXvmSettingsWindow() override { xvmClosed = true; }
    void closeSettingsWindow() override { settingsClosed = true; }
    void setWelcomeStatus(const QString &text) override { welcomeStatus = text; }
};
