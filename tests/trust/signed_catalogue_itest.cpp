// Whole program starts of a player who verifies the catalogue, against the demo tree signed with
// varnok-sign: every attack leaves the data and game folders as they were and the log says why.
#include "signed_world.h"

// With the index accepted, a file that does not match its entry replaces nothing.
TEST_F(SignedCatalogue, ChangedFilesUnderAValidIndexAreRefused)
{
    const QString firstLog = start();
    EXPECT_TRUE(firstLog.contains("INFO: Index.txt accepted")) << firstLog.toStdString();
    EXPECT_FALSE(firstLog.contains("ERROR")) << firstLog.toStdString();
    const QString archive = library + "/ZIP/" + mod + ".zip";
    const QByteArray original = readBytes(folder + "/" + mod + ".zip");
    ASSERT_EQ(readBytes(archive), original);

    // The library misses the archive, the server's was replaced: the same size, other bytes.
    ASSERT_TRUE(QFile::remove(archive));
    QByteArray replaced = original;
    replaced[replaced.size() / 2] = char(replaced[replaced.size() / 2] ^ 0x55);
    writeBytes(folder + "/" + mod + ".zip", replaced);
    expectRefused(mod + ".zip: does not match the signed index");

    // The catalogue gains a mod the operator never signed. The player's copy goes too: one that
    // matches the index is not fetched again, so the changed one would never arrive.
    writeBytes(folder + "/" + mod + ".zip", original);
    ASSERT_TRUE(QFile::remove(library + "/Modlist_Server.txt"));
    const QByteArray catalogue = readBytes(folder + "/Modlist_Server.txt");
    QString added = support::TextFile::read(folder + "/Modlist_Server.txt").lines.first();
    added.replace(QRegularExpression("^([^,]*),([^,]*),"), "\\1,999,");
    writeBytes(folder + "/Modlist_Server.txt", catalogue + added.toUtf8() + "\r\n");
    writeBytes(folder + "/999.zip", original);
    expectRefused("Modlist_Server.txt: does not match the signed index");

    // Put back as signed, the next start mends the library.
    writeBytes(folder + "/Modlist_Server.txt", catalogue);
    const QString mended = start();
    EXPECT_FALSE(mended.contains("ERROR")) << mended.toStdString();
    EXPECT_EQ(readBytes(archive), original);

    // Nothing changed: the index answers for the listings of the server folder.
    const QRegularExpression listing("<- (MLSD|LIST)");
    const qsizetype listingsBefore = server->log().count(listing);
    const QString unchanged = start();
    EXPECT_FALSE(unchanged.contains("ERROR")) << unchanged.toStdString();
    EXPECT_EQ(server->log().count(listing), listingsBefore) << server->log().toStdString();
}

// An index that is not the operator's, or an older one, is refused whole: nothing changes.
TEST_F(SignedCatalogue, AForeignOrOlderIndexChangesNothing)
{
    const QString firstLog = start();
    ASSERT_TRUE(firstLog.contains("INFO: Index.txt accepted")) << firstLog.toStdString();
    const QString archive = library + "/ZIP/" + mod + ".zip";
    const QByteArray original = readBytes(folder + "/" + mod + ".zip");
    QByteArray replaced = original;
    replaced[replaced.size() / 2] = char(replaced[replaced.size() / 2] ^ 0x55);
    ASSERT_TRUE(QFile::remove(archive)); // a start that took anything would bring it

    // Index.txt edited to vouch for a replaced archive, without a new signature.
    const QByteArray index = readBytes(folder + "/Index.txt");
    const QByteArray signature = readBytes(folder + "/Index.txt.sig");
    writeBytes(folder + "/" + mod + ".zip", replaced);
    writeBytes(folder + "/Index.txt",
        QByteArray(index).replace(update::sha256(original).toHex(), update::sha256(replaced).toHex()));
    expectRefused(trust::Refusal::BadSignature);

    // The same, signed by a key the player does not trust.
    const QString otherKey = world.root() + "/other.key";
    writeBytes(otherKey, update::generateKeyPair().seed.toBase64() + "\n");
    sign(otherKey);
    expectRefused(trust::Refusal::BadSignature);

    // No signature at all, then no index either (asked for without its size first: the
    // server's "no such file" must still tell it from a failure).
    QFile::remove(folder + "/Index.txt.sig");
    expectRefused(trust::Refusal::Unsigned);
    const QByteArray edited = readBytes(folder + "/Index.txt");
    QFile::remove(folder + "/Index.txt");
    expectRefused(trust::Refusal::Missing);
    writeBytes(folder + "/Index.txt", edited);

    // The operator signs again; the player takes the newer index and the archive comes back.
    writeBytes(folder + "/" + mod + ".zip", original);
    sign();
    const QString taken = start();
    EXPECT_TRUE(taken.contains("INFO: Index.txt accepted")) << taken.toStdString();
    EXPECT_EQ(readBytes(archive), original);

    // The first index and its valid signature put back: a rollback.
    writeBytes(folder + "/Index.txt", index);
    writeBytes(folder + "/Index.txt.sig", signature);
    ASSERT_TRUE(QFile::remove(archive));
    expectRefused(trust::Refusal::Older);
}
