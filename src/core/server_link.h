#pragma once

#include "net/fallback.h"

namespace core {

struct AppContext;

// Connects the program's main connection through the fallback chain, logging to the runtime
// log and keeping the windows responsive during the retry wait. UI thread only; workers hand
// it over with support::runOnUiThread. False: the caller's action ends silently.
bool ConnectMain(AppContext &context, net::FallbackVariant variant);

} // namespace core
