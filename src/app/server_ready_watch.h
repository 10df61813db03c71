#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace core {
struct AppContext;
}

namespace app {

struct ServerReadyCheck
{
    bool ready = false; // startmessage.txt is gone from the server (or empty)
    QString sound; // when ready: the file to play, empty when there is none
};

// One look at a blocked server over the server message window's own connection: connects,
// enters ServerRoot, fetches defservready.mp3 into DataDir when it is missing there and the
// server has it, and asks whether startmessage.txt is still there. Always disconnects.
// Blocking: run it off the UI thread. A server that cannot be reached is simply not ready yet.
// The sound is chosenSound when that file exists, else the default tone.
ServerReadyCheck checkServerReady(core::AppContext &context, const QString &chosenSound);

// Runs checkServerReady on a self-freeing worker ("updatenotification"), one at a time: the
// connection it uses is not thread-safe, and a slow server can take longer than a tick.
class ServerReadyWatch
{
public:
    explicit ServerReadyWatch(core::AppContext &context)
        : m_context(context)
    { }

    // Starts a check unless one is still running (then returns false), on the main connection's
    // account and transport security (UI thread). When the server is ready, onReady gets the
    // sound on the UI thread before the check counts as finished. The worker does not use this
    // object, so the watch may go away while a check runs; onReady must itself make sure its
    // target still exists.
    bool start(const QString &chosenSound, std::function<void(const QString &sound)> onReady);
    bool running() const { return *m_running; }

private:
    core::AppContext &m_context;
    std::shared_ptr<std::atomic_bool> m_running = std::make_shared<std::atomic_bool>(false);
};

} // namespace app
