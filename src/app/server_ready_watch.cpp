#include "app/server_ready_watch.h"

#include "core/app_context.h"
#include "net/connection_set.h"
#include "support/error.h"
#include "support/threads.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace app {

ServerReadyCheck checkServerReady(core::AppContext &context, const QString &chosenSound)
{
    net::FtpConnection &ftp = context.connections.connection(net::ConnectionId::ServerMessage);
    const QString defaultSound = context.dataFile(QStringLiteral("defservready.mp3"));
    ServerReadyCheck result;
    try {
        ftp.connect();
        ftp.changeDirectory(context.ServerRoot);
        if (!QFileInfo::exists(defaultSound)) {
            if (const qint64 size = ftp.size(QStringLiteral("defservready.mp3")); size > 0)
                ftp.get(QStringLiteral("defservready.mp3"), defaultSound, net::Download::file(size));
        }
        // An empty start message is no message, as at start-up.
        result.ready = ftp.size(QStringLiteral("startmessage.txt")) <= 0;
    } catch (const support::Error &) {
        // The server is often down for the very maintenance being waited out: the next tick
        // tries again, so a failure is not worth a log line each minute.
    }
    ftp.disconnect();

    if (result.ready) {
        if (!chosenSound.isEmpty() && QFileInfo(chosenSound).isFile())
            result.sound = chosenSound;
        else if (QFileInfo(defaultSound).isFile())
            result.sound = defaultSound;
    }
    return result;
}

bool ServerReadyWatch::start(const QString &chosenSound, std::function<void(const QString &sound)> onReady)
{
    if (m_running->exchange(true))
        return false;
    // A server configuration redirects the main connection to its own account and server;
    // the look at the blocked server must go where the start-up went.
    m_context.connections.copyAccountFrom(net::ConnectionId::Main, net::ConnectionId::ServerMessage);
    support::startWorker(QStringLiteral("updatenotification"),
        [running = m_running, &context = m_context, chosenSound, onReady = std::move(onReady)] {
            const auto finished = qScopeGuard([&] { *running = false; });
            const ServerReadyCheck check = checkServerReady(context, chosenSound);
            if (check.ready)
                support::runOnUiThread([&] { onReady(check.sound); });
        });
    return true;
}

} // namespace app
