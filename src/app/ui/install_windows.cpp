/*
 * Passes calls on to the widgets and methods of the windows in a shared WindowSet: the main, busy,
 * XVM settings, settings and welcome windows. The class adds no state beyond its two references,
 * so the context and the set have to outlive it. Only enabling the main window depends on another
 * window's state; the other calls go straight to their target.
 */
#include "app/ui/install_windows.h"

#include "app/ui/busy_overlay.h"
#include "app/ui/welcome_window.h"
#include "app/ui/window_set.h"
#include "core/ui/settings_window.h"
#include "library/ui/main_window.h"
#include "support/ui/window_behaviour.h"
#include "xvm/ui/xvm_settings_window.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace app {

InstallWindows::InstallWindows(core::AppContext &context, WindowSet &windows)
    : m_context(context)
    , m_windows(windows)
{ }

void InstallWindows::setMainWindowEnabled(bool enabled)
{
    // A visible TForm14 keeps the main window disabled even when enabled is true. The lookup may
    // yield no window, and then the argument alone decides.
    QWidget *options = m_windows.byClassName(QStringLiteral("TForm14"));
    m_windows.main->setEnabled(enabled && !(options && options->isVisible()));
}

void InstallWindows::showWorkingIndicator(bool shown)
{
    m_windows.busy->setVisible(shown);
}

void InstallWindows::setInstallButtonEnabled(bool enabled)
{
    m_windows.main->installButton->setEnabled(enabled);
}

void InstallWindows::setDownloadSizeText(const QString &text)
{
    m_windows.main->downloadLabel->setText(text);
}

void InstallWindows::setSmallProgressMaximum(qint64 maximum)
{
    m_windows.main->setSmallProgressMaximumBytes(maximum);
}

void InstallWindows::setSmallProgress(qint64 value)
{
    m_windows.main->setSmallProgressBytes(value);
}

void InstallWindows::setUpdateProgress(int value, int maximum)
{
    // The maximum goes first because QProgressBar ignores a value outside its range: with an old
    // maximum of 10, setting 50 would be lost.
    support::setProgressMaximum(m_windows.main->updateProgress, maximum);
    m_windows.main->updateProgress->setValue(value);
}

void InstallWindows::setHeaderStatus(const QString &text)
{
    m_windows.main->statusLabel->setText(text);
}

void InstallWindows::setEntryChecked(const QString &modNumber, bool checked)
{
    m_windows.main->setEntryChecked(modNumber, checked);
}

void InstallWindows::refreshModList()
{
    m_windows.main->FillModList();
}

void InstallWindows::refreshDetails()
{
    m_windows.main->modListClicked();
}

void InstallWindows::closeXvmSettingsWindow()
{
    m_windows.xvmSettings->close();
}

void InstallWindows::closeSettingsWindow()
{
    // Hiding sends no close event to the window, unlike the close() used above.
    m_windows.settings->hide();
}

void InstallWindows::setWelcomeStatus(const QString &text)
{
    m_windows.welcome->showUpdateResult(text);
}

} // namespace app
