#include "net/server_folder_sizes.h"

#include "net/ftp_connection.h"
#include "support/error.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using net::ServerFolderSizes;
using support::FtpTestServer;

namespace {

// Files in the served folder and one below it, a zero-byte file, a name with blanks, and a
// folder whose name looks like a file.
QString fixtureTree()
{
    static QTemporaryDir dir;
    static const bool written = [] {
        writeBytes(dir.filePath("Brelan4/Varnok/101.zip"), QByteArray(1234, 'z'));
        writeBytes(dir.filePath("Brelan4/Varnok/101-0.jpg"), "jpg");
        writeBytes(dir.filePath("Brelan4/Varnok/empty.inc"), {});
        writeBytes(dir.filePath("Brelan4/Varnok/with blanks.txt"), "12345");
        writeBytes(dir.filePath("Brelan4/Varnok/folder.zip/inner.txt"), "inner");
        writeBytes(dir.filePath("Brelan4/Varnok/race/race.zip"), QByteArray(77, 'r'));
        return true;
    }();
    return written ? dir.path() : QString();
}

qsizetype commandCount(const FtpTestServer &server, const QString &command)
{
    return server.log().count("<- " + command);
}

} // namespace

class ServerFolderSizesTest : public testing::TestWithParam<bool>
{
};

TEST_P(ServerFolderSizesTest, AnswersLikeSizeFromOneListingPerFolder)
{
    FtpTestServer::Options options;
    options.fixtureTree = fixtureTree();
    options.noMlsd = GetParam(); // the LIST fallback answers the same
    FtpTestServer server(options);
    auto connection = server.connect();
    connection->changeDirectory("/Brelan4/Varnok");

    ServerFolderSizes sizes(*connection);
    EXPECT_TRUE(sizes.listed());
    const struct
    {
        const char *name;
        qint64 size;
    } cases[] = {
        {"101.zip", 1234},
        {"101-0.jpg", 3},
        {"empty.inc", 0},
        {"with blanks.txt", 5},
        {"missing.zip", -1},
        {"101.ZIP", -1}, // the server's names are exact
        {"folder.zip", -1}, // a folder is no file
        {"race/race.zip", 77},
        {"race/other.zip", -1},
        {"folder.zip/inner.txt", 5},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto &c : cases)
            EXPECT_EQ(sizes.size(c.name), c.size) << c.name;
    }
    // Three folders, each listed once; no SIZE at all.
    const QString listing = GetParam() ? "LIST" : "MLSD";
    EXPECT_EQ(commandCount(server, listing), 3) << server.log().toStdString();
    EXPECT_EQ(commandCount(server, "SIZE"), 0);
}

INSTANTIATE_TEST_SUITE_P(MlsdAndList, ServerFolderSizesTest, testing::Values(false, true),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "List" : "Mlsd"; });

TEST(ServerFolderSizes, AFolderThatCannotBeListedIsAnsweredBySize)
{
    FtpTestServer::Options options;
    options.fixtureTree = fixtureTree();
    FtpTestServer server(options);
    auto connection = server.connect();
    connection->changeDirectory("/Brelan4/Varnok");
    ServerFolderSizes sizes(*connection);

    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(sizes.size("nowhere/race.zip"), -1);
        EXPECT_EQ(sizes.size("101.zip/x"), -1); // a file where a folder is asked for
    }
    EXPECT_TRUE(connection->isConnected());
    // Each refused folder was tried once; its questions went to SIZE.
    EXPECT_EQ(commandCount(server, "MLSD"), 3) << server.log().toStdString();
    EXPECT_EQ(commandCount(server, "SIZE"), 4);
}

TEST(ServerFolderSizes, ALostSessionIsAnErrorNotAnAbsentFile)
{
    FtpTestServer::Options options;
    options.fixtureTree = fixtureTree();
    options.dropOn = "race";
    FtpTestServer server(options);
    auto connection = server.connect();
    connection->changeDirectory("/Brelan4/Varnok");
    ServerFolderSizes sizes(*connection);
    EXPECT_EQ(sizes.size("101.zip"), 1234);

    EXPECT_THROW(sizes.size("race/race.zip"), support::Error);
    EXPECT_FALSE(connection->isConnected());

    // Listing the current folder of a lost session fails at once.
    EXPECT_THROW(ServerFolderSizes {*connection}, support::Error);
}
