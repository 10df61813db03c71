/*
 * Turns the start-up's requests into calls on the windows held in a WindowSet and on a connection
 * monitor created here. The window pointers are used directly, so the set has to be filled before
 * the object is built; the bug report window alone is looked up by name and may be absent. Status
 * and Discord link go to both the welcome and the main window, so the two stay in step. Ending the
 * program is only asked for, through a signal on the shared context, and whoever listens there
 * does the work.
 */
#include "app/ui/startup_windows.h"

#include "admin/ui/admin_console_window.h"
#include "app/ui/server_message_window.h"
#include "app/ui/welcome_window.h"
#include "app/ui/window_set.h"
#include "core/app_context.h"
#include "core/ui/connection_monitor.h"
#include "core/ui/password_prompt.h"
#include "core/ui/settings_window.h"
#include "library/ui/main_window.h"
#include "maintenance/ui/race_mode_window.h"
#include "support/prompter.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace app {

// The bug report window comes with its own subsystem; until then the requests aimed at it only
// reach what exists.

StartupWindows::StartupWindows(core::AppContext &context, WindowSet &windows)
    : m_context(context)
    , m_windows(windows)
    , m_monitor(new core::ConnectionMonitor(context, windows.main))
{
    // Qt::Tool makes the monitor a floating window of its own; without a window flag, a widget
    // that has a parent is drawn inside that parent.
    m_monitor->setWindowFlag(Qt::Tool);
}

bool StartupWindows::askPassword(const QString &caption, const QString &label, const QString &expected)
{
    m_windows.passwordPrompt->setPrompt(caption, label);
    return m_windows.passwordPrompt->waitForPassword(expected);
}

// The second AdminAccess argument is true just for the Admin role with serverFileOnly false; Admin
// with serverFileOnly true gets false. The console receives the access object first, and the main
// window then takes its administrator flag from that same object, so both work from one decision.
void StartupWindows::applyAdminUi(AdminRole role, bool, bool serverFileOnly)
{
    // AdminMode is not asked: the extended log raises it too, and that opens nothing.
    const admin::AdminAccess access(role, role == AdminRole::Admin && !serverFileOnly);
    m_windows.adminConsole->logic().setAccess(access);
    m_windows.main->setAdminRole(role, access.fullAdministrator());
    // The "Development" tab stays hidden for every role.
    m_windows.settings->tabs()->setTabVisible(core::SettingsWindow::DevelopmentTab, false);
}

void StartupWindows::minimiseMainWindow()
{
    // A main window not entered yet stays unmapped: minimising it would give it a task-bar
    // entry through which the player could open it before "enter Varnok".
    if (m_windows.main->isVisible())
        m_windows.main->showMinimized();
}

void StartupWindows::bringMainWindowToFront()
{
    // raise() only changes the stacking order and would not show a hidden window, so a main window
    // that is not visible is left as it is.
    if (m_windows.main->isVisible())
        m_windows.main->raise();
}

QString StartupWindows::mainWindowCaption() const
{
    return m_windows.main->windowTitle();
}

void StartupWindows::setMainWindowCaption(const QString &caption)
{
    m_windows.main->setWindowTitle(caption);
}

void StartupWindows::showServerMessage(const StartMessage &message)
{
    m_windows.serverMessage->showMessage(message.text, message.picturePath);
}

void StartupWindows::closeServerMessage()
{
    // hide() sends no close event, so the window's closeEvent, which can ask for the program to
    // end, does not run when the start-up takes the message away.
    m_windows.serverMessage->hide();
}

// Leaves the player with the server message: the welcome window's ways onward are disabled and the
// main window loses its start and install buttons. The message text itself is not set here; it is
// whatever showServerMessage filled in before.
void StartupWindows::showServerBlocked()
{
    WelcomeWindow *welcome = m_windows.welcome;
    for (QPushButton *button :
        {welcome->enterButton, welcome->skinButton, welcome->presetButton, welcome->fakeFocusButton})
        button->setEnabled(false);
    m_windows.main->startButton->hide();
    m_windows.main->installButton->hide();
    // Qt hides a window whose flags are changed, so the flag has to be set before show(); in the
    // reverse order the message would vanish again.
    m_windows.serverMessage->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_windows.serverMessage->show();
    m_windows.serverMessage->raise();
}

void StartupWindows::setBlockedLinks(const QString &homepage, const QString &discord)
{
    m_windows.serverMessage->setBlockedLinks(homepage, discord);
}

// Closes the normal ways in before the race window appears: presets and enter are disabled, and
// the settings image, being a label with a click filter, is hidden.
void StartupWindows::showRaceMode(const QString &versionLabel)
{
    WelcomeWindow *welcome = m_windows.welcome;
    welcome->presetButton->setEnabled(false);
    welcome->enterButton->setEnabled(false);
    welcome->settingsImage->hide();
    m_windows.raceMode->showFor(true, versionLabel);
}

bool StartupWindows::raceModeShowing() const
{
    return m_windows.raceMode->isVisible();
}

void StartupWindows::showBugReport()
{
    // The lookup goes by object name and gives null when no window carries it; the request then
    // does nothing.
    if (QWidget *bugReport = m_windows.byClassName(QStringLiteral("TForm9"))) {
        bugReport->show();
        bugReport->raise();
    }
}

void StartupWindows::setCategoryColumns(int columns)
{
    m_windows.main->setCategoryColumns(columns);
}

void StartupWindows::setStatus(const QString &text, const QString &link)
{
    m_windows.welcome->setStatus(text, link);
    m_windows.main->setStatusBar(text, link);
}

void StartupWindows::showStartupError(const QString &text)
{
    // The empty link replaces any earlier one, so a click on the error text opens nothing.
    m_windows.welcome->setStatus(text, QString());
}

void StartupWindows::setDonation(const QString &text, const QString &link)
{
    m_windows.welcome->setDonation(text, link);
}

void StartupWindows::setDiscordLink(const QString &link)
{
    m_windows.welcome->setDiscordLink(link);
    m_windows.main->setDiscordLink(link);
}

void StartupWindows::showServerSettingsToAdmin(const QStringList &serverSettings)
{
    m_windows.adminConsole->setServerSettings(serverSettings);
}

// Shows the path as it stands in the settings, a line break and the translated text, then leads
// the user to the tab where the path is changed. Unlike the minimise and raise requests, this one
// shows the main window even if it was not visible before.
void StartupWindows::reportWrongGamePath()
{
    core::SettingsWindow *settings = m_windows.settings;
    settings->showMessage(settings->general()->gamePath->currentText() + QLatin1Char('\n')
        + m_context.uiTexts[core::UiTexts::WrongWotPath]);
    // The tab is chosen before show(), so the settings window appears with the right page already
    // in front.
    settings->tabs()->setCurrentIndex(core::SettingsWindow::SettingsTab);
    m_windows.main->showNormal();
    settings->show();
    settings->markRestartNeeded(true);
}

void StartupWindows::startConnectionWatchdog()
{
    m_monitor->startWatch();
}

void StartupWindows::disableStartGame()
{
    m_windows.main->startButton->setEnabled(false);
}

void StartupWindows::enableUninstallLock()
{
    m_windows.settings->uninstall()->releaseLock();
}

void StartupWindows::endProgram()
{
    emit m_context.requests.endProgram();
}

} // namespace app
