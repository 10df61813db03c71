/*
 * Checks the settings and rows of a ConnectionSet without opening a connection, so the host names
 * need not resolve. The tests build a set from the same builtin account, change it through the set
 * or its main connection, and read back the connections that should have changed as well as some
 * that must not. The helpers walk the ids by number, and an id belongs to the monitored group when
 * it is not above MonitoredConnectionCount.
 */
#include "net/connection_set.h"
#include "support/gtest_qt.h"

#include <QTest>
#include <gtest/gtest.h>

using net::ConnectionId;
using net::ConnectionSet;

namespace {

// Shared by the tests and const, so one that needs TLS fields works on a copy.
const net::BuiltinServer Builtin {.host = QStringLiteral("main.example"),
    .port = 7891,
    .user = QStringLiteral("varnok"),
    .password = QStringLiteral("builtin-Pw-1")};

QList<ConnectionId> allIds()
{
    QList<ConnectionId> ids;
    // Ids are consecutive from 1, so the loop includes ConnectionCount itself; 0 is not an id.
    for (int i = 1; i <= net::ConnectionCount; ++i)
        ids.append(ConnectionId(i));
    return ids;
}

bool isMonitored(ConnectionId id)
{
    // With ten monitored connections ids 1 to 10 give true and 11 onwards false.
    return int(id) <= net::MonitoredConnectionCount;
}

} // namespace

TEST(ConnectionSetTest, MonitorRowsInTableOrder)
{
    const ConnectionSet set(Builtin);
    const QStringList expected = {
        "Mainform Connection 1",
        "Mainform Connection 2",
        "Mainform Connection 3",
        "Mainform Connection 4",
        "Mainform Connection 5",
        "Mainform Connection 6",
        "Skinform connection 1",
        "Mainform Connection 7",
        "Mainform Connection 8 - Incompatiblemods",
        "Setting Language Connection 1",
    };
    QStringList labels;
    for (const net::MonitorRow &row : set.monitorRows()) {
        labels << row.label;
        EXPECT_FALSE(row.isConnected) << row.label.toStdString();
    }
    // Compared as a whole list, so a missing, extra or swapped row fails here, including the skin
    // row that sits between Mainform 6 and 7.
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(ConnectionSet::monitorLabel(ConnectionId::Skins), QStringLiteral("Skinform connection 1"));
    EXPECT_EQ(ConnectionSet::monitorLabel(ConnectionId::Jobs), QString());
}

TEST(ConnectionSetTest, EveryConnectionStartsWithTheBuiltinAccount)
{
    ConnectionSet set(Builtin);
    for (ConnectionId id : allIds()) {
        const net::FtpSettings &s = set.connection(id).settings();
        SCOPED_TRACE(int(id));
        EXPECT_EQ(s.host, Builtin.host);
        EXPECT_EQ(s.port, Builtin.port);
        EXPECT_EQ(s.user, Builtin.user);
        EXPECT_EQ(s.password, Builtin.password);
        EXPECT_EQ(s.tls, net::TlsMode::None);
        // The first half rejects a null budget, which would otherwise compare equal to a null one
        // in main.
        EXPECT_TRUE(s.budget && s.budget == set.main().settings().budget); // one limit for all
        // Read timeouts differ by connection: 10000 ms for Main, 6000 ms for Skins and 0 for the
        // rest.
        const int readTimeout = id == ConnectionId::Main ? 10000 : id == ConnectionId::Skins ? 6000 : 0;
        EXPECT_EQ(s.readTimeoutMs, readTimeout);
    }
}

TEST(ConnectionSetTest, FallbackRepointsOnlyTheTenMonitoredConnections)
{
    ConnectionSet set(Builtin);
    // Only the host changes in this step; the port stays 7891 even for the monitored ones.
    set.repointToBackupDns(QStringLiteral("backup-dns.example"));
    for (ConnectionId id : allIds()) {
        SCOPED_TRACE(int(id));
        EXPECT_EQ(
            set.connection(id).settings().host, isMonitored(id) ? QStringLiteral("backup-dns.example") : Builtin.host);
        EXPECT_EQ(set.connection(id).settings().port, Builtin.port);
    }

    // Applied on top of the DNS step, as in a fallback that tries both; the monitored connections
    // now take host and port, and the password stays.
    set.repointToBackupServer(QStringLiteral("backup.example"), 7892);
    for (ConnectionId id : allIds()) {
        SCOPED_TRACE(int(id));
        const net::FtpSettings &s = set.connection(id).settings();
        EXPECT_EQ(s.host, isMonitored(id) ? QStringLiteral("backup.example") : Builtin.host);
        EXPECT_EQ(s.port, isMonitored(id) ? 7892 : Builtin.port);
        EXPECT_EQ(s.password, Builtin.password);
    }
}

TEST(ConnectionSetTest, CopiesTheAccountButNotTheTimeouts)
{
    ConnectionSet set(Builtin);
    // A server configuration re-pointed the main connection.
    set.main().setHost(QStringLiteral("configured.example"));
    set.main().setPort(2121);
    set.main().setUser(QStringLiteral("player"));
    set.main().setPassword(QStringLiteral("configured-Pw-2"));
    set.main().setTlsMode(net::TlsMode::Explicit);

    set.copyAccountFrom(ConnectionId::Main, ConnectionId::Sync);
    const net::FtpSettings &sync = set.connection(ConnectionId::Sync).settings();
    EXPECT_EQ(sync.host, QStringLiteral("configured.example"));
    EXPECT_EQ(sync.port, 2121);
    EXPECT_EQ(sync.user, QStringLiteral("player"));
    EXPECT_EQ(sync.password, QStringLiteral("configured-Pw-2"));
    EXPECT_EQ(sync.tls, net::TlsMode::Explicit);
    // Main has 10000 here, so 0 shows that the timeout was not part of the copy.
    EXPECT_EQ(sync.readTimeoutMs, 0);
    // A connection not named in the copy keeps the builtin host.
    EXPECT_EQ(set.connection(ConnectionId::PreviewPictures).settings().host, Builtin.host);
}

TEST(ConnectionSetTest, DisconnectingTheMainConnectionClearsItsSpeedOnly)
{
    ConnectionSet set(Builtin);
    net::TransferChannel &main = set.channel(net::TransferChannelId::Main);
    net::TransferChannel &sync = set.channel(net::TransferChannelId::SyncAndIncompatibleMods);
    // Both channels need a speed text first, or the empty check at the end would prove nothing.
    for (net::TransferChannel *channel : {&main, &sync}) {
        channel->begin();
        // The speed needs elapsed time since the begin.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            channel->progress(4096);
            return !channel->transferSpeed().isEmpty();
        }));
    }

    // Disconnecting Sync first shows that main's speed depends on main's own disconnect.
    set.connection(ConnectionId::Sync).disconnect();
    EXPECT_FALSE(main.transferSpeed().isEmpty());
    set.main().disconnect();
    EXPECT_TRUE(main.transferSpeed().isEmpty());
    EXPECT_FALSE(sync.transferSpeed().isEmpty());
}

// varnok.ini's transport security reaches every connection; a server configuration's choice for
// the main connection goes to those that follow it, the certificate settings stay.
TEST(ConnectionSetTest, TransportSecurityOfTheBuiltinServerHoldsForEveryConnection)
{
    net::BuiltinServer builtin = Builtin;
    builtin.tls = net::TlsMode::Explicit;
    builtin.caFile = QStringLiteral("/etc/varnok/operator.pem");
    builtin.pinnedPublicKey = QStringLiteral("sha256//pin");
    ConnectionSet set(builtin);
    for (ConnectionId id : allIds()) {
        const net::FtpSettings &s = set.connection(id).settings();
        SCOPED_TRACE(int(id));
        EXPECT_EQ(s.tls, net::TlsMode::Explicit);
        EXPECT_EQ(s.caFile, builtin.caFile);
        EXPECT_EQ(s.pinnedPublicKey, builtin.pinnedPublicKey);
    }
    // The main connection now differs from the rest in mode alone, so Sync must turn Implicit
    // while its pin still comes from the builtin server.
    set.main().setTlsMode(net::TlsMode::Implicit);
    set.copyAccountFrom(ConnectionId::Main, ConnectionId::Sync);
    const net::FtpSettings &sync = set.connection(ConnectionId::Sync).settings();
    EXPECT_EQ(sync.tls, net::TlsMode::Implicit);
    EXPECT_EQ(sync.pinnedPublicKey, builtin.pinnedPublicKey);
}
