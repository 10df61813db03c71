/*
 * Exercises a ConnectionSet against a real FTP server on the loopback address, for the behaviour
 * that needs actual logins and transfers. Both tests start the server first, since the set takes
 * its port and account from it. One then compares the monitor rows with the connections opened;
 * the other puts a known byte count into the channels before a download and reads them back
 * afterwards.
 */
#include "net/connection_set.h"
#include "support/ftp_test_server.h"
#include "support/gtest_qt.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using net::ConnectionId;
using net::ConnectionSet;
using net::TransferChannelId;
using support::FtpTestServer;

TEST(ConnectionSetTest, MonitorShowsWhichConnectionsAreOpen)
{
    FtpTestServer server;
    ConnectionSet set({.host = QStringLiteral("127.0.0.1"),
        .port = server.port(),
        .user = server.user(),
        .password = server.password()});
    set.connection(ConnectionId::Details).connect();
    set.connection(ConnectionId::Language).connect();
    set.connection(ConnectionId::Jobs).connect(); // not a monitor row

    QList<bool> connected;
    for (const net::MonitorRow &row : set.monitorRows())
        connected << row.isConnected;
    // Details is the sixth row and Language the tenth, so indexes 5 and 9 are true; opening Jobs
    // must change none of the ten.
    EXPECT_EQ(connected, QList<bool>({false, false, false, false, false, true, false, false, false, true}));
}

// Each transfer ends in its connection's channel, which clears BytesToTransfer;
// the other channels keep theirs.
TEST(ConnectionSetTest, TransfersReportIntoTheirChannels)
{
    FtpTestServer server;
    QFile file(server.root() + QStringLiteral("/517.zip"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(70000, 'x'));
    file.close();
    ConnectionSet set({.host = QStringLiteral("127.0.0.1"),
        .port = server.port(),
        .user = server.user(),
        .password = server.password()});
    QTemporaryDir local;

    const struct
    {
        ConnectionId connection;
        // An empty optional equals no id in the comparison below, so for Details all three
        // channels must still hold 70000.
        std::optional<TransferChannelId> channel;
    } cases[] = {
        {ConnectionId::Main, TransferChannelId::Main},
        {ConnectionId::Sync, TransferChannelId::SyncAndIncompatibleMods},
        {ConnectionId::IncompatibleMods, TransferChannelId::SyncAndIncompatibleMods},
        {ConnectionId::Background, TransferChannelId::Background},
        {ConnectionId::Details, std::nullopt},
    };
    const TransferChannelId channels[]
        = {TransferChannelId::Main, TransferChannelId::SyncAndIncompatibleMods, TransferChannelId::Background};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.connection));
        // Refilled for each case, because the previous download may have left a channel at 0.
        for (TransferChannelId id : channels)
            set.channel(id).setBytesToTransfer(70000);
        net::FtpConnection &connection = set.connection(c.connection);
        connection.connect();
        connection.get(QStringLiteral("517.zip"), local.filePath(QStringLiteral("517.zip")), net::Download::file(-1));
        for (TransferChannelId id : channels)
            EXPECT_EQ(set.channel(id).bytesToTransfer(), id == c.channel ? 0u : 70000u) << int(id);
    }
}
