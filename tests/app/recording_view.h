/*
 * Replaces the windows behind the start-up sequence with plain fields that a test reads
 * afterwards. Calls recorded in events keep their order as short strings, while the other recorded
 * calls set a field that holds just the latest value. The password, caption and race mode queries
 * answer from state that the test or an earlier call has set.
 */
#pragma once

#include "app/startup.h"

#include <QStringList>

// A start-up view that records what the sequence asked of the windows and answers the
// password prompts from a script.
class RecordingView : public app::StartupView
{
public:
    QStringList events;
    QStringList passwordsToType; // typed into the next prompts; none left means "X"
    QString caption = app::VersionIdentity;
    QString status, donation, discord, homepage, blockedDiscord, raceVersion;
    int columns = 0;
    bool blocked = false, ended = false, raceShowing = false;

    bool askPassword(const QString &title, const QString &label, const QString &expected) override
    {
        // Recorded before the answer is worked out, so a prompt shows up in events even when it is
        // cancelled.
        events << "password:" + title + "|" + label;
        if (passwordsToType.isEmpty())
            return false;
        // Each prompt uses up one entry, right or wrong. With "bad" and "good" queued and "good"
        // expected, the first prompt fails and the second succeeds.
        return passwordsToType.takeFirst() == expected;
    }
    void applyAdminUi(app::AdminRole, bool adminMode, bool serverFileOnly) override
    {
        // The role is not recorded. The flags appear as digits, so admin mode without the server
        // file only gives "admin:1:0".
        events << QString("admin:%1:%2").arg(adminMode).arg(serverFileOnly);
    }
    void minimiseMainWindow() override { events << "minimise"; }
    void bringMainWindowToFront() override { events << "front"; }
    QString mainWindowCaption() const override { return caption; }
    void setMainWindowCaption(const QString &text) override { caption = text; }
    void showServerMessage(const app::StartMessage &message) override { events << "message:" + message.text.join('|'); }
    void closeServerMessage() override { events << "closeMessage"; }
    void showServerBlocked() override { blocked = true; }
    void setBlockedLinks(const QString &home, const QString &disc) override
    {
        homepage = home;
        blockedDiscord = disc;
    }
    void showRaceMode(const QString &version) override
    {
        // Makes raceModeShowing() true from here on; no method of this class sets it back.
        raceShowing = true;
        raceVersion = version;
    }
    bool raceModeShowing() const override { return raceShowing; }
    void showBugReport() override { events << "bugReport"; }
    void setCategoryColumns(int n) override { columns = n; }
    void setStatus(const QString &text, const QString &) override { status = text; }
    void setDonation(const QString &text, const QString &) override { donation = text; }
    void setDiscordLink(const QString &link) override { discord = link; }
    void showServerSettingsToAdmin(const QStringList &) override { }
    void showStartupError(const QString &text) override { events << "startupError:" + text; }
    void reportWrongGamePath() override { events << "wrongGamePath"; }
    void startConnectionWatchdog() override { events << "watchdog"; }
    // Leaves no trace, so a test cannot tell from this view whether the call was made.
    void disableStartGame() override { }
    void enableUninstallLock() override { }
    void endProgram() override { ended = true; }
};
