// Whole program starts of a verifying player whose varnok.ini names a mirror of the signed demo
// tree (nginx), with the FTP server (pyftpdlib) behind it.
#include "signed_world.h"

#include "support/loopback.h"
#include "support/nginx_test_server.h"

using support::NginxTestServer;

namespace {

class MirroredCatalogue : public SignedCatalogue
{
protected:
    void SetUp() override
    {
        if (const QString reason = NginxTestServer::unavailable(); !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        SignedCatalogue::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mirror = std::make_unique<NginxTestServer>(NginxTestServer::Options {folder, true});
    }

    // varnok.ini as the fixture wrote it, with a [mirror] section; without the catalogue key
    // when verifying is false.
    void useMirror(const QString &urls, const QString &caFile, bool verifying = true)
    {
        QString ini = QString::fromUtf8(readBytes(world.configFolder() + "/varnok.ini"));
        if (!verifying)
            ini.remove(QRegularExpression("\\[catalogue\\]\npublicKeys=[^\n]*\n"));
        ini.remove(QRegularExpression("\\[mirror\\].*", QRegularExpression::DotMatchesEverythingOption));
        ini += "[mirror]\nurls=" + urls + "\n";
        if (!caFile.isEmpty())
            ini += "caFile=" + caFile + "\n";
        writeBytes(world.configFolder() + "/varnok.ini", ini.toUtf8());
    }

    // The mod archives the FTP server sent.
    qsizetype archivesFromServer() const { return server->log().count(QRegularExpression("<- RETR \\S+\\.zip")); }

    QString libraryArchive() const { return library + "/ZIP/" + mod + ".zip"; }

    std::unique_ptr<NginxTestServer> mirror;
};

} // namespace

// The index, the catalogue and every archive come from the mirror; the FTP server still lists
// and takes the statistics, but sends no mod archive. Each archive is fetched once, whether it
// came while the start timer ran or with the new-mod search.
TEST_F(MirroredCatalogue, AFirstStartTakesEveryModFromTheMirror)
{
    useMirror(mirror->httpsUrl(), mirror->certificateFile());
    const QString log = start();
    EXPECT_TRUE(log.contains("INFO: Index.txt accepted")) << log.toStdString();
    EXPECT_FALSE(log.contains("ERROR")) << log.toStdString();

    const QStringList archives = QDir(library + "/ZIP").entryList({"*.zip"}, QDir::Files);
    qsizetype normalMods = 0;
    for (const QString &line : support::TextFile::read(folder + "/Modlist_Server.txt").lines)
        normalMods += line.endsWith("Optional=NEIN") ? 1 : 0;
    EXPECT_GE(archives.size(), normalMods);
    for (const QString &archive : archives) {
        EXPECT_EQ(readBytes(library + "/ZIP/" + archive), readBytes(folder + "/" + archive)) << archive.toStdString();
        EXPECT_EQ(mirror->accessLog().count("200 GET /" + archive + " "), 1) << archive.toStdString();
    }
    EXPECT_EQ(archivesFromServer(), 0) << server->log().toStdString();
    // The pass, its incompatibility update and its library check need no session on the server
    // (the start's other activities log in five times).
    EXPECT_LE(server->log().count("<- USER"), 5) << server->log().toStdString();
    EXPECT_EQ(server->log().count("RETR /Brelan4/Varnok/Index.txt"), 0);
    EXPECT_EQ(mirror->accessLog().count("200 GET /Index.txt "), 1) << mirror->accessLog().toStdString();
    // Over https the files share one HTTP/2 connection.
    EXPECT_EQ(mirror->accessLog().count(" HTTP/1.1"), 0) << mirror->accessLog().toStdString();
}

// The mirror's row of the attack table: an archive replaced on the mirror (the same size, other
// bytes) is refused, the mirror is left out and the mod comes from the FTP server.
TEST_F(MirroredCatalogue, AChangedArchiveOnTheMirrorComesFromTheServer)
{
    QByteArray replaced = readBytes(folder + "/" + mod + ".zip");
    replaced[replaced.size() / 2] = char(replaced[replaced.size() / 2] ^ 0x55);
    writeBytes(mirror->root() + "/" + mod + ".zip", replaced);
    useMirror(mirror->httpUrl(), {}); // plain http: the signed index vouches for every file

    const QString log = start();
    EXPECT_TRUE(log.contains("INFO: Index.txt accepted")) << log.toStdString();
    EXPECT_TRUE(log.contains("ERROR: Mirror " + mirror->httpUrl() + " is not used for the rest of this run: "
        + "/Brelan4/Varnok/" + mod + ".zip: does not match the signed index"))
        << log.toStdString();
    EXPECT_EQ(readBytes(libraryArchive()), readBytes(folder + "/" + mod + ".zip"));
    EXPECT_GT(archivesFromServer(), 0);
    EXPECT_EQ(server->log().count("RETR /Brelan4/Varnok/" + mod + ".zip"), 1);
}

// A mirror whose index is not the operator's (or older than the one accepted) is left out, and
// the index comes from the server: the start takes everything from there.
TEST_F(MirroredCatalogue, AMirrorWithAnIndexThatIsRefusedIsLeftOut)
{
    const QString otherKey = world.root() + "/other.key";
    writeBytes(otherKey, update::generateKeyPair().seed.toBase64() + "\n");
    runSign({"index", mirror->root(), "--key", otherKey});
    useMirror(mirror->httpUrl(), {});

    const QString log = start();
    EXPECT_TRUE(log.contains("ERROR: Mirror " + mirror->httpUrl()
        + " is not used for the rest of this run: " + trust::Refusal::BadSignature))
        << log.toStdString();
    EXPECT_TRUE(log.contains("INFO: Index.txt accepted")) << log.toStdString();
    EXPECT_EQ(readBytes(libraryArchive()), readBytes(folder + "/" + mod + ".zip"));
    EXPECT_EQ(server->log().count("RETR /Brelan4/Varnok/" + mod + ".zip"), 1);
    EXPECT_EQ(mirror->accessLog().count(".zip "), 0) << mirror->accessLog().toStdString();
}

namespace {

struct RefusedMirror
{
    const char *name;
    bool verifying; // the player has the catalogue key
    enum { Http, HttpsWithoutTrust, Down } mirror;
    const char *why; // what the log says
};

class RefusedMirrors : public MirroredCatalogue, public testing::WithParamInterface<RefusedMirror>
{
};

} // namespace

// A mirror the player must not or cannot use changes nothing but where the files come from.
TEST_P(RefusedMirrors, EverythingComesFromTheServer)
{
    const RefusedMirror &c = GetParam();
    const QString url = c.mirror == RefusedMirror::Http ? mirror->httpUrl()
        : c.mirror == RefusedMirror::HttpsWithoutTrust
        ? mirror->httpsUrl()
        : QString("https://127.0.0.1:%1").arg(support::freeLoopbackPort());
    useMirror(url, {}, c.verifying);
    const QString log = start();
    EXPECT_TRUE(log.contains(url)) << log.toStdString();
    EXPECT_TRUE(log.contains(c.why)) << log.toStdString();
    EXPECT_EQ(log.contains("INFO: Index.txt accepted"), c.verifying) << log.toStdString();
    EXPECT_EQ(readBytes(libraryArchive()), readBytes(folder + "/" + mod + ".zip"));
    EXPECT_EQ(server->log().count("RETR /Brelan4/Varnok/" + mod + ".zip"), 1);
    EXPECT_EQ(mirror->accessLog().count(".zip "), 0) << mirror->accessLog().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Mirror, RefusedMirrors,
    testing::Values(RefusedMirror {"HttpWithoutAKey", false, RefusedMirror::Http,
                        "plain http:// is used only with a catalogue key"},
        RefusedMirror {"SelfSignedWithoutCaFileOrPin", false, RefusedMirror::HttpsWithoutTrust,
            "is not used for the rest of this run"},
        RefusedMirror {"Down", true, RefusedMirror::Down, "is not used for the rest of this run"}),
    [](const testing::TestParamInfo<RefusedMirror> &info) { return std::string(info.param.name); });
