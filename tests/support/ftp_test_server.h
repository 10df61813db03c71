#pragma once

#include "net/ftp_connection.h"

#include <QHash>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace support {

// pyftpdlib serves most tests; vsftpd and ProFTPD, the servers operators run, serve the
// compatibility tests (label "servers"). Those two run from the build folder (scripts/setup.sh
// unpacks them there) as an unprivileged account inside their root, which takes root to start;
// without it serverUnavailable() says why.
enum class FtpServerKind { Pyftpdlib, Vsftpd, Proftpd };

struct FtpServerOptions
{
    FtpServerKind kind = FtpServerKind::Pyftpdlib;
    QString fixtureTree; // copied into the root; empty = empty root (all)
    QString user = QStringLiteral("varnok");
    QString password = QStringLiteral("test-password");
    // The daemons serve the options marked "(all)"; vsftpd logs anonymous users in only, with
    // any password (user() tells the name).
    bool refuseLogin = false;
    qint64 cutAfter = -1; // close download data connections after this many bytes
    qint64 cutUploadAfter = -1; // close upload data connections after this many bytes (426)
    bool noRenameOver = false; // refuse RNTO onto an existing file
    bool noRename = false; // 500 to RNFR/RNTO
    bool noMkd = false; // 550 to MKD: no right to make folders
    bool noMlsd = false; // 500 to MLSD, so clients fall back to LIST
    bool noEpsv = false; // 500 to EPSV, so clients fall back to PASV
    int delayMs = 0; // hold every command this long
    bool tls = false; // explicit FTPS, required; self-signed certificate (pyftpdlib, vsftpd)
    int maxConsPerIp = 0; // 0 = unlimited (all)
    QString dropOn; // drop the control connection on commands naming this file
    qint64 loseUploadTail = 0; // the first upload is confirmed but stored without this many last bytes
    // Files (by name, in any folder) sent cut after this many bytes, with 226 as if whole.
    QHash<QString, qint64> shortFiles;
    // Files followed by this many bytes of filler, more than SIZE and listings say, with 226.
    QHash<QString, qint64> longFiles;
    int padListing = 0; // generated file entries added to every listing
};

// A real pyftpdlib server (tests/support/ftp_server.py) on an ephemeral
// loopback port, serving a fresh temporary root. The server ends with this
// object, and on its own if the test process dies.
class FtpTestServer
{
public:
    using Options = FtpServerOptions;

    explicit FtpTestServer(Options options = {});
    // Empty when a server of this kind can run here, else why not.
    static QString serverUnavailable(FtpServerKind kind);
    static QString kindName(FtpServerKind kind);
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer &) = delete;
    FtpTestServer &operator=(const FtpTestServer &) = delete;

    quint16 port() const { return m_port; }
    QString root() const;
    QString user() const { return m_options.user; }
    QString password() const { return m_options.password; }

    // Everything the server logged so far: every command and reply. pyftpdlib writes
    // "<- DELE /x" and "-> 250 ..."; the daemons their own protocol log.
    QString log() const;

    // The daemons serve as an unprivileged account: what a test wrote into the root after the
    // start becomes that account's, so the server may change it too. Nothing for pyftpdlib.
    void adoptTree() const;

    // The server's self-signed certificate (PEM), with tls.
    QString certificateFile() const;

    // Settings that reach this server (trusting its certificate when the
    // server uses TLS).
    net::FtpSettings settings() const;
    // A connection to this server, already connected.
    std::unique_ptr<net::FtpConnection> connect() const;

private:
    void startPyftpdlib();
    void startDaemon();
    QStringList writeDaemonConfiguration(quint16 port);

    Options m_options;
    QTemporaryDir m_dir; // holds the served root and the server's log
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace support
