#pragma once

#include <QString>

namespace platform {

// The Wine prefix the game runs in: $WINEPREFIX, else ~/.wine (Wine's own default).
QString winePrefix();

} // namespace platform
