// A verifying player against vsftpd, which lists with LIST only and gives a symbolic link the
// length of its target's name as its size: the signed index's sizes stand in for the listing.
#include "signed_world.h"

namespace {

class SignedCatalogueOnVsftpd : public SignedCatalogue
{
protected:
    support::FtpServerKind serverKind() const override { return support::FtpServerKind::Vsftpd; }

    // The archive of the first normal mod is a link into a store folder, as operators keep one
    // archive for several folders.
    void prepareTree() override
    {
        QDir().mkpath(server->root() + "/store");
        ASSERT_TRUE(QFile::rename(folder + "/" + mod + ".zip", server->root() + "/store/" + mod + ".zip"));
        ASSERT_TRUE(QFile::link("../../store/" + mod + ".zip", folder + "/" + mod + ".zip"));
    }
};

} // namespace

TEST_F(SignedCatalogueOnVsftpd, FirstAndUnchangedStartsTakeTheSignedTreeWithoutListingIt)
{
    const QString first = start();
    EXPECT_TRUE(first.contains("INFO: Index.txt accepted")) << first.toStdString();
    EXPECT_FALSE(first.contains("ERROR")) << first.toStdString();
    EXPECT_EQ(readBytes(library + "/ZIP/" + mod + ".zip"), readBytes(server->root() + "/store/" + mod + ".zip"));

    // The server's log names every command, but no listing: the index answered for them.
    ASSERT_GT(server->log().count("RETR"), 0);
    EXPECT_EQ(server->log().count(QRegularExpression("\\b(LIST|MLSD)\\b")), 0) << server->log().toStdString();

    const QMap<QString, QByteArray> before = folders();
    const QString unchanged = start();
    EXPECT_FALSE(unchanged.contains("ERROR")) << unchanged.toStdString();
    EXPECT_EQ(differences(before, folders()), std::vector<std::string> {});
}
