#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <optional>

namespace core {
struct AppContext;
}

namespace maintenance {

// A replay of the player's: its file name as listed and the file itself, which may lie in a
// sub-folder of the replays folder.
struct UserReplay
{
    QString name;
    QString path;
};

// Every ".wotreplay" file in GameDir\replays and its sub-folders, in the order found; nullopt
// when there is no replays folder.
std::optional<QList<UserReplay>> FindUserReplays(const QString &gameDir);

// Starts the game with a replay: GameDir\WorldOfTanks.exe with the replay's path as the game
// sees it (a Windows path) as its only argument. False, after logging and showing why, when no
// drive of the game's reaches the file or the game cannot be started.
bool StartGameWithReplay(core::AppContext &context, const QString &replay);

// "Play replay" of the replay test window (playreplaythread): the player's replay is copied to
// DataDir\IMG\User.wotreplay, the server's test replay fetched to DataDir\IMG\server.wotreplay on
// the window's own connection (ConnectionId::Replay) unless the copy there has the server's size,
// and the game started with it. The transfer runs on a worker; the context must outlive it.
class ReplayTest : public QObject
{
    Q_OBJECT
public:
    explicit ReplayTest(core::AppContext &context, QObject *parent = nullptr);

    // False when a replay is still being started.
    bool PlayUserReplay(const QString &replayPath);
    bool PlayTestReplay();
    bool running() const { return m_running; }

    // The pause after a start before "Play replay" is offered again.
    static constexpr int PauseMs = 2000;

signals:
    // The action ended: ready (after the pause) when "Play replay" may be pressed again, false
    // when the server has no test replay (the button waits for another choice).
    void ended(bool ready);

private:
    void playreplaythread();
    void end(bool ready);

    core::AppContext &m_context;
    std::atomic_bool m_running {false};
};

} // namespace maintenance
