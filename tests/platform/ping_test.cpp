/*
 * Checks the timing of TCP connects and ICMP echoes, the combined ping and the IPv4 lookup, using
 * the loopback address so that no network is needed. Success is a time from 0 up to the limit,
 * failure an empty optional.
 */
#include "platform/ping.h"
#include "platform/platform.h"

#include <QTcpServer>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace platform;

namespace {

const QHostAddress Loopback(QHostAddress::LocalHost);

// A loopback port nothing listens on.
quint16 closedPort()
{
    // With no port given, the system picks a free one. The server closes when the function
    // returns, so later connects to that port are refused.
    QTcpServer server;
    EXPECT_TRUE(server.listen(Loopback));
    return server.serverPort();
}

// Whether this system lets us open any ICMP socket (ping socket or raw).
bool icmpPermitted()
{
    for (const int type : {SOCK_DGRAM, SOCK_RAW}) {
        const int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
}

TEST(Ping, TcpConnectIsTimed)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(Loopback));
    // Nothing has to accept the connection: the kernel completes the handshake for a listening
    // socket, so this works without an event loop.
    const auto elapsed = tcpConnectMilliseconds(Loopback, server.serverPort(), 3000);
    ASSERT_TRUE(elapsed.has_value());
    EXPECT_GE(*elapsed, 0);
    EXPECT_LT(*elapsed, 3000);
}

TEST(Ping, TcpConnectToAClosedPortFails)
{
    EXPECT_EQ(tcpConnectMilliseconds(Loopback, closedPort(), 3000), std::nullopt);
}

TEST(Ping, IcmpEchoToLoopbackIsAnsweredWherePermitted)
{
    if (!icmpPermitted())
        GTEST_SKIP() << "this system allows no ICMP socket for this user";
    const auto elapsed = icmpEchoMilliseconds(Loopback, 3000);
    ASSERT_TRUE(elapsed.has_value());
    EXPECT_GE(*elapsed, 0);
    EXPECT_LT(*elapsed, 3000);
}

TEST(Ping, PingMeasuresLoopback)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(Loopback));
    // Unlike the ICMP test this one is not skipped, since the listening port offers something to
    // connect to where ICMP sockets are refused.
    const auto elapsed = pingMilliseconds("127.0.0.1", server.serverPort(), 3000);
    ASSERT_TRUE(elapsed.has_value());
    EXPECT_GE(*elapsed, 0);
    EXPECT_LT(*elapsed, 3000);
}

TEST(Ping, UnresolvableHostsGiveNothing)
{
    EXPECT_EQ(resolveIPv4("127.0.0.1"), Loopback);
    EXPECT_EQ(resolveIPv4("::1"), std::nullopt); // IPv6 only
    EXPECT_EQ(resolveIPv4(""), std::nullopt);
    EXPECT_EQ(pingMilliseconds("", 21, 1000), std::nullopt);
}

} // namespace
