#include "net/connection_set.h"
#include "net/ftp_connection.h"
#include "net/server_folder_sizes.h"
#include "support/error.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "trust/download_guard.h"
#include "update/signing.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using support::FtpTestServer;
using trust::DownloadGuard;

namespace {

const QString Root = QStringLiteral("/Brelan4/Varnok");

struct GuardedServer
{
    FtpTestServer server;
    QTemporaryDir local;
    std::shared_ptr<DownloadGuard> guard = std::make_shared<DownloadGuard>();
    std::unique_ptr<net::FtpConnection> ftp;

    GuardedServer()
    {
        serve("Modlist_Server.txt", "12,Mod\r\n");
        serve("12.zip", "PK archive");
        serve("13.zip", "PK other");
        serve("Index.txt", "index");
        serve("TicketList.txt", "ticket\r\n");
        net::FtpSettings settings = server.settings();
        settings.guard = guard;
        ftp = std::make_unique<net::FtpConnection>(settings);
        ftp->connect();
    }
    void serve(const QString &name, const QByteArray &bytes) { writeBytes(server.root() + Root + "/" + name, bytes); }
    QString target(const QString &name) const { return local.filePath(name); }

    // Empty when the download replaced its target, else the error; the folder must hold no part file.
    QString get(const QString &name, const net::Download &bounds)
    {
        QString error;
        try {
            ftp->get(Root + "/" + name, target(name), bounds);
        } catch (const support::Error &e) {
            error = e.text();
        }
        EXPECT_TRUE(QDir(local.path()).entryList({".*varnok-part"}, QDir::Files | QDir::Hidden).isEmpty());
        return error;
    }
};

trust::CatalogueIndex indexOf(const QList<std::pair<QString, QByteArray>> &files)
{
    trust::CatalogueIndex index;
    index.serial = 1;
    for (const auto &[path, bytes] : files)
        index.set({path, bytes.size(), update::sha256(bytes)});
    return index;
}

} // namespace

// Off, the guard lets everything through, as for a player without a key.
TEST(DownloadGuard, OffChecksNothing)
{
    GuardedServer s;
    EXPECT_EQ(s.get("12.zip", net::Download::file(10)), "");
    EXPECT_EQ(readBytes(s.target("12.zip")), "PK archive");
}

TEST(DownloadGuard, WithoutAnAcceptedIndexNothingReplacesAnything)
{
    GuardedServer s;
    writeBytes(s.target("12.zip"), "old copy");
    s.guard->require(Root, "Index.txt is not signed by a trusted key");
    const QString error = s.get("12.zip", net::Download::file(10));
    EXPECT_EQ(error, Root + "/12.zip: not checked, Index.txt is not signed by a trusted key");
    EXPECT_EQ(readBytes(s.target("12.zip")), "old copy");
    // The index itself is fetched to be checked by its signature.
    EXPECT_EQ(s.get("Index.txt", net::Download::text()), "");
}

TEST(DownloadGuard, OnlyFilesThatMatchTheirEntryReplaceTheirTarget)
{
    GuardedServer s;
    writeBytes(s.target("13.zip"), "old copy");
    // 13.zip on the server is replaced: the same size, other bytes.
    s.guard->accept(
        Root + "/", indexOf({{"Modlist_Server.txt", "12,Mod\r\n"}, {"12.zip", "PK archive"}, {"13.zip", "PK OTHER"}}));

    EXPECT_EQ(s.get("12.zip", net::Download::file(10)), "");
    EXPECT_EQ(readBytes(s.target("12.zip")), "PK archive");
    EXPECT_EQ(s.get("Modlist_Server.txt", net::Download::text()), "");

    EXPECT_EQ(s.get("13.zip", net::Download::file(8)), Root + "/13.zip: does not match the signed index");
    EXPECT_EQ(readBytes(s.target("13.zip")), "old copy");

    s.serve("14.zip", "PK new");
    EXPECT_EQ(s.get("14.zip", net::Download::file(6)), Root + "/14.zip: not in the signed index");
    EXPECT_FALSE(QFileInfo::exists(s.target("14.zip")));

    // Outside the root nothing is listed either.
    writeBytes(s.server.root() + "/elsewhere.txt", "x");
    QString error;
    try {
        s.ftp->get("/elsewhere.txt", s.target("elsewhere.txt"), net::Download::text());
    } catch (const support::Error &e) {
        error = e.text();
    }
    EXPECT_EQ(error, "/elsewhere.txt: not in the signed index");

    // What players write themselves no operator signs.
    EXPECT_EQ(s.get("TicketList.txt", net::Download::playersText()), "");
}

// Every player connection shares the one guard and the mirrors, and so do the copies workers and
// download pools make of their settings; the console's connections read unsigned files and what
// operators edit, from the server itself.
TEST(DownloadGuard, EveryPlayerConnectionSharesTheGuardAndTheMirrors)
{
    net::ConnectionSet set(net::BuiltinServer {});
    for (int i = 1; i <= net::ConnectionCount; ++i) {
        const auto id = net::ConnectionId(i);
        const bool console = net::ConnectionSet::isConsoleConnection(id);
        EXPECT_EQ(set.connection(id).settings().guard.get(), console ? nullptr : &set.downloadGuard())
            << net::ConnectionSet::name(id).toStdString();
        EXPECT_EQ(set.connection(id).settings().mirrors.get(), console ? nullptr : &set.mirrors())
            << net::ConnectionSet::name(id).toStdString();
    }
    EXPECT_FALSE(set.downloadGuard().isOn());
}

// With an accepted index the sizes come from it: no listing and no SIZE, also for servers that
// list without sizes or not at all.
TEST(DownloadGuard, AnAcceptedIndexAnswersForListingsAndSize)
{
    GuardedServer s;
    s.serve("race/race.zip", "PK race");
    trust::CatalogueIndex index = indexOf({{"12.zip", "PK archive"}, {"race/race.zip", "PK race"}});
    s.guard->accept(Root, index);
    s.ftp->changeDirectory(Root);
    const int commandsBefore = int(s.server.log().count("<- "));
    net::ServerFolderSizes sizes(*s.ftp);
    EXPECT_TRUE(sizes.listed());
    EXPECT_EQ(sizes.size("12.zip"), 10);
    EXPECT_EQ(sizes.size("race/race.zip"), 7);
    EXPECT_EQ(sizes.size("13.zip"), net::ServerFolderSizes::Absent); // on the server, not signed
    EXPECT_EQ(sizes.size("race"), net::ServerFolderSizes::Absent); // a folder
    EXPECT_EQ(int(s.server.log().count("<- ")), commandsBefore);

    // Elsewhere the server is asked as before.
    s.ftp->changeDirectory("/");
    net::ServerFolderSizes outside(*s.ftp);
    EXPECT_EQ(outside.size("Brelan4/Varnok/13.zip"), 8);
    EXPECT_GT(int(s.server.log().count("<- ")), commandsBefore);
}
