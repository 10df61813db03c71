#include "platform/ping.h"

#include "platform/platform.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QTcpSocket>

namespace platform {

std::optional<QHostAddress> resolveIPv4(const QString &host)
{
    for (const QHostAddress &address : QHostInfo::fromName(host).addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address;
    }
    return std::nullopt;
}

std::optional<int> tcpConnectMilliseconds(const QHostAddress &address, quint16 port, int timeoutMs)
{
    QTcpSocket socket;
    QElapsedTimer timer;
    timer.start();
    socket.connectToHost(address, port);
    if (!socket.waitForConnected(timeoutMs))
        return std::nullopt;
    const int elapsed = int(timer.elapsed());
    socket.abort();
    return elapsed;
}

std::optional<int> pingMilliseconds(const QString &host, quint16 port, int timeoutMs)
{
    const auto address = resolveIPv4(host);
    if (!address)
        return std::nullopt;
    if (const auto echo = icmpEchoMilliseconds(*address, timeoutMs))
        return echo;
    // Many systems do not let ordinary users send ICMP, and some hosts drop it. The connect
    // gets a timeout of its own, so a dropped echo can make the whole call take twice as long.
    return tcpConnectMilliseconds(*address, port, timeoutMs);
}

} // namespace platform
