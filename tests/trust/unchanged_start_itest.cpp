// Whole program starts of a verifying player when the signed index says that little or nothing
// changed: what the start asks the server for, and that the answers the index gives hide no
// damage.
#include "signed_world.h"

#include "support/archive.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <algorithm>

namespace {

// The requests in the server's log from offset on: every command that fetches, stores, lists or
// sizes something, with its argument ("RETR /Brelan4/Varnok/Index.txt"). Logins, folder changes
// and data connection set-up are left out.
QStringList requestsSince(const QString &log, qsizetype offset)
{
    static const QRegularExpression request(
        "<- ((?:RETR|SIZE|LIST|MLSD|NLST|MDTM|STAT|STOR|STOU|APPE|DELE|RNFR|RNTO|MKD|RMD)\\b.*)$",
        QRegularExpression::MultilineOption);
    QStringList requests;
    for (auto it = request.globalMatch(log.mid(offset)); it.hasNext();)
        requests << it.next().captured(1).trimmed();
    return requests;
}

QStringList sorted(QStringList list)
{
    list.removeDuplicates();
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

class UnchangedStart : public SignedCatalogue
{
protected:
    // A start after the first one; returns its requests.
    QStringList startAgain()
    {
        const qsizetype offset = server->log().size();
        const QString log = start();
        EXPECT_FALSE(log.contains("ERROR")) << log.toStdString();
        EXPECT_TRUE(log.contains("INFO: Index.txt accepted")) << log.toStdString();
        return requestsSince(server->log(), offset);
    }

    void SetUp() override
    {
        SignedCatalogue::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString first = start();
        ASSERT_TRUE(first.contains("INFO: Index.txt accepted")) << first.toStdString();
        ASSERT_FALSE(first.contains("ERROR")) << first.toStdString();
    }

    const QString index = "RETR /Brelan4/Varnok/Index.txt";
    const QString signature = "RETR /Brelan4/Varnok/Index.txt.sig";
};

// Nothing changed: the index and its signature are all the start asks for, and the start ends
// as any start with nothing new does.
TEST_F(UnchangedStart, CostsOnlyTheIndexRequests)
{
    const QMap<QString, QByteArray> before = folders();
    const qsizetype offset = server->log().size();
    const QString log = start();
    EXPECT_EQ(requestsSince(server->log(), offset), QStringList({index, signature})) << log.toStdString();
    EXPECT_FALSE(log.contains("ERROR")) << log.toStdString();
    EXPECT_TRUE(log.contains("INFO: Library optimized.")) << log.toStdString();
    EXPECT_EQ(differences(before, folders()), std::vector<std::string> {});
}

// The operator uploads one mod again: only its archive and the catalogue that names its new
// stamp come, and the library holds the new archive.
TEST_F(UnchangedStart, OneChangedModFetchesOnlyItsFiles)
{
    const QString archive = folder + "/" + mod + ".zip";
    QTemporaryDir unpacked;
    ASSERT_TRUE(unpacked.isValid());
    support::extractArchive(archive, unpacked.path());
    QDirIterator payload(unpacked.path() + "/Files", QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(payload.hasNext());
    const QString changedFile = payload.next();
    writeBytes(changedFile, readBytes(changedFile) + "\r\nthe second upload\r\n");
    support::createArchiveFromFolder(archive, unpacked.path());

    QStringList catalogue = support::TextFile::read(folder + "/Modlist_Server.txt").lines;
    for (QString &line : catalogue) {
        if (line.section(',', 1, 1) == mod)
            line = line.section(',', 0, 2) + ",4-1-2027 12:00:00," + line.section(',', 4);
    }
    writeBytes(folder + "/Modlist_Server.txt", (catalogue.join("\r\n") + "\r\n").toUtf8());
    sign();

    // (The preview update beside the pass may look for the mod's pictures and texts while the
    // pass replaces its copy: those are the mod's files too.)
    const QStringList requests = startAgain();
    const QRegularExpression modFile("^RETR /Brelan4/Varnok/" + mod + "(\\D.*)?$");
    for (const QString &request : requests) {
        EXPECT_TRUE(QStringList({index, signature, "RETR /Brelan4/Varnok/Modlist_Server.txt"}).contains(request)
            || modFile.match(request).hasMatch())
            << request.toStdString();
    }
    EXPECT_TRUE(requests.contains("RETR /Brelan4/Varnok/" + mod + ".zip")) << requests.join("\n").toStdString();
    EXPECT_EQ(readBytes(library + "/ZIP/" + mod + ".zip"), readBytes(archive));
    EXPECT_EQ(readBytes(library + "/Modlist_Server.txt"), readBytes(folder + "/Modlist_Server.txt"));
}

// A copy changed in the data folder behind the program's back keeps its size, but not its hash:
// the start fetches the server's again instead of trusting the copy.
TEST_F(UnchangedStart, ACopyDamagedInPlaceIsFetchedAgain)
{
    for (const QString name : {"Modlist_Server.txt", "Categorys_Server.txt", "Setting_Server.txt"}) {
        QByteArray damaged = readBytes(library + "/" + name);
        ASSERT_FALSE(damaged.isEmpty()) << name.toStdString();
        damaged[0] = damaged[0] == 'x' ? 'y' : 'x';
        writeBytes(library + "/" + name, damaged);
    }
    EXPECT_EQ(sorted(startAgain()),
        sorted({index, signature, "RETR /Brelan4/Varnok/Modlist_Server.txt",
            "RETR /Brelan4/Varnok/Categorys_Server.txt", "RETR /Brelan4/Varnok/Setting_Server.txt"}));
    for (const QString name : {"Modlist_Server.txt", "Categorys_Server.txt", "Setting_Server.txt"})
        EXPECT_EQ(readBytes(library + "/" + name), readBytes(folder + "/" + name)) << name.toStdString();
}
