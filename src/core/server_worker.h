#pragma once

#include "net/connection_set.h"
#include "net/server_write.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <deque>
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
//
// On a console connection the signed index follows each action: what the action wrote on the
// server or removed from it (net::WriteJournal) gets its entries in Index.txt once the action
// has ended, also when it failed halfway, in one update under the operators' lock, signed with
// the operator's key ([secrets] indexKeyFile=). Without a key the operator is told that players
// who verify will refuse the change.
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

    using Failed = std::function<void(const QString &error)>;
    // False (and nothing runs) while another action runs. UI thread.
    bool start(const QString &what, Action action, Failed failed = {});
    // Runs the action now, or after those that run or wait (an operator's quick clicks run in
    // their order, none is lost). UI thread.
    void enqueue(const QString &what, Action action, Failed failed = {});
    // Closes the connection when idle (the window closed). UI thread.
    void disconnect();

    // For actions: the connection, ready in ServerRoot (an open session is reused).
    void openAtServerRoot();

    // Where the index update waits for the operators' lock (tests shorten it).
    void setLockTiming(net::LockTiming timing) { m_lockTiming = std::move(timing); }

signals:
    void busyChanged(bool busy);

private:
    struct Queued
    {
        QString what;
        Action action;
        Failed failed;
    };
    void run(const Queued &job);

    AppContext &m_context;
    net::ConnectionId m_id;
    std::atomic_bool m_busy {false};
    std::deque<Queued> m_queue;
    net::LockTiming m_lockTiming;
};

// The signed index after console writes done on id's connection (what its net::WriteJournal
// recorded): one update of the entries below ServerRoot, on that connection (opened again for
// it when the writes ended or lost the session, and left as it was found), with the operator's
// key. What went wrong goes to the log and to the operator. Any thread; throws nothing.
void KeepSignedIndexCurrent(AppContext &context, net::ConnectionId id, const QList<net::WriteJournal::Write> &writes,
    const net::LockTiming &timing = {});

} // namespace core
