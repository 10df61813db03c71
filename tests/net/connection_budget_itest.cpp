#include "net/connection_budget.h"
#include "net/ftp_connection.h"
#include "support/error.h"
#include "support/ftp_test_server.h"

#include <gtest/gtest.h>

using support::FtpTestServer;

// pyftpdlib's max_cons_per_ip answers 421 like vsftpd's max_per_ip.
TEST(ConnectionBudgetTest, ARefusedLoginLearnsTheLimitAndTakesTheRoomOfAnIdleConnection)
{
    FtpTestServer::Options options;
    options.maxConsPerIp = 2;
    FtpTestServer server(options);
    auto budget = std::make_shared<net::ConnectionBudget>();
    QStringList told;
    budget->setReport([&told](const QString &line) { told << line; });
    net::FtpSettings settings = server.settings();
    settings.budget = budget;

    net::FtpConnection first(settings), second(settings), third(settings);
    first.connect();
    second.connect();
    third.connect(); // refused once, then in the place of the first or second
    EXPECT_EQ(budget->limit(QStringLiteral("127.0.0.1:%1").arg(server.port())), 2);
    EXPECT_EQ(told,
        QStringList {"INFO: The server allows 2 connections at once from this address; the transfers "
                     "share them"});

    // An extra connection finds no room and is not opened; the others go on, taking turns.
    net::FtpSettings extraSettings = settings;
    extraSettings.extraConnection = true;
    net::FtpConnection extra(extraSettings);
    try {
        extra.connect();
        ADD_FAILURE() << "an extra connection opened beyond the limit";
    } catch (const support::Error &error) {
        EXPECT_EQ(error.text(), "The server allows no further connection from this address");
    }
    for (int round = 0; round < 2; ++round) {
        for (net::FtpConnection *connection : {&first, &second, &third})
            EXPECT_NO_THROW(connection->list());
    }
    EXPECT_EQ(told.size(), 1);
}
