// Downloads from static mirrors of the server folder (nginx), with the FTP server (pyftpdlib)
// behind them.
#include "net/ftp_connection.h"
#include "net/mirror_set.h"
#include "support/error.h"
#include "support/ftp_test_server.h"
#include "support/loopback.h"
#include "support/nginx_test_server.h"
#include "support/test_world.h"
#include "trust/download_guard.h"
#include "update/signing.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using support::FtpTestServer;
using support::NginxTestServer;

namespace {

const QString Root = QStringLiteral("/Brelan4/Varnok");
const QByteArray Archive = "PK mod archive, the operator's";

// The FTP server and a mirror holding a copy of its folder.
struct MirroredServer
{
    FtpTestServer server;
    std::unique_ptr<NginxTestServer> mirror;
    QTemporaryDir local;
    std::shared_ptr<net::MirrorSet> mirrors = std::make_shared<net::MirrorSet>();
    std::shared_ptr<trust::DownloadGuard> guard = std::make_shared<trust::DownloadGuard>();
    QStringList log;
    std::unique_ptr<net::FtpConnection> ftp;

    MirroredServer()
    {
        serve("12.zip", Archive);
        serve("13.zip", "PK another archive");
        serve("TicketList.txt", "a player's ticket\r\n");
        mirror = std::make_unique<NginxTestServer>(NginxTestServer::Options {server.root() + Root, true});
        useMirrors({mirror->httpsUrl()});
        net::FtpSettings settings = server.settings();
        settings.guard = guard;
        settings.mirrors = mirrors;
        ftp = std::make_unique<net::FtpConnection>(settings);
        ftp->connect();
    }
    void serve(const QString &name, const QByteArray &bytes) { writeBytes(server.root() + Root + "/" + name, bytes); }
    void useMirrors(const QStringList &urls, const QString &caFile = "<test certificate>", const QString &pin = {})
    {
        mirrors->configure(urls, caFile == "<test certificate>" ? mirror->certificateFile() : caFile, pin,
            [this](const QString &line) { log << line; });
        mirrors->setRoot(Root);
    }
    // Empty when the download replaced its target, else the error.
    QString get(const QString &name, const net::Download &bounds)
    {
        try {
            ftp->get(Root + "/" + name, local.filePath(name), bounds);
        } catch (const support::Error &e) {
            return e.text();
        }
        return {};
    }
    qsizetype retrievals(const QString &name) const { return server.log().count("RETR " + Root + "/" + name); }
    qsizetype mirrorRequests(const QString &name) const { return mirror->accessLog().count("GET /" + name + " "); }
};

struct MirrorFault
{
    const char *name;
    QByteArray mirrorCopy; // what the mirror holds of 12.zip; empty: nothing
    bool signedIndex; // verification on
    const char *refusal; // what the log line that leaves the mirror out says; empty: the mirror serves
};

class Mirror : public testing::Test
{
protected:
    void SetUp() override
    {
        if (const QString reason = NginxTestServer::unavailable(); !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
    }
};

class MirrorFaults : public Mirror, public testing::WithParamInterface<MirrorFault>
{
};

} // namespace

// A mirror that does not serve the file whole (or, with the index, as signed) is left out for
// the rest of the run, with one line naming it, and the FTP server serves instead.
TEST_P(MirrorFaults, AFailingMirrorIsLeftOutAndTheServerServes)
{
    const MirrorFault &fault = GetParam();
    MirroredServer s;
    if (fault.mirrorCopy.isEmpty())
        ASSERT_TRUE(QFile::remove(s.mirror->root() + "/12.zip"));
    else if (fault.mirrorCopy != Archive)
        writeBytes(s.mirror->root() + "/12.zip", fault.mirrorCopy);
    if (fault.signedIndex) {
        trust::CatalogueIndex index;
        index.serial = 1;
        index.set({"12.zip", Archive.size(), update::sha256(Archive)});
        index.set({"13.zip", 18, update::sha256("PK another archive")});
        s.guard->accept(Root, index);
    }

    EXPECT_EQ(s.get("12.zip", net::Download::file(Archive.size())), "");
    EXPECT_EQ(readBytes(s.local.filePath("12.zip")), Archive);
    EXPECT_TRUE(QDir(s.local.path()).entryList({".*varnok-part"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(s.mirrorRequests("12.zip"), 1) << s.mirror->accessLog().toStdString();
    const bool served = QByteArray(fault.refusal).isEmpty();
    EXPECT_EQ(s.retrievals("12.zip"), served ? 0 : 1) << s.server.log().toStdString();
    if (served) {
        EXPECT_EQ(s.log, QStringList {});
    } else {
        ASSERT_EQ(s.log.size(), 1);
        EXPECT_TRUE(s.log.first().startsWith(
            "ERROR: Mirror " + s.mirror->httpsUrl() + " is not used for the rest of this run: "))
            << s.log.first().toStdString();
        EXPECT_TRUE(s.log.first().contains(fault.refusal)) << s.log.first().toStdString();
    }

    // The next file comes from where the first did, without asking a mirror left out.
    EXPECT_EQ(s.get("13.zip", net::Download::file(18)), "");
    EXPECT_EQ(s.mirrorRequests("13.zip"), served ? 1 : 0);
    EXPECT_EQ(s.retrievals("13.zip"), served ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Mirror, MirrorFaults,
    testing::Values(MirrorFault {"Whole", Archive, false, ""}, MirrorFault {"WholeAndSigned", Archive, true, ""},
        MirrorFault {"Missing", {}, false, "404"},
        MirrorFault {"Short", Archive.left(10), false, "received 10 of 30 bytes"},
        MirrorFault {"Long", Archive + "tail", false, "more than 30 bytes"},
        MirrorFault {"ChangedUnderTheIndex", QByteArray(Archive).replace("operator", "attacker"), true,
            "does not match the signed index"}),
    [](const testing::TestParamInfo<MirrorFault> &info) { return std::string(info.param.name); });

// Mirrors are tried in order; a mirror serves without a word to the FTP server, not even a new
// login; what players write themselves, and what lies outside the mirrored folder, stays on FTP.
TEST_F(Mirror, MirrorsAreTriedInOrderAndTheServerOnlyForWhatTheyMustNotServe)
{
    MirroredServer s;
    const QString down = QStringLiteral("https://127.0.0.1:%1").arg(support::freeLoopbackPort());
    s.useMirrors({down, s.mirror->httpsUrl()});
    // The control connection closed while idle, as the connection budget does.
    ASSERT_TRUE(s.ftp->closeIfIdle(std::chrono::milliseconds(0)));
    const qsizetype logins = s.server.log().count("<- USER");

    EXPECT_EQ(s.get("12.zip", net::Download::file(Archive.size())), "");
    EXPECT_EQ(readBytes(s.local.filePath("12.zip")), Archive);
    EXPECT_EQ(s.server.log().count("<- USER"), logins) << s.server.log().toStdString();
    EXPECT_EQ(s.retrievals("12.zip"), 0);
    ASSERT_EQ(s.log.size(), 1);
    EXPECT_TRUE(s.log.first().startsWith("ERROR: Mirror " + down + " is not used")) << s.log.first().toStdString();

    EXPECT_EQ(s.get("TicketList.txt", net::Download::playersText()), "");
    EXPECT_EQ(s.retrievals("TicketList.txt"), 1);
    EXPECT_EQ(s.mirrorRequests("TicketList.txt"), 0);

    writeBytes(s.server.root() + "/Brelan4/elsewhere.txt", "outside");
    ASSERT_NO_THROW(s.ftp->get("/Brelan4/elsewhere.txt", s.local.filePath("elsewhere.txt"), net::Download::text()));
    EXPECT_EQ(s.server.log().count("RETR /Brelan4/elsewhere.txt"), 1);
}

// The mirror's certificate is checked as the FTPS server's is: by an authority of caFile, or by
// its pinned key; a self-signed one without either is refused.
TEST_F(Mirror, TheMirrorsCertificateIsChecked)
{
    MirroredServer s;
    struct Case
    {
        const char *name;
        QString caFile;
        QString pin;
        bool trusted;
    };
    const QList<Case> cases {{"neither", {}, {}, false}, {"caFile", s.mirror->certificateFile(), {}, true},
        {"pin", {}, s.mirror->pinnedPublicKey(), true},
        {"another pin", {}, "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        s.log.clear();
        s.useMirrors({s.mirror->httpsUrl()}, c.caFile, c.pin);
        const qsizetype before = s.retrievals("12.zip");
        EXPECT_EQ(s.get("12.zip", net::Download::file(Archive.size())), "");
        EXPECT_EQ(s.retrievals("12.zip") - before, c.trusted ? 0 : 1);
        EXPECT_EQ(s.log.size(), c.trusted ? 0 : 1) << s.log.join('\n').toStdString();
    }
}

// A transfer from a mirror that breaks off midway is resumed once, with a Range request, where it
// stopped; one that breaks off again leaves the mirror out.
TEST_F(Mirror, ABrokenTransferIsResumedOnce)
{
    for (const bool breaksOnce : {true, false}) {
        SCOPED_TRACE(breaksOnce ? "breaks once" : "breaks every time");
        MirroredServer s;
        QByteArray archive;
        for (int i = 0; archive.size() < 100000; ++i)
            archive += QByteArray::number(i) + ',';
        s.serve("big.zip", archive);
        QProcess flaky;
        flaky.setStandardErrorFile(s.local.filePath("flaky.log"));
        QStringList arguments {
            VARNOK_TEST_SOURCE_DIR "/support/cutting_http_server.py", s.server.root() + Root, "--cut-after", "40000"};
        if (breaksOnce)
            arguments << "--once";
        flaky.start(VARNOK_PYTHON, arguments);
        ASSERT_TRUE(flaky.waitForReadyRead(20000));
        const QByteArray port = flaky.readLine().trimmed().mid(5);
        s.useMirrors({"http://127.0.0.1:" + QString::fromLatin1(port)}, {});

        EXPECT_EQ(s.get("big.zip", net::Download::file(archive.size())), "");
        EXPECT_EQ(readBytes(s.local.filePath("big.zip")), archive);
        flaky.closeWriteChannel();
        flaky.waitForFinished(5000);
        EXPECT_EQ(QString::fromUtf8(readBytes(s.local.filePath("flaky.log"))),
            "GET /big.zip range=-\nGET /big.zip range=bytes=40000-\n");
        EXPECT_EQ(s.retrievals("big.zip"), breaksOnce ? 0 : 1);
        EXPECT_EQ(s.log.size(), breaksOnce ? 0 : 1) << s.log.join('\n').toStdString();
    }
}
