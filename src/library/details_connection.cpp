#include "library/details_connection.h"

#include "core/app_context.h"
#include "support/error.h"

namespace library {

net::FtpConnection &ConnectDetails(core::AppContext &context)
{
    net::FtpConnection &ftp = context.connections.connection(net::ConnectionId::Details);
    const auto open = [&] {
        // The details connection follows the main connection's account, which a server
        // configuration or the fallback may have re-pointed.
        context.connections.copyAccountFrom(net::ConnectionId::Main, net::ConnectionId::Details);
        ftp.connect();
        ftp.changeDirectory(context.ServerRoot);
    };
    try {
        if (ftp.isConnected())
            ftp.changeDirectory(context.ServerRoot); // also proves that the session is still alive
        else
            open();
    } catch (const support::Error &) {
        try {
            ftp.disconnect();
            open();
        } catch (const support::Error &) { }
    }
    return ftp;
}

} // namespace library
