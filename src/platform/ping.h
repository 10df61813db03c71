#pragma once

#include <QHostAddress>
#include <optional>

// The parts of pingMilliseconds (platform.h), each usable on its own.
namespace platform {

// The host's first IPv4 address (a literal address or a name); nullopt when there is none.
std::optional<QHostAddress> resolveIPv4(const QString &host);

// Round trip of one ICMP echo, in milliseconds; nullopt when the system does not let us send
// one or no answer came within the timeout. Implemented once per OS.
std::optional<int> icmpEchoMilliseconds(const QHostAddress &address, int timeoutMs);

// Time a TCP connect to address:port takes, in milliseconds; nullopt when it fails.
std::optional<int> tcpConnectMilliseconds(const QHostAddress &address, quint16 port, int timeoutMs);

} // namespace platform
