#pragma once

namespace core {
struct AppContext;
}

namespace net {
class FtpConnection;
}

namespace library {

// The details connection ("Mainform Connection 6"), connected with the main connection's account
// and moved into ServerRoot; a session that died is opened again. Failures are left to the
// steps that use the connection, which report them with their own log lines. UI thread only.
net::FtpConnection &ConnectDetails(core::AppContext &context);

} // namespace library
