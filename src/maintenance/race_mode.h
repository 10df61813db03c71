#pragma once

#include "net/transfer_channel.h"

#include <QObject>
#include <QString>
#include <atomic>

namespace core {
struct AppContext;
}

namespace maintenance {

// Race mode is on exactly while the game's res_mods holds the race package's version.txt.
bool raceModeOn(const QString &gameDir);
// The first line of a version.txt, or "VE" when it cannot be read.
QString raceVersionLabel(const QString &versionFile);

// Puts the user's own res_mods back from res_mods_vnb when race mode is off but its backup is
// still there. The backup is deleted only after it has been copied back completely.
void RestoreRaceBackup(core::AppContext &context);

// True when the local race package (DataDir\RaceMod) is the version the server announces.
bool RacePackageCurrent(const core::AppContext &context);

// Puts the local race package (everything in DataDir\RaceMod, race.zip included) into the game
// folder. With race mode on, the game's res_mods (an older package) is replaced and the player's
// backup res_mods_vnb stays; with race mode off, res_mods becomes res_mods_vnb first, and an
// existing res_mods_vnb (a backup not yet restored) refuses the switch so it is never
// overwritten. A copy that fails puts the player's res_mods back. Throws support::Error.
void InstallRacePackage(const core::AppContext &context);

// What race mode changes in its window and the others. The race mode window implements it;
// tests record it. UI thread only.
class RaceModeView
{
public:
    virtual ~RaceModeView() = default;
    virtual void setPleaseWaitVisible(bool visible) = 0;
    virtual void setApplyEnabled(bool enabled) = 0;
    virtual void setChoiceEnabled(bool enabled) = 0;
    virtual void showBusy(bool shown) = 0; // the "Varnok working..." overlay
    virtual void hideWelcome() = 0;
    virtual void endProgram() = 0;
};

// "Apply" of the race mode window and its downloadracemod thread, which fetches the race package
// on the window's own connection (ConnectionId::RaceMode) and reports into a transfer channel of
// its own. The context and the view must outlive a running download.
class RaceMode : public QObject
{
    Q_OBJECT
public:
    RaceMode(core::AppContext &context, RaceModeView &view, QObject *parent = nullptr);
    ~RaceMode() override;

    void Apply(bool enable);
    bool downloading() const { return m_downloading; }
    // "Speed: " + the speed of the running download; empty when none runs.
    QString speedText() const;

signals:
    // The downloadracemod thread ended, after the finish or the failure was shown.
    void downloadEnded(bool completed);

private:
    void disable();
    void enable();
    void downloadracemod();
    void Finish();
    void failed(const QString &logLine);

    core::AppContext &m_context;
    RaceModeView &m_view;
    net::TransferChannel m_channel;
    std::atomic_bool m_downloading {false};
};

} // namespace maintenance
