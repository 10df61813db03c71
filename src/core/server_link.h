#pragma once

#include "net/connection_set.h"
#include "net/fallback.h"

namespace core {

struct AppContext;

// Connects the program's main connection through the fallback chain, logging to the runtime
// log and keeping the windows responsive during the retry wait. UI thread only; workers hand
// it over with support::runOnUiThread. False: the caller's action ends silently.
bool ConnectMain(AppContext &context, net::FallbackVariant variant);

// Makes one of the windows' own connections ready for work in ServerRoot: reuses an open
// session (changing to ServerRoot also proves it is alive), otherwise connects with the main
// connection's account, which a server configuration or the fallback may have re-pointed. The
// fallback changes that account on the UI thread, so only the UI thread copies it: a worker
// connects with the account its connection has, copied (CopyAccountForWorker) before it started.
// Throws support::Error when the server cannot be reached.
void OpenAtServerRoot(AppContext &context, net::ConnectionId id);
// UI thread: the main connection's account onto id, for a worker about to start.
void CopyAccountForWorker(AppContext &context, net::ConnectionId id);

} // namespace core
