// The sizes vsftpd and ProFTPD, the servers operators run, give of a file: in their listings and
// in the reply that starts its transfer. A download is checked against them, so they must be
// the file's length.
#include "net/ftp_connection.h"
#include "support/error.h"
#include "support/ftp_test_server.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using support::FtpServerKind;
using support::FtpTestServer;

namespace {

class DownloadSizesTest : public testing::TestWithParam<FtpServerKind>
{
protected:
    void SetUp() override
    {
        if (const QString reason = FtpTestServer::serverUnavailable(GetParam()); !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
    }
};

TEST_P(DownloadSizesTest, ListingsAndTransferRepliesGiveTheFilesLength)
{
    FtpTestServer::Options options;
    options.kind = GetParam();
    FtpTestServer server(options);
    const QByteArray content(123457, 'v');
    QDir().mkpath(server.root() + "/Mods");
    QFile file(server.root() + "/Mods/12.zip");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();
    server.adoptTree();

    auto connection = server.connect();
    const QList<net::FtpEntry> listed = connection->list("/Mods");
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().size, content.size());

    // Unknown to the caller, the size comes from the 150 reply. vsftpd logs every reply (ProFTPD
    // only the last one of a command).
    QTemporaryDir local;
    connection->get("/Mods/12.zip", local.filePath("12.zip"), net::Download::file(-1));
    EXPECT_EQ(QFileInfo(local.filePath("12.zip")).size(), content.size());
    if (GetParam() == FtpServerKind::Vsftpd) {
        const QRegularExpressionMatch reply = QRegularExpression("(150 Opening[^\\n\"]*)").match(server.log());
        ASSERT_TRUE(reply.hasMatch()) << server.log().toStdString();
        EXPECT_EQ(net::announcedTransferSize(reply.captured(1).trimmed()), content.size())
            << reply.captured(1).toStdString();
    }

    // A caller that knows another size gets no file.
    EXPECT_THROW(connection->get("/Mods/12.zip", local.filePath("other.zip"), net::Download::file(content.size() + 1)),
        support::Error);
    EXPECT_FALSE(QFileInfo::exists(local.filePath("other.zip")));
}

INSTANTIATE_TEST_SUITE_P(Servers, DownloadSizesTest, testing::Values(FtpServerKind::Vsftpd, FtpServerKind::Proftpd),
    [](const testing::TestParamInfo<FtpServerKind> &info) {
        return FtpTestServer::kindName(info.param).toStdString();
    });

} // namespace
