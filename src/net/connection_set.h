#pragma once

#include "net/connection_budget.h"
#include "net/ftp_connection.h"
#include "net/mirror_set.h"
#include "net/transfer_channel.h"
#include "trust/download_guard.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace net {

// One connection object per kind of work, so that background downloads, the
// details panel and admin work never wait for each other. The first ten are
// the rows of the admin connection monitor, in its order.
enum class ConnectionId {
    Main = 1, // "Mainform Connection 1": start-up, catalogue, most single transfers
    PreviewPictures, // "Mainform Connection 2"
    Sync, // "Mainform Connection 3": library synchronisation and check
    SupportCounter, // "Mainform Connection 4"
    Background, // "Mainform Connection 5": optional and preset downloads
    Details, // "Mainform Connection 6": details panel of the selected mod
    Skins, // "Skinform connection 1": the skin manager's
    Presets, // "Mainform Connection 7"
    IncompatibleMods, // "Mainform Connection 8 - Incompatiblemods"
    Language, // "Setting Language Connection 1": the settings window's
    // One each for the windows that do their own server work.
    ServerMessage,
    RaceMode,
    Replay,
    Admin,
    AdminCollectionEditor,
    UserUploadReview,
    UserSkinUpload,
    SkinTreeAdmin, // the "Skins" page of the admin console
    SkinIncompatibilityEditor,
    Jobs,
    Voting, // the console's vote evaluation
    BugReport, // the bug report's sending worker
};

inline constexpr int MonitoredConnectionCount = 10;
inline constexpr int ConnectionCount = int(ConnectionId::BugReport);

// The built-in account every connection starts with. Never shown or logged.
struct BuiltinServer
{
    QString host;
    quint16 port = 7891;
    QString user;
    QString password;
    TlsMode tls = TlsMode::None;
    QString caFile;
    QString pinnedPublicKey;
};

struct MonitorRow
{
    QString label;
    bool isConnected = false;
};

// Owns every FtpConnection of the program and the transfer channels the main
// window shows. Connections 1, 3/8 and 5 report into their channels.
class ConnectionSet
{
public:
    explicit ConnectionSet(const BuiltinServer &server);
    ConnectionSet(const ConnectionSet &) = delete;
    ConnectionSet &operator=(const ConnectionSet &) = delete;

    FtpConnection &connection(ConnectionId id);
    FtpConnection &main() { return connection(ConnectionId::Main); }
    TransferChannel &channel(TransferChannelId id);

    // Where the line goes that tells, once per server, how many connections it allows.
    void setLimitReport(std::function<void(const QString &line)> report) { m_budget->setReport(std::move(report)); }
    // Where a connection used by two callers at once tells it (FtpConnection's misuse check).
    void setMisuseReport(const std::function<void(const QString &line)> &report);

    // Host, port, user, password and transport security of source onto target
    // (connections 2 and 3 follow the main connection, which a server
    // configuration may re-point).
    void copyAccountFrom(ConnectionId source, ConnectionId target);

    // The fallback re-points the main window's eight connections, the skin
    // manager's and the settings window's; the other windows keep theirs.
    void repointToBackupDns(const QString &host);
    void repointToBackupServer(const QString &host, quint16 port);

    // Checks every download of the player's connections against the signed index (off until
    // verification is turned on). The console's connections read what operators edit, tickets
    // and proposals among it, and are not checked.
    trust::DownloadGuard &downloadGuard() { return *m_guard; }
    // The copies of the server folder the player's connections download from first (none until
    // configured); the console's connections never do.
    MirrorSet &mirrors() { return *m_mirrors; }
    static bool isConsoleConnection(ConnectionId id);

    // The admin connection monitor: the ten rows in order.
    QList<MonitorRow> monitorRows() const;
    static QString monitorLabel(ConnectionId id); // empty for the per-window ones
    static QString name(ConnectionId id); // the monitor label, or what the connection is for

private:
    std::shared_ptr<ConnectionBudget> m_budget = std::make_shared<ConnectionBudget>();
    std::shared_ptr<trust::DownloadGuard> m_guard = std::make_shared<trust::DownloadGuard>();
    std::shared_ptr<MirrorSet> m_mirrors = std::make_shared<MirrorSet>();
    std::array<std::unique_ptr<FtpConnection>, ConnectionCount> m_connections;
    std::array<TransferChannel, 3> m_channels;
};

} // namespace net
