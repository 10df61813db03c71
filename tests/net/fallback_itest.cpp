/*
 * Runs net::ConnectWithFallback through its stages (main host, backup DNS name on the same port,
 * backup server) against loopback servers that are up, closed or refusing the login. FallbackRun
 * supplies the callbacks and flags and turns what the function asks for into one ordered event
 * list. A test compares that list with the expected one, fixed entries literally and log lines
 * with error texts as patterns. The wording and side effects that differ between FVSH and FV come
 * from the Variant constants. Order matters: run() first, then matches(), which fills errors.
 */
#include "net/connection_set.h"
#include "net/fallback.h"
#include "support/ftp_test_server.h"
#include "support/gtest_qt.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QTcpServer>

#include <gtest/gtest.h>

using net::ConnectionId;
using net::ConnectionSet;
using net::FallbackVariant;
using support::FtpTestServer;

namespace {

// Distinctive, so a leak into any log line cannot go unnoticed.
const QString Password = QStringLiteral("Plum-Vortex-4417");
// Absolute, and equal to the first folder made in the fixture tree; the backup's path is this one
// with /Backup in front.
const QString ServerRoot = QStringLiteral("/Brelan4/Varnok");

// A loopback port nothing listens on.
quint16 closedPort()
{
    // Listening without a port number takes one the system has free, so parallel runs do not fight
    // over a fixed one.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    return probe.serverPort(); // closed when probe goes
}

// A server with both the main and the backup server folder, or none.
FtpTestServer::Options serverOptions(bool withFolders = true)
{
    // Built once and shared by the servers of this program; the QTemporaryDir is static too, since
    // a local one would delete the tree when the lambda returns.
    static const QString tree = [] {
        static QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("Brelan4/Varnok"));
        QDir(dir.path()).mkpath(QStringLiteral("Backup/Brelan4/Varnok"));
        return dir.path();
    }();
    FtpTestServer::Options options;
    options.password = Password;
    // Left unset without folders, which makes entering ServerRoot fail although the login
    // succeeds.
    if (withFolders)
        options.fixtureTree = tree;
    return options;
}

QString timestamp()
{
    // Follows the default locale, as the stamp in the log line does, so the pattern holds on
    // machines with other date formats.
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(now.time(), QLocale::LongFormat);
}

// The texts that tell the two variants apart.
struct Variant
{
    FallbackVariant variant;
    const char *name;
    QString error1Head;
    QString error1Tail;
    // The tails of errors 2 and 3 begin with the bracket that closes the port note, so
    // errorPattern does not add one itself.
    QString error2Tail;
    QString error3Tail;
    bool startup; // sets the flags, logs "INFO: Connected", moves ServerRoot to the backup's
};

const Variant FVSH {FallbackVariant::FVSH, "FVSH", QStringLiteral("Connection Error 1: "),
    QStringLiteral(" (Module FVSH) will try again in 1 second...."), QStringLiteral(") try now Backup DNS"),
    QStringLiteral("), try now backup SERVER...."), true};
const Variant FV {FallbackVariant::FV, "FV", QStringLiteral("Connection Error: "),
    QStringLiteral(" (Module FV) try again...."), QStringLiteral("), try now backup dns...."),
    QStringLiteral("), try now backup Server...."), false};

void PrintTo(const Variant &variant, std::ostream *os)
{
    *os << variant.name;
}

// Runs ConnectWithFallback and records, in order, everything it asked of the
// program around it.
class FallbackRun
{
public:
    FallbackRun(
        ConnectionSet &connections, const Variant &variant, QString backupDns, QString backupHost, quint16 backupPort)
        : m_connections(connections)
        , m_variant(variant)
        , m_backupDns(std::move(backupDns))
        , m_backupHost(std::move(backupHost))
        , m_backupPort(backupPort)
    { }

    bool operator()()
    {
        // Taken on both sides of the call, because the second can change between here and the
        // logged line.
        m_stampBefore = timestamp();
        // The callbacks only record: pause does not sleep, so a run that asks for 1000 ms does not
        // cost them. Flags and serverRoot are this object's members, and the tests read from them
        // what the call changed.
        const bool ok = net::ConnectWithFallback(m_variant.variant, m_connections,
            {
                .log = [this](const QString &line) { events << QStringLiteral("log: ") + line; },
                .showLog = [this] { events << QStringLiteral("showLog"); },
                .enableMainWindow = [this] { events << QStringLiteral("enableMainWindow"); },
                .pause = [this](int ms) { events << QStringLiteral("pause %1").arg(ms); },
                .backupDnsHost = m_backupDns,
                .backupHost = m_backupHost,
                .backupPort = m_backupPort,
                .serverRoot = serverRoot,
                .connectedFlag = connectedFlag,
                .connectionFailedFlag = connectionFailedFlag,
            });
        m_stampAfter = timestamp();
        return ok;
    }

    // The event list with the log lines checked against patterns: "log~ RE"
    // is a log line matching RE; the captured error texts go to errors.
    testing::AssertionResult matches(const QStringList &expected)
    {
        errors.clear();
        if (events.size() != expected.size())
            return testing::AssertionFailure() << "events:\n  " << events.join("\n  ").toStdString();
        for (qsizetype i = 0; i < events.size(); ++i) {
            // Entries without the log~ mark must match to the letter, so a plain "log: " line is
            // compared as it stands.
            if (!expected[i].startsWith(QStringLiteral("log~ "))) {
                if (events[i] != expected[i])
                    return testing::AssertionFailure() << "event " << i << " is \"" << events[i].toStdString()
                                                       << "\", not \"" << expected[i].toStdString() << '"';
                continue;
            }
            // mid(5) drops the five characters of the mark, and the anchors make the pattern cover
            // the whole line: log~ abc becomes ^log: abc$.
            const QRegularExpression pattern(QStringLiteral("^log: ") + expected[i].mid(5) + QLatin1Char('$'));
            const QRegularExpressionMatch match = pattern.match(events[i]);
            if (!match.hasMatch())
                return testing::AssertionFailure() << "event " << i << " \"" << events[i].toStdString()
                                                   << "\" does not match " << pattern.pattern().toStdString();
            // A pattern without a group is a match check alone; captured(1) is the error text in
            // the two patterns below.
            if (pattern.captureCount() > 0)
                errors << match.captured(1);
        }
        return testing::AssertionSuccess();
    }

    // The first line's stamp is the time of the call.
    QString firstLinePattern() const
    {
        // The two stamps stand in a non-capturing group, which keeps the error text as capture 1.
        // The fixed parts are escaped, since the tails contain brackets and dots, and the four
        // arguments go in with one arg call so that a % in them is not taken for a placeholder.
        return QStringLiteral("log~ %1(?:%2|%3)  (.+)%4")
            .arg(QRegularExpression::escape(m_variant.error1Head), QRegularExpression::escape(m_stampBefore),
                QRegularExpression::escape(m_stampAfter), QRegularExpression::escape(m_variant.error1Tail));
    }
    QString errorPattern(const QString &head, quint16 port, const QString &tail) const
    {
        // For port 21 and the tail "), try now backup dns...." a line must read head, error text,
        // four spaces, then (Port: 21), try now backup dns.... with nothing after it.
        return QStringLiteral("log~ %1(.+)    \\(Port: %2%3")
            .arg(QRegularExpression::escape(head), QString::number(port), QRegularExpression::escape(tail));
    }

    QStringList events;
    QStringList errors;
    QString serverRoot = ServerRoot;
    std::atomic_bool connectedFlag = false;
    std::atomic_bool connectionFailedFlag = false;

private:
    ConnectionSet &m_connections;
    // A reference, so the variant must outlive the run; the tests pass the parameter or one of the
    // constants above.
    const Variant &m_variant;
    QString m_backupDns;
    QString m_backupHost;
    quint16 m_backupPort;
    QString m_stampBefore;
    QString m_stampAfter;
};

class FallbackTest : public testing::TestWithParam<Variant>
{
};

QList<ConnectionId> allIds()
{
    QList<ConnectionId> ids;
    for (int i = 1; i <= net::ConnectionCount; ++i)
        ids.append(ConnectionId(i));
    return ids;
}

} // namespace

TEST_P(FallbackTest, MainHostDownBackupDnsUp)
{
    const Variant &v = GetParam();
    FtpTestServer server(serverOptions());
    // The server listens on 127.0.0.1 only: 127.0.0.2 on its port refuses.
    ConnectionSet set({QStringLiteral("127.0.0.2"), server.port(), QStringLiteral("varnok"), Password});
    // The backup server is on a closed port, so success here can come only from the backup DNS
    // name.
    FallbackRun run(set, v, QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.3"), closedPort());

    ASSERT_TRUE(run());
    // Both failures are against the main host: the first try, then a second after the pause. Only
    // then comes the backup name, which succeeds and logs no error.
    QStringList expected = {run.firstLinePattern(), QStringLiteral("pause 1000"),
        run.errorPattern(QStringLiteral("Connection Error 2: "), server.port(), v.error2Tail),
        QStringLiteral("enableMainWindow"), QStringLiteral("showLog")};
    if (v.startup)
        expected << QStringLiteral("log: INFO: Connected to MAIN SERVER over Backup DNS");
    ASSERT_TRUE(run.matches(expected));
    for (const QString &error : run.errors)
        EXPECT_TRUE(error.contains(QStringLiteral("127.0.0.2"))) << error.toStdString();

    EXPECT_TRUE(set.main().isConnected());
    EXPECT_EQ(set.main().currentDirectory(), ServerRoot);
    EXPECT_EQ(run.serverRoot, ServerRoot);
    // FVSH raises the flag on success; FV leaves it at the false it started with.
    EXPECT_EQ(run.connectedFlag.load(), v.startup);
    EXPECT_FALSE(run.connectionFailedFlag);
    for (ConnectionId id : allIds()) {
        SCOPED_TRACE(int(id));
        const bool repointed = int(id) <= net::MonitoredConnectionCount;
        EXPECT_EQ(
            set.connection(id).settings().host, repointed ? QStringLiteral("127.0.0.1") : QStringLiteral("127.0.0.2"));
        EXPECT_EQ(set.connection(id).settings().port, server.port());
    }
    // The backup name serves the other connections too.
    set.connection(ConnectionId::Skins).connect();
    // Index 6 is the row of Skins, the seventh in the monitor.
    EXPECT_TRUE(set.monitorRows().at(6).isConnected);
    EXPECT_FALSE(server.log().contains(Password));
}

TEST_P(FallbackTest, OnlyTheBackupServerUp)
{
    const Variant &v = GetParam();
    FtpTestServer backup(serverOptions());
    const quint16 down = closedPort();
    ConnectionSet set({QStringLiteral("127.0.0.1"), down, QStringLiteral("varnok"), Password});
    // localhost leads to the same machine but is a different host text, and it is tried on the
    // closed port too, so the run must go on to the third stage.
    FallbackRun run(set, v, QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), backup.port());

    ASSERT_TRUE(run());
    // Three failures, twice the main host and once the backup name, all on the closed port; the
    // first line does not mention the port.
    QStringList expected = {run.firstLinePattern(), QStringLiteral("pause 1000"),
        run.errorPattern(QStringLiteral("Connection Error 2: "), down, v.error2Tail),
        QStringLiteral("enableMainWindow"), QStringLiteral("showLog"),
        run.errorPattern(QStringLiteral("Connection Error 3: Backup DNS: "), down, v.error3Tail),
        QStringLiteral("enableMainWindow")};
    if (v.startup)
        expected << QStringLiteral("log: INFO: Connected to BACKUP SERVER");
    ASSERT_TRUE(run.matches(expected));

    // FV goes to the backup server with ServerRoot unchanged, which works because the fixture has
    // both folders.
    const QString root = v.startup ? QStringLiteral("/Backup/Brelan4/Varnok") : ServerRoot;
    EXPECT_EQ(run.serverRoot, root);
    EXPECT_EQ(set.main().currentDirectory(), root);
    EXPECT_EQ(run.connectedFlag.load(), v.startup);
    for (ConnectionId id : allIds()) {
        SCOPED_TRACE(int(id));
        const bool repointed = int(id) <= net::MonitoredConnectionCount;
        // Host texts are equal for main and backup here, so the port is what shows the
        // re-pointing.
        EXPECT_EQ(set.connection(id).settings().port, repointed ? backup.port() : down);
        EXPECT_EQ(set.connection(id).settings().host, QStringLiteral("127.0.0.1"));
    }
}

TEST_P(FallbackTest, ServerWithoutTheServerRootFolder)
{
    const Variant &v = GetParam();
    FtpTestServer server(serverOptions(false));
    ConnectionSet set({QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("varnok"), Password});
    FallbackRun run(set, v, QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), closedPort());
    // Left from an earlier run: FVSH starts both afresh, FV touches neither.
    run.connectedFlag = true;
    run.connectionFailedFlag = true;

    EXPECT_FALSE(run());
    // No pause and no connection error: a login that succeeds ends the fallback, even though the
    // folder is missing.
    EXPECT_TRUE(run.matches({QStringLiteral("enableMainWindow"),
        QStringLiteral("log: ERROR: Read Server Directory...ERROR!"), QStringLiteral("showLog")}));
    EXPECT_TRUE(set.main().isConnected());
    EXPECT_EQ(run.connectedFlag.load(), !v.startup);
    EXPECT_EQ(run.connectionFailedFlag.load(), !v.startup);
    // A step to the backup DNS would have left localhost here.
    EXPECT_EQ(set.connection(ConnectionId::Sync).settings().host, QStringLiteral("127.0.0.1"));
}

TEST_P(FallbackTest, EverythingDown)
{
    const Variant &v = GetParam();
    // The main server (and under its backup name) refuses the login, so the
    // password has really been sent before each error is logged.
    FtpTestServer::Options options = serverOptions();
    options.refuseLogin = true;
    FtpTestServer refusing(options);
    const quint16 backupPort = closedPort();
    ConnectionSet set({QStringLiteral("127.0.0.1"), refusing.port(), QStringLiteral("varnok"), Password});
    FallbackRun run(set, v, QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), backupPort);
    run.connectedFlag = true;

    EXPECT_FALSE(run());
    ASSERT_TRUE(run.matches({
        run.firstLinePattern(),
        QStringLiteral("pause 1000"),
        run.errorPattern(QStringLiteral("Connection Error 2: "), refusing.port(), v.error2Tail),
        QStringLiteral("enableMainWindow"),
        QStringLiteral("showLog"),
        run.errorPattern(QStringLiteral("Connection Error 3: Backup DNS: "), refusing.port(), v.error3Tail),
        QStringLiteral("enableMainWindow"),
        run.errorPattern(QStringLiteral("Connection Error 4: "), backupPort,
            QStringLiteral("), ALL CONNECTIONS FAIL ! Varnok Server DOWN / Check you Internet "
                           "Connection / Try again later")),
        QStringLiteral("enableMainWindow"),
    }));
    ASSERT_EQ(run.errors.size(), 4);
    // 530 is the FTP reply to a failed login; the fourth error has none because nothing answered.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(run.errors[i].contains(QStringLiteral("530"))) << run.errors[i].toStdString();
    EXPECT_TRUE(run.errors[3].contains(QStringLiteral("Couldn't connect"))) << run.errors[3].toStdString();
    // One password per refused login: first try, retry and backup name. The backup server never
    // got that far.
    EXPECT_EQ(refusing.log().count(QStringLiteral("PASS")), 3) << refusing.log().toStdString();
    for (const QString &event : run.events)
        EXPECT_FALSE(event.contains(Password)) << event.toStdString();

    EXPECT_FALSE(set.main().isConnected());
    EXPECT_EQ(run.connectedFlag.load(), !v.startup);
    EXPECT_EQ(run.connectionFailedFlag.load(), v.startup);
    // FVSH has already moved to the backup folder when the last attempt fails, and it is not moved
    // back.
    EXPECT_EQ(run.serverRoot, v.startup ? QStringLiteral("/Backup/Brelan4/Varnok") : ServerRoot);
}

INSTANTIATE_TEST_SUITE_P(Variants, FallbackTest, testing::Values(FVSH, FV),
    [](const testing::TestParamInfo<Variant> &info) { return std::string(info.param.name); });

TEST(FallbackConnectedTest, AConnectedMainConnectionIsNotLoggedInAgain)
{
    FtpTestServer server(serverOptions());
    ConnectionSet set({QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("varnok"), Password});
    set.main().connect();
    // A folder other than ServerRoot, so that the two variants can be told apart: FV stays in it,
    // FVSH leaves it.
    set.main().changeDirectory(QStringLiteral("/Backup"));

    // FV leaves it exactly as it is, folder included.
    FallbackRun fv(set, FV, QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), closedPort());
    EXPECT_TRUE(fv());
    EXPECT_TRUE(fv.events.isEmpty()) << fv.events.join('\n').toStdString();
    EXPECT_EQ(set.main().currentDirectory(), QStringLiteral("/Backup"));

    // FVSH only enters ServerRoot on it.
    FallbackRun fvsh(set, FVSH, QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), closedPort());
    EXPECT_TRUE(fvsh());
    EXPECT_TRUE(fvsh.events.isEmpty()) << fvsh.events.join('\n').toStdString();
    EXPECT_EQ(set.main().currentDirectory(), ServerRoot);
    EXPECT_TRUE(fvsh.connectedFlag);
    // Both runs used the session opened above; a new login would make this 2.
    EXPECT_EQ(server.log().count(QStringLiteral("logged in")), 1) << server.log().toStdString();
}
