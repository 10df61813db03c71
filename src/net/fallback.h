#pragma once

#include <QString>

#include <atomic>
#include <functional>

namespace net {

class ConnectionSet;

enum class FallbackVariant {
    FVSH, // start-up: sets the connected/failed flags, logs the "INFO: Connected" lines
    FV, // every later connect: returns at once when the main connection is up
};

// What ConnectWithFallback needs from the program around it. Every callback
// is required.
struct FallbackEnvironment
{
    std::function<void(const QString &line)> log;
    std::function<void()> showLog;
    // The caller leaves the main window alone while the options window shows.
    std::function<void()> enableMainWindow;
    // The one wait before the retry; it must keep windows responsive.
    std::function<void(int ms)> pause;
    QString backupDnsHost;
    QString backupHost;
    quint16 backupPort = 7892;
    QString &serverRoot; // FVSH changes it on a switch to the backup server
    std::atomic_bool &connectedFlag; // FVSH only
    std::atomic_bool &connectionFailedFlag; // FVSH only
};

// The server folder used after a switch to the backup server.
inline const QString BackupServerRoot = QStringLiteral("/Backup/Brelan4/Varnok");

// Connects the main connection, trying the main server twice, then the same
// server under the backup DNS name, then the backup server (each switch
// re-points every connection that follows the main server, for the rest of
// the run), and enters serverRoot. Every failure is logged; false means the
// caller's action ends without further messages. Runs on the UI thread.
bool ConnectWithFallback(FallbackVariant variant, ConnectionSet &connections, const FallbackEnvironment &env);

} // namespace net
