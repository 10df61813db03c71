#include "platform/ping.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cerrno>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

class SocketHandle
{
public:
    explicit SocketHandle(int fd)
        : m_fd(fd)
    { }
    ~SocketHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SocketHandle(const SocketHandle &) = delete;
    SocketHandle &operator=(const SocketHandle &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// The Internet checksum (RFC 1071) over big-endian 16-bit words.
quint16 internetChecksum(const unsigned char *data, size_t size)
{
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += quint32(data[i] << 8 | data[i + 1]);
    if (size % 2)
        sum += quint32(data[size - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

void putBigEndian(unsigned char *at, quint16 value)
{
    at[0] = value >> 8;
    at[1] = value & 0xff;
}

quint16 bigEndianAt(const unsigned char *at)
{
    return quint16(at[0] << 8 | at[1]);
}

std::optional<int> echo(int fd, bool rawSocket, quint32 address, int timeoutMs)
{
    sockaddr_in target {};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(address);

    // Type, code, checksum, identifier, sequence number, then some payload.
    unsigned char request[32] = {ICMP_ECHO, 0};
    const quint16 identifier = quint16(QRandomGenerator::global()->generate());
    const quint16 sequence = 1;
    putBigEndian(request + 4, identifier);
    putBigEndian(request + 6, sequence);
    putBigEndian(request + 2, internetChecksum(request, sizeof request));

    QElapsedTimer timer;
    timer.start();
    if (::sendto(fd, request, sizeof request, 0, reinterpret_cast<const sockaddr *>(&target), sizeof target)
        != ssize_t(sizeof request))
        return std::nullopt;

    for (;;) {
        const qint64 remaining = timeoutMs - timer.elapsed();
        if (remaining <= 0)
            return std::nullopt;
        pollfd readable {fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, int(remaining));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;

        unsigned char reply[1500];
        sockaddr_in from {};
        socklen_t fromSize = sizeof from;
        const ssize_t size = ::recvfrom(fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr *>(&from), &fromSize);
        if (size < 0 && errno == EINTR)
            continue;
        if (size < 0)
            return std::nullopt; // e.g. the host was reported unreachable
        if (from.sin_addr.s_addr != target.sin_addr.s_addr)
            continue;
        // A raw socket delivers the IP header too, and every ICMP message the host receives
        // (our own request included on loopback). A ping socket sets the identifier itself
        // and passes on only the replies to it.
        const size_t offset = rawSocket ? size_t(reply[0] & 0x0f) * 4 : 0;
        if (size_t(size) < offset + 8)
            continue;
        const unsigned char *icmp = reply + offset;
        if (icmp[0] == ICMP_ECHOREPLY && bigEndianAt(icmp + 6) == sequence
            && (!rawSocket || bigEndianAt(icmp + 4) == identifier))
            return int(timer.elapsed());
    }
}

} // namespace

std::optional<int> icmpEchoMilliseconds(const QHostAddress &address, int timeoutMs)
{
    if (address.protocol() != QAbstractSocket::IPv4Protocol)
        return std::nullopt;
    // A ping socket is open to users whose group net.ipv4.ping_group_range includes; a raw
    // socket needs CAP_NET_RAW, which root usually has.
    for (const int type : {SOCK_DGRAM, SOCK_RAW}) {
        const SocketHandle socket(::socket(AF_INET, type | SOCK_CLOEXEC, IPPROTO_ICMP));
        if (socket.fd() >= 0)
            return echo(socket.fd(), type == SOCK_RAW, address.toIPv4Address(), timeoutMs);
    }
    return std::nullopt;
}

} // namespace platform
