/*
 * Turns a round trip into label text and colour: 139 is lime, 140 to 250 yellow, 251 red; nullopt
 * stays hidden.
 */
#include "net/ping_display.h"

namespace net {

PingDisplay pingDisplay(std::optional<int> roundTripMs)
{
    if (!roundTripMs)
        return {};
    const int ms = *roundTripMs;
    QString colour = ms >= 140 ? QStringLiteral("yellow") : QStringLiteral("lime");
    if (ms > 250)
        colour = QStringLiteral("red");
    return {true, QStringLiteral("Ping:") + QString::number(ms), colour};
}

} // namespace net
