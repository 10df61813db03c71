#include "core/server_link.h"

#include "core/app_context.h"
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

} // namespace core
