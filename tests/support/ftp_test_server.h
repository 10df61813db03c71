#pragma once

#include "net/ftp_connection.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace support {

struct FtpServerOptions
{
    QString fixtureTree; // copied into the root; empty = empty root
    QString user = QStringLiteral("varnok");
    QString password = QStringLiteral("test-password");
    bool refuseLogin = false;
    qint64 cutAfter = -1; // close download data connections after this many bytes
    bool noMlsd = false; // 500 to MLSD, so clients fall back to LIST
    bool noEpsv = false; // 500 to EPSV, so clients fall back to PASV
    int delayMs = 0; // hold every command this long
    bool tls = false; // explicit FTPS, required; self-signed certificate
    int maxConsPerIp = 0; // 0 = unlimited
    QString dropOn; // drop the control connection on commands naming this file
};

// A real pyftpdlib server (tests/support/ftp_server.py) on an ephemeral
// loopback port, serving a fresh temporary root. The server ends with this
// object, and on its own if the test process dies.
class FtpTestServer
{
public:
    using Options = FtpServerOptions;

    explicit FtpTestServer(Options options = {});
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer &) = delete;
    FtpTestServer &operator=(const FtpTestServer &) = delete;

    quint16 port() const { return m_port; }
    QString root() const;
    QString user() const { return m_options.user; }
    QString password() const { return m_options.password; }

    // Everything the server logged so far: every command ("<- DELE /x"),
    // every reply ("-> 250 ...") and each login.
    QString log() const;

    // Settings that reach this server (TLS without certificate checks when
    // the server uses TLS).
    net::FtpSettings settings() const;
    // A connection to this server, already connected.
    std::unique_ptr<net::FtpConnection> connect() const;

private:
    Options m_options;
    QTemporaryDir m_dir; // holds the served root and the server's log
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace support
