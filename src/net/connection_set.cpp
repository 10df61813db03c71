/*
 * Creates the program's server connections, one for each ConnectionId, and gives them their shared
 * account, limits and display channels. The constructor copies common settings into every
 * connection, then adjusts a few and attaches transfer observers. Later calls look a connection up
 * by its id, copy an account between two, or move the monitored ones to another host. The
 * monitored connections are the first MonitoredConnectionCount ids, so the order of the enum
 * matters.
 */
#include "net/connection_set.h"

namespace net {

namespace {

// Ids count from 1 and array slots from 0: id 1 is slot 0. The loops below go the other way with i
// + 1.
int index(ConnectionId id)
{
    return int(id) - 1;
}

} // namespace

ConnectionSet::ConnectionSet(const BuiltinServer &server)
{
    FtpSettings common;
    common.host = server.host;
    common.port = server.port;
    common.user = server.user;
    common.password = server.password;
    common.tls = server.tls;
    common.caFile = server.caFile;
    common.pinnedPublicKey = server.pinnedPublicKey;
    common.budget = m_budget; // a server's connection limit holds for all of them together
    for (int i = 0; i < ConnectionCount; ++i) {
        FtpSettings settings = common;
        // Console connections keep the default guard and mirrors of FtpSettings; the others share
        // the set's own.
        if (!isConsoleConnection(ConnectionId(i + 1))) {
            settings.guard = m_guard;
            settings.mirrors = m_mirrors;
        }
        m_connections[i] = std::make_unique<FtpConnection>(settings);
        m_connections[i]->setName(name(ConnectionId(i + 1)));
    }

    // The main connection and the skin manager's give up on a silent server sooner than the
    // rest; the skin manager's long browsing sessions also probe the link more often.
    main().setReadTimeoutMs(10000);
    FtpConnection &skins = connection(ConnectionId::Skins);
    skins.setReadTimeoutMs(6000);
    // The settings are copied, changed in one field and written back whole, so the account,
    // budget, guard and mirrors given in the loop are kept.
    FtpSettings skinSettings = skins.settings();
    skinSettings.keepAliveIntervalS = 29;
    skins.setSettings(skinSettings);

    // A disconnect of the main connection leaves no stale speed on display.
    TransferObserver mainObserver = makeTransferObserver(channel(TransferChannelId::Main));
    // The lambda holds a reference to an element of m_channels, so that channel must stay in place
    // for as long as the observer may be called.
    mainObserver.disconnected = [&display = channel(TransferChannelId::Main)] { display.clearTransferSpeed(); };
    main().setObserver(std::move(mainObserver));
    // Both connections report to one channel, so their transfers appear on the same display.
    for (ConnectionId id : {ConnectionId::Sync, ConnectionId::IncompatibleMods})
        connection(id).setObserver(makeTransferObserver(channel(TransferChannelId::SyncAndIncompatibleMods)));
    connection(ConnectionId::Background).setObserver(makeTransferObserver(channel(TransferChannelId::Background)));
}

// An id not listed here counts as an ordinary connection and gets the guard and the mirrors. A new
// console connection must therefore be added to the list.
bool ConnectionSet::isConsoleConnection(ConnectionId id)
{
    switch (id) {
    case ConnectionId::Admin:
    case ConnectionId::AdminCollectionEditor:
    case ConnectionId::UserUploadReview:
    case ConnectionId::SkinTreeAdmin:
    case ConnectionId::SkinIncompatibilityEditor:
    case ConnectionId::Voting:
    case ConnectionId::SupportCounter: // the console's count of players' tickets
        return true;
    default:
        return false;
    }
}

// Reaches every connection, those of the console included, although they have no shared guard.
void ConnectionSet::setMisuseReport(const std::function<void(const QString &line)> &report)
{
    for (auto &connection : m_connections)
        connection->setMisuseReport(report);
}

FtpConnection &ConnectionSet::connection(ConnectionId id)
{
    return *m_connections.at(index(id));
}

TransferChannel &ConnectionSet::channel(TransferChannelId id)
{
    return m_channels.at(size_t(id));
}

// Carries over host, port, user, password and TLS mode; the target's other settings, such as its
// budget and pinned key, are not touched.
void ConnectionSet::copyAccountFrom(ConnectionId source, ConnectionId target)
{
    const FtpSettings &from = connection(source).settings();
    FtpConnection &to = connection(target);
    to.setHost(from.host);
    to.setPort(from.port);
    to.setUser(from.user);
    to.setPassword(from.password);
    // The password must not go in the clear where the source's server requires encryption.
    to.setTlsMode(from.tls);
}

// Changes the host alone, for the same server under another name; port and account stay.
// Connections after the monitored range keep their host.
void ConnectionSet::repointToBackupDns(const QString &host)
{
    for (int i = 0; i < MonitoredConnectionCount; ++i)
        m_connections[i]->setHost(host);
}

// Unlike the DNS variant this also sets the port, as another server may listen on a different one.
// User and password remain as they were.
void ConnectionSet::repointToBackupServer(const QString &host, quint16 port)
{
    for (int i = 0; i < MonitoredConnectionCount; ++i) {
        m_connections[i]->setHost(host);
        m_connections[i]->setPort(port);
    }
}

// Rows follow the order of the ids, not the numbers within the labels.
QList<MonitorRow> ConnectionSet::monitorRows() const
{
    QList<MonitorRow> rows;
    for (int i = 0; i < MonitoredConnectionCount; ++i) {
        rows.append({monitorLabel(ConnectionId(i + 1)), m_connections[i]->isConnected()});
    }
    return rows;
}

// An empty result means the id has no label; name() relies on that to go on to its own texts.
QString ConnectionSet::monitorLabel(ConnectionId id)
{
    switch (id) {
    case ConnectionId::Main:
        return QStringLiteral("Mainform Connection 1");
    case ConnectionId::PreviewPictures:
        return QStringLiteral("Mainform Connection 2");
    case ConnectionId::Sync:
        return QStringLiteral("Mainform Connection 3");
    case ConnectionId::SupportCounter:
        return QStringLiteral("Mainform Connection 4");
    case ConnectionId::Background:
        return QStringLiteral("Mainform Connection 5");
    case ConnectionId::Details:
        return QStringLiteral("Mainform Connection 6");
    case ConnectionId::Skins:
        return QStringLiteral("Skinform connection 1");
    case ConnectionId::Presets:
        return QStringLiteral("Mainform Connection 7");
    case ConnectionId::IncompatibleMods:
        return QStringLiteral("Mainform Connection 8 - Incompatiblemods");
    case ConnectionId::Language:
        return QStringLiteral("Setting Language Connection 1");
    default:
        return {};
    }
}

// The monitor's label comes first, so a connection carries the same name in both places. An id
// known to neither switch gets its number, for example "connection 40" for id 40.
QString ConnectionSet::name(ConnectionId id)
{
    if (const QString label = monitorLabel(id); !label.isEmpty())
        return label;
    switch (id) {
    case ConnectionId::ServerMessage:
        return QStringLiteral("the server message window's connection");
    case ConnectionId::RaceMode:
        return QStringLiteral("the race mode window's connection");
    case ConnectionId::Replay:
        return QStringLiteral("the replay window's connection");
    case ConnectionId::Admin:
        return QStringLiteral("the admin console's connection");
    case ConnectionId::AdminCollectionEditor:
        return QStringLiteral("the collection editor's connection");
    case ConnectionId::UserUploadReview:
        return QStringLiteral("the upload review's connection");
    case ConnectionId::UserSkinUpload:
        return QStringLiteral("the skin upload's connection");
    case ConnectionId::SkinTreeAdmin:
        return QStringLiteral("the skins page's connection");
    case ConnectionId::SkinIncompatibilityEditor:
        return QStringLiteral("the skin incompatibility editor's connection");
    case ConnectionId::Jobs:
        return QStringLiteral("the jobs window's connection");
    case ConnectionId::Voting:
        return QStringLiteral("the vote evaluation's connection");
    case ConnectionId::BugReport:
        return QStringLiteral("the bug report's connection");
    default:
        return QStringLiteral("connection %1").arg(int(id));
    }
}

} // namespace net
