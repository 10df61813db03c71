/*
 * Applies progress, status and button changes to the main and welcome windows. For the main
 * window's update bar, setting the maximum also returns it to 0; single steps then follow, and
 * filling it jumps to the end whatever number of steps was counted. The calls touch widgets
 * directly, so they have to be made on the UI thread.
 */
#include "app/ui/sync_windows.h"

#include "app/ui/welcome_window.h"
#include "app/ui/window_set.h"
#include "core/ui/settings_window.h"
#include "library/ui/main_window.h"
#include "support/ui/window_behaviour.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace app {

SyncWindows::SyncWindows(WindowSet &windows)
    : m_windows(windows)
{ }

void SyncWindows::setUpdateProgressMaximum(int maximum)
{
    support::setProgressMaximum(m_windows.main->updateProgress, maximum);
    m_windows.main->updateProgress->setValue(0);
}

void SyncWindows::advanceUpdateProgress()
{
    QProgressBar *bar = m_windows.main->updateProgress;
    // Extra steps are dropped: with a maximum of 3, a fourth call leaves the bar at 3.
    if (bar->value() < bar->maximum())
        bar->setValue(bar->value() + 1);
}

void SyncWindows::fillUpdateProgress()
{
    m_windows.main->updateProgress->setValue(m_windows.main->updateProgress->maximum());
}

void SyncWindows::showUpToDate(const QString &text)
{
    QLabel *label = m_windows.main->statusLabel;
    label->setText(text);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: rgb(190, 218, 252);"));
}

void SyncWindows::enableInstallAndStart()
{
    m_windows.main->installButton->setEnabled(true);
    m_windows.main->startButton->setEnabled(true);
}

void SyncWindows::bringMainWindowToFront()
{
    // An open window of one of these classes keeps its place in front, so the main window is not
    // raised over it. Classes without a window are skipped.
    for (const char *className : {"TForm16", "TForm3", "TForm6", "TForm4", "TForm14"}) {
        QWidget *window = m_windows.byClassName(QLatin1String(className));
        if (window && window->isVisible())
            return;
    }
    // A hidden main window stays hidden; this only changes the stacking order.
    if (m_windows.main->isVisible())
        m_windows.main->raise();
}

void SyncWindows::setWelcomeStatus(const QString &text)
{
    m_windows.welcome->showUpdateResult(text);
}

void SyncWindows::setWelcomeSpeed(const QString &text)
{
    m_windows.welcome->speedLabel->setText(text);
}

void SyncWindows::setWelcomeProgress(int value, int maximum)
{
    // Maximum before value, or a value above the old maximum would be ignored.
    support::setProgressMaximum(m_windows.welcome->progressBar, maximum);
    m_windows.welcome->progressBar->setValue(value);
}

void SyncWindows::enableLoadPresets()
{
    m_windows.welcome->presetButton->setEnabled(true);
}

void SyncWindows::setRaceButtonAvailable(bool available)
{
    // The welcome window creates this button disabled but not hidden, so both properties are set
    // here.
    m_windows.welcome->raceButton->setVisible(available);
    m_windows.welcome->raceButton->setEnabled(available);
}

void SyncWindows::resetSmallProgress()
{
    m_windows.main->smallProgress->setValue(0);
}

} // namespace app
