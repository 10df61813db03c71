/*
 * Checks against a live test server that an idle FTP connection is closed, unless a load is
 * running or the timer was stopped first. Each test starts the timer, lets the Qt event loop run,
 * and then looks at the connection.
 */
#include "net/ftp_connection.h"
#include "net/idle_disconnect.h"
#include "support/ftp_test_server.h"

#include <QTest>

#include <gtest/gtest.h>

using net::IdleDisconnect;
using support::FtpTestServer;

namespace {

class IdleDisconnectTest : public testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse: the connection comes from the
    // server, and idle works on that connection.
    FtpTestServer server;
    std::unique_ptr<net::FtpConnection> details = server.connect();
    bool loading = false;
    IdleDisconnect idle {*details, [this] { return loading; }, 20};
};

} // namespace

TEST_F(IdleDisconnectTest, DropsTheIdleConnectionAndStops)
{
    idle.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !details->isConnected(); }, 5000));
    EXPECT_FALSE(idle.isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.log().contains(QStringLiteral("QUIT")); }, 5000))
        << server.log().toStdString();
}

TEST_F(IdleDisconnectTest, WaitsWhileADetailsLoadRuns)
{
    loading = true;
    idle.start();
    QTest::qWait(200); // about ten ticks
    EXPECT_TRUE(details->isConnected());
    EXPECT_TRUE(idle.isActive());

    loading = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !details->isConnected(); }, 5000));
    EXPECT_FALSE(idle.isActive());
}

TEST_F(IdleDisconnectTest, StoppedBeforeTheTickKeepsTheConnection)
{
    idle.start();
    idle.stop();
    QTest::qWait(200);
    EXPECT_TRUE(details->isConnected());
    // A single login proves the connection was kept, not dropped and made again.
    EXPECT_EQ(server.log().count(QStringLiteral("logged in")), 1);
}
