/*
 * Joins the program's shared context to the network layer. ConnectMain packs the context's log,
 * signals, backup address and flags into the environment the fallback chain works with, and
 * returns the chain's result. The other two functions serve further connections, which take over
 * the main connection's account before they connect.
 */
#include "core/server_link.h"

#include "core/app_context.h"
#include "support/error.h"
#include "support/threads.h"

#include <QElapsedTimer>

namespace core {

bool ConnectMain(AppContext &context, net::FallbackVariant variant)
{
    const net::FallbackEnvironment environment {
        .log = [&context](const QString &line) { context.log.LogLine(line); },
        .showLog = [&context] { context.log.requestShow(); },
        .enableMainWindow = [&context] { emit context.requests.enableMainWindow(); },
        .pause =
            [](int ms) {
                // Waits by polling a condition through waitUntil instead of blocking the thread in
                // one sleep, so the pause can run on the UI thread.
                QElapsedTimer elapsed;
                elapsed.start();
                support::waitUntil([&elapsed, ms] { return elapsed.elapsed() >= ms; }, 20);
            },
        .backupDnsHost = context.builtin.backupDnsHost,
        .backupHost = context.builtin.backupHost,
        .backupPort = quint16(context.builtin.backupPort),
        .serverRoot = context.ServerRoot,
        .connectedFlag = context.flags.ConnectedFlag,
        .connectionFailedFlag = context.flags.ConnectionFailedFlag,
    };
    return net::ConnectWithFallback(variant, context.connections, environment);
}

void OpenAtServerRoot(AppContext &context, net::ConnectionId id)
{
    net::FtpConnection &ftp = context.connections.connection(id);
    if (ftp.isConnected()) {
        try {
            ftp.changeDirectory(context.ServerRoot);
            return;
        } catch (const support::Error &) {
            // After closing the dead session, control falls through to the connect path below, as
            // if the connection had never been open.
            ftp.disconnect(); // the server ended the idle session
        }
    }
    if (support::onUiThread())
        context.connections.copyAccountFrom(net::ConnectionId::Main, id);
    ftp.connect();
    // Outside the try block, so a failure on the fresh session reaches the caller and is not
    // retried.
    ftp.changeDirectory(context.ServerRoot);
}

void CopyAccountForWorker(AppContext &context, net::ConnectionId id)
{
    context.connections.copyAccountFrom(net::ConnectionId::Main, id);
}

} // namespace core
