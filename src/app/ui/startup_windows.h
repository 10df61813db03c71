/*
 * Declares the start-up's view as seen by the real windows: the start-up calls the StartupView
 * interface, and this class passes the calls on to a WindowSet. It holds references and a monitor
 * pointer but no copies of window state, so questions such as the caption or whether race mode is
 * showing are answered from the windows themselves.
 */
#pragma once

#include "app/startup.h"

namespace core {
class ConnectionMonitor;
}

namespace app {

struct WindowSet;

// The start-up's requests carried out on the program's windows.
class StartupWindows : public StartupView
{
public:
    // windows.main must already be set, because the constructor hands it to the connection
    // monitor.
    StartupWindows(core::AppContext &context, WindowSet &windows);

    bool askPassword(const QString &caption, const QString &label, const QString &expected) override;
    void applyAdminUi(AdminRole role, bool adminMode, bool serverFileOnly) override;
    void minimiseMainWindow() override;
    void bringMainWindowToFront() override;
    QString mainWindowCaption() const override;
    void setMainWindowCaption(const QString &caption) override;
    void showServerMessage(const StartMessage &message) override;
    void closeServerMessage() override;
    void showServerBlocked() override;
    void setBlockedLinks(const QString &homepage, const QString &discord) override;
    void showRaceMode(const QString &versionLabel) override;
    bool raceModeShowing() const override;
    void showBugReport() override;
    void setCategoryColumns(int columns) override;
    void setStatus(const QString &text, const QString &link) override;
    void setDonation(const QString &text, const QString &link) override;
    void setDiscordLink(const QString &link) override;
    void showServerSettingsToAdmin(const QStringList &serverSettings) override;
    void showStartupError(const QString &text) override;
    void reportWrongGamePath() override;
    void startConnectionWatchdog() override;
    void disableStartGame() override;
    void enableUninstallLock() override;
    void endProgram() override;

private:
    core::AppContext &m_context;
    // A reference, so the set must outlive this object; a pointer replaced in the set later is
    // seen by the next call.
    WindowSet &m_windows;
    core::ConnectionMonitor *m_monitor;
};

} // namespace app
