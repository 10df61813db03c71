#pragma once

#include <QString>

#include <optional>

namespace net {

// What the welcome and main windows show for one ping measurement.
struct PingDisplay
{
    bool visible = false; // both labels hide when the measurement failed
    QString text; // "Ping:42"
    QString colour; // the welcome label's colour, an SVG colour name for QColor
};

// roundTripMs: platform::pingMilliseconds() to the built-in server host
// (never a server configuration's), nullopt on error.
PingDisplay pingDisplay(std::optional<int> roundTripMs);

} // namespace net
