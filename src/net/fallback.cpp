/*
 * Brings the main connection up through a fixed chain of four attempts and then enters the server
 * folder. ConnectWithFallback resets the start-up flags or returns early, connectChain runs the
 * attempts, and Attempt turns each thrown error into a result and a text for the log. Between
 * attempts the chain logs first and repoints afterwards, because the log line reads the port from
 * the connection's current settings. Logging, waiting and window work go through the environment's
 * callbacks.
 */
#include "net/fallback.h"

#include "net/connection_set.h"
#include "support/error.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

namespace net {

namespace {

// The system's short date and long time, as the log history stamps a run.
QString timestamp()
{
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(now.time(), QLocale::LongFormat);
}

// Lets the log window show the line just written before the next connect
// attempt blocks this thread.
void processMessages()
{
    // Event handlers run inside this call, in the middle of the chain; no request of the main
    // connection is in flight at that point.
    QCoreApplication::processEvents();
}

// Wraps one connection for the whole chain. It holds a reference, so after a repoint the same
// object tries the new host.
class Attempt
{
public:
    explicit Attempt(FtpConnection &connection)
        : m_connection(connection)
    { }

    // Only support::Error counts as a failed attempt; another exception leaves the chain. A
    // success doesn't clear the old text, so error() has meaning only after false.
    bool connect()
    {
        try {
            m_connection.connect();
            return true;
        } catch (const support::Error &error) {
            m_error = error.text();
            return false;
        }
    }
    const QString &error() const { return m_error; }
    // The error text and the port the failed attempt used, as every step after
    // the first reports them.
    QString errorAndPort(const QString &rest) const
    {
        // Reads the port at the time of the call. With the default ports, logging attempt 3 after
        // the switch to the backup server would show 7892 instead of the 7891 it used.
        return m_error + QStringLiteral("    (Port: ") + QString::number(m_connection.settings().port) + rest;
    }

private:
    FtpConnection &m_connection;
    QString m_error;
};

// The chain of connect attempts; true once the main connection is up.
bool connectChain(bool startup, ConnectionSet &connections, const FallbackEnvironment &env)
{
    Attempt attempt(connections.main());
    if (attempt.connect())
        return true;

    env.log(startup ? QStringLiteral("Connection Error 1: ") + timestamp() + QStringLiteral("  ") + attempt.error()
                + QStringLiteral(" (Module FVSH) will try again in 1 second....")
                    : QStringLiteral("Connection Error: ") + timestamp() + QStringLiteral("  ") + attempt.error()
                + QStringLiteral(" (Module FV) try again...."));
    // Gives a brief outage time to pass. The later attempts go to another host name and don't
    // wait.
    env.pause(1000);
    processMessages();
    if (attempt.connect())
        return true;

    env.log(QStringLiteral("Connection Error 2: ")
        + attempt.errorAndPort(
            startup ? QStringLiteral(") try now Backup DNS") : QStringLiteral("), try now backup dns....")));
    // From the second failure on the user has to see what happens, so the window is enabled and
    // the log opened before the next blocking attempt.
    env.enableMainWindow();
    env.showLog();
    processMessages();
    connections.repointToBackupDns(env.backupDnsHost);
    if (attempt.connect()) {
        if (startup)
            env.log(QStringLiteral("INFO: Connected to MAIN SERVER over Backup DNS"));
        return true;
    }

    env.log(QStringLiteral("Connection Error 3: Backup DNS: ")
        + attempt.errorAndPort(
            startup ? QStringLiteral("), try now backup SERVER....") : QStringLiteral("), try now backup Server....")));
    processMessages();
    env.enableMainWindow();
    processMessages();
    connections.repointToBackupServer(env.backupHost, env.backupPort);
    // serverRoot refers to the caller's string, so it can be written through the const
    // environment. It is set before the attempt and stays changed even if that attempt fails.
    if (startup)
        env.serverRoot = BackupServerRoot;
    if (attempt.connect()) {
        if (startup)
            env.log(QStringLiteral("INFO: Connected to BACKUP SERVER"));
        return true;
    }

    env.log(QStringLiteral("Connection Error 4: ")
        + attempt.errorAndPort(QStringLiteral("), ALL CONNECTIONS FAIL ! Varnok Server DOWN / Check you "
                                              "Internet Connection / Try again later")));
    env.enableMainWindow();
    // Set only when all four attempts failed.
    if (startup)
        env.connectionFailedFlag = true;
    return false;
}

} // namespace

bool ConnectWithFallback(FallbackVariant variant, ConnectionSet &connections, const FallbackEnvironment &env)
{
    const bool startup = variant == FallbackVariant::FVSH;
    FtpConnection &main = connections.main();
    if (startup) {
        env.connectionFailedFlag = false;
        env.connectedFlag = false;
    } else if (main.isConnected()) {
        // Skips the folder change too, leaving the session in its current folder.
        return true;
    }

    // At start-up a connection that is already up skips the chain but still enters serverRoot
    // below.
    if (!main.isConnected() && !connectChain(startup, connections, env))
        return false;

    try {
        main.changeDirectory(env.serverRoot);
    } catch (const support::Error &) {
        // At start-up both flags are false on this path, which tells a folder that could not be
        // entered from a server that could not be reached.
        env.enableMainWindow();
        env.log(QStringLiteral("ERROR: Read Server Directory...ERROR!"));
        env.showLog();
        return false;
    }
    // Set last, so it means connected and inside serverRoot.
    if (startup)
        env.connectedFlag = true;
    return true;
}

} // namespace net
