#include "library/details_connection.h"

#include "core/app_context.h"
#include "core/server_link.h"
#include "support/error.h"

namespace library {

net::FtpConnection &ConnectDetails(core::AppContext &context)
{
    try {
        core::OpenAtServerRoot(context, net::ConnectionId::Details);
    } catch (const support::Error &) {
        // The steps that need the server report the failure with their own log lines.
    }
    return context.connections.connection(net::ConnectionId::Details);
}

} // namespace library
