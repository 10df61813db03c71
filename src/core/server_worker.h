#pragma once

#include "net/connection_set.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

namespace core {

struct AppContext;

// One server action at a time on a worker thread, with a connection that only this worker
// uses, so that a window's server work never blocks its window and never shares a connection
// with another activity. The connection gets the main connection's account on the UI thread
// before each action starts (the fallback may have re-pointed it).
//
// An action returns what runs on the UI thread once the worker is free again (may be empty).
// A support::Error it lets out ends it: the error goes to the runtime log ("ERROR: " + what +
// ": " + text) and to the prompter, then failed (when given) runs on the UI thread. The
// context must outlive the object; destroying it while busy waits for the action to end.
class ServerWorker : public QObject
{
    Q_OBJECT
public:
    using Report = std::function<void()>;
    using Action = std::function<Report(net::FtpConnection &ftp)>;

    ServerWorker(AppContext &context, net::ConnectionId id, QObject *parent = nullptr);
    ~ServerWorker() override;

    bool busy() const { return m_busy; }
    net::ConnectionId connectionId() const { return m_id; }

    // False (and nothing runs) while another action runs. UI thread.
    bool start(const QString &what, Action action, std::function<void(const QString &error)> failed = {});
    // Closes the connection when idle (the window closed). UI thread.
    void disconnect();

    // For actions: the connection, ready in ServerRoot (an open session is reused).
    void openAtServerRoot();

signals:
    void busyChanged(bool busy);

private:
    AppContext &m_context;
    net::ConnectionId m_id;
    std::atomic_bool m_busy {false};
};

} // namespace core
