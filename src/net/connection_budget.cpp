#include "net/connection_budget.h"

#include "net/ftp_connection.h"

#include <QCoreApplication>
#include <QThread>

#include <thread>

namespace net {

namespace {

// A connection that has been idle this long may be closed for one that waits; one that is
// merely between two requests of a running activity is left alone.
constexpr auto IdleEnough = std::chrono::milliseconds(250);
constexpr auto WaitSlice = std::chrono::milliseconds(20);

bool onMainThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

void ConnectionBudget::setReport(std::function<void(const QString &)> report)
{
    const std::lock_guard lock(m_mutex);
    m_report = std::move(report);
}

bool ConnectionBudget::open(FtpConnection *connection, const QString &server, bool extra)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        Server &state = m_servers[server];
        if (hasRoom(state) || (!extra && closeAnIdleOne(state))) {
            state.open.append(connection);
            m_serverOf.insert(connection, server);
            return true;
        }
        if (extra)
            return false;
        if (onMainThread()) {
            lock.unlock();
            QCoreApplication::processEvents(QEventLoop::AllEvents, int(WaitSlice.count()));
            lock.lock();
            m_changed.wait_for(lock, std::chrono::milliseconds(1));
        } else {
            m_changed.wait_for(lock, WaitSlice);
        }
    }
}

void ConnectionBudget::closed(FtpConnection *connection)
{
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_serverOf.constFind(connection);
        if (found == m_serverOf.constEnd())
            return;
        m_servers[*found].open.removeOne(connection);
        m_serverOf.erase(found);
    }
    m_changed.notify_all();
}

void ConnectionBudget::refused(const QString &server)
{
    std::function<void(const QString &)> report;
    int limit = 0;
    {
        const std::lock_guard lock(m_mutex);
        Server &state = m_servers[server];
        // The server accepted those still open. A later refusal says nothing new: the server may
        // still count a connection of ours that closed a moment ago, and waiting fixes that.
        if (state.limit == 0)
            state.limit = std::max<int>(1, int(state.open.size()));
        limit = state.limit;
        if (!state.reported) {
            state.reported = true;
            report = m_report;
        }
    }
    if (report)
        report(QStringLiteral("INFO: The server allows %1 connection%2 at once from this address; the transfers "
                              "share %3")
                   .arg(limit)
                   .arg(limit == 1 ? QString() : QStringLiteral("s"))
                   .arg(limit == 1 ? QStringLiteral("it") : QStringLiteral("them")));
}

void ConnectionBudget::pause(std::chrono::milliseconds duration)
{
    const auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until) {
        if (onMainThread())
            QCoreApplication::processEvents(QEventLoop::AllEvents, int(WaitSlice.count()));
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            WaitSlice, std::max<std::chrono::steady_clock::duration>(until - std::chrono::steady_clock::now(), {})));
    }
}

int ConnectionBudget::limit(const QString &server) const
{
    const std::lock_guard lock(m_mutex);
    return m_servers.value(server).limit;
}

// Called with m_mutex held. The connection's own lock is only tried, so this never waits for
// a connection at work (which may itself be waiting for this mutex to close).
bool ConnectionBudget::closeAnIdleOne(Server &state)
{
    for (FtpConnection *candidate : std::as_const(state.open)) {
        if (candidate->closeIfIdle(IdleEnough)) {
            state.open.removeOne(candidate);
            m_serverOf.remove(candidate);
            return true;
        }
    }
    return false;
}

} // namespace net
