/*
 * Carries out the download code's view requests on the main and settings windows, and passes scan
 * requests on to the install engine.
 */
#include "app/ui/download_windows.h"

#include "app/ui/window_set.h"
#include "core/ui/settings_window.h"
#include "library/install_engine.h"
#include "library/ui/main_window.h"
#include "support/ui/window_behaviour.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

namespace app {

DownloadWindows::DownloadWindows(WindowSet &windows, library::InstallEngine &engine)
    : m_windows(windows)
    , m_engine(engine)
{ }

void DownloadWindows::setMainWindowEnabled(bool enabled)
{
    // The main window stays disabled while the options window is visible, even when enabling is
    // requested, so a finished download cannot unlock it behind that window. The lookup may yield
    // null, which counts as not visible.
    QWidget *options = m_windows.byClassName(QStringLiteral("TForm14"));
    m_windows.main->setEnabled(enabled && !(options && options->isVisible()));
}

void DownloadWindows::showSettingsMessage(const QString &text)
{
    m_windows.settings->showMessage(text);
}

void DownloadWindows::setPreviewProgress(int value, int maximum)
{
    QProgressBar *bar = m_windows.main->smallProgress;
    bar->show();
    // The maximum goes first, because QProgressBar ignores a value outside its current range.
    support::setProgressMaximum(bar, maximum);
    bar->setValue(value);
}

void DownloadWindows::previewUpdateEnded()
{
    // Gives the settings window back after an update: uninstall lock released, window enabled. The
    // progress bar returns to 0 but is not hidden here.
    m_windows.settings->uninstall()->releaseLock();
    m_windows.settings->setEnabled(true);
    m_windows.main->smallProgress->setValue(0);
    for (QLabel *label : m_windows.main->downloadAllLabels)
        label->hide();
}

bool DownloadWindows::modListEmpty()
{
    return m_windows.main->modList->count() == 0;
}

void DownloadWindows::startInstalledStateScan()
{
    m_engine.startInstalledStateScan();
}

void DownloadWindows::setModSelectionEnabled(bool enabled)
{
    m_windows.main->modList->setEnabled(enabled);
    m_windows.main->installButton->setEnabled(enabled);
}

} // namespace app
