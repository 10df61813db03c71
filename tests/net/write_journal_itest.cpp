// What a console action's journal hands to the signed index: root-relative paths of the files
// it changed, with the hash of what was sent where the upload went through.
#include "net/ftp_connection.h"
#include "net/server_write.h"
#include "net/signed_index.h"
#include "support/error.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "update/signing.h"

#include <QDir>

#include <gtest/gtest.h>

// Writes through one journal by relative, parent and absolute paths, then fails an upload and two
// kinds of removal, and checks what is left per path once the journal is turned into index
// changes.
TEST(WriteJournal, HandsTheIndexRootRelativePathsAndLeavesOutWhatItDoesNotList)
{
    support::FtpServerOptions options;
    options.cutUploadAfter = 500; // the large upload below fails
    support::FtpTestServer server(options);
    QDir().mkpath(server.root() + "/Brelan4/Varnok/SKINS");
    QDir().mkpath(server.root() + "/Other");
    TestWorld world;
    const QString small = world.root() + "/small.txt";
    const QString large = world.root() + "/large.zip";
    writeBytes(small, "small file");
    writeBytes(large, randomBytes(5000));
    auto ftp = server.connect();
    // The names below resolve against this folder, so "a.zip" is reported as SKINS/a.zip and
    // "../Setting_Server.txt" lands one level up, in the tree's root.
    ftp->changeDirectory("/Brelan4/Varnok/SKINS");

    net::WriteJournal journal(*ftp);
    net::putAtomically(*ftp, small, "a.zip");
    net::putAtomically(*ftp, small, "../Setting_Server.txt");
    net::putAtomically(*ftp, small, "/Other/outside.txt");
    net::putAtomically(*ftp, small, "/Brelan4/Varnok/Index.txt");
    {
        // Uploads made while this object lives are not for the index: proposals.txt appears in
        // neither list checked below, so the scope must close before b.zip is sent.
        const net::PlayersFiles players(*ftp);
        net::putAtomically(*ftp, small, "proposals.txt");
    }
    net::putAtomically(*ftp, small, "b.zip");
    // The same path succeeded just before with 10 bytes. The later failure replaces that result,
    // so b.zip is expected once, with size -1 and no hash.
    EXPECT_THROW(net::putAtomically(*ftp, large, "b.zip"), support::Error);
    net::removeFile(*ftp, "a.zip");
    EXPECT_THROW(net::removeFile(*ftp, "never-there.zip"), support::Error);

    struct Expected
    {
        QString path;
        qint64 size;
        QByteArray sha256;
    };
    // One entry per path, in the order of each path's last write: a.zip was uploaded first but
    // removed after b.zip failed, so it comes third.
    const QList<Expected> expected = {
        {"Setting_Server.txt", 10, update::sha256("small file")},
        // A failed upload may still have landed: the server's file tells, as for a removal.
        {"SKINS/b.zip", -1, {}},
        {"SKINS/a.zip", -1, {}},
        {"SKINS/never-there.zip", -1, {}},
    };
    // The prefix is cut from each path. Other/outside.txt lies outside it, and Index.txt directly
    // below it is left out.
    const QList<net::IndexChange> changes = net::indexChangesBelow("/Brelan4/Varnok/", journal.writes());
    ASSERT_EQ(changes.size(), expected.size());
    for (qsizetype i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(expected[i].path.toStdString());
        EXPECT_EQ(changes[i].path, expected[i].path);
        EXPECT_EQ(changes[i].size, expected[i].size);
        EXPECT_EQ(changes[i].sha256, expected[i].sha256);
    }
    // A server whose tree is its whole root.
    const QList<net::IndexChange> fromTop = net::indexChangesBelow("/", journal.writes());
    ASSERT_EQ(fromTop.size(), expected.size() + 2); // with Other/ and the sub-folder's Index.txt
    EXPECT_EQ(fromTop.first().path, "Brelan4/Varnok/Setting_Server.txt");
    EXPECT_EQ(fromTop.at(1).path, "Other/outside.txt");
}

// Three uploads, of which one counts: before.txt precedes the journal and other.txt goes over a
// second connection.
TEST(WriteJournal, RecordsOnlyWhileOpenAndOnlyItsOwnConnection)
{
    support::FtpTestServer server;
    QDir().mkpath(server.root() + "/Brelan4/Varnok");
    TestWorld world;
    writeBytes(world.root() + "/small.txt", "small file");
    auto ftp = server.connect();
    auto other = server.connect();
    ftp->changeDirectory("/Brelan4/Varnok");
    other->changeDirectory("/Brelan4/Varnok");
    net::putAtomically(*ftp, world.root() + "/small.txt", "before.txt");
    QList<net::WriteJournal::Write> writes;
    {
        net::WriteJournal journal(*ftp);
        net::putAtomically(*other, world.root() + "/small.txt", "other.txt");
        net::putAtomically(*ftp, world.root() + "/small.txt", "mine.txt");
        // Taken while the journal is still open, because the checks run after it has closed.
        writes = journal.writes();
    }
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes[0].path, "/Brelan4/Varnok/mine.txt");
    // A new journal on the same connection starts empty; mine.txt is not carried over.
    net::WriteJournal reopened(*ftp);
    EXPECT_TRUE(reopened.writes().isEmpty());
}
