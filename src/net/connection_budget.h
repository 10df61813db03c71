#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace net {

class FtpConnection;

// The control connections the program holds open to each server at once. A server that allows
// fewer per client address than the program would use refuses a login with 421 (which libcurl
// reports as a time-out). The budget then takes the number of connections that server accepted
// as its limit, says so once, and from then on a connection that wants to open waits for one to
// close, closing one that sits idle for it, instead of failing. Extra connections (the helpers
// of a download pool) never wait: when the server has no room they are not opened, so the pool
// shrinks, down to the activity's own connection.
//
// One budget is shared by every connection of the program; all members are thread-safe.
class ConnectionBudget
{
public:
    // Receives the one line that tells a server's limit.
    void setReport(std::function<void(const QString &line)> report);

    // A session of `connection` to server ("host:port") is about to open. False for an extra
    // connection when the server has no room; the others wait until it has. Waiting on the
    // application's main thread keeps its events flowing: workers hand work over to it.
    bool open(FtpConnection *connection, const QString &server, bool extra);
    // The session closed; safe to call for one that never opened.
    void closed(FtpConnection *connection);
    // The server refused the login of a session that open() let through (and that closed since):
    // the first time, the connections still open to it are as many as it allows (at least one).
    void refused(const QString &server);

    // 0 while unknown.
    int limit(const QString &server) const;

    // Waits a moment; on the application's main thread its events go on meanwhile.
    static void pause(std::chrono::milliseconds duration);

private:
    struct Server
    {
        QList<FtpConnection *> open;
        int limit = 0;
        bool reported = false;
    };
    bool hasRoom(const Server &server) const { return server.limit == 0 || server.open.size() < server.limit; }
    bool closeAnIdleOne(Server &server);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QHash<QString, Server> m_servers;
    QHash<FtpConnection *, QString> m_serverOf;
    std::function<void(const QString &)> m_report;
};

} // namespace net
