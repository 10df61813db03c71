#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace support {

// nginx, the static server operators put in front of players (or behind a CDN), serving a copy
// of a folder over https on a free loopback port, with a certificate made at the start
// (self-signed, for 127.0.0.1), and optionally over plain http on a second port. It runs in the
// foreground with its own prefix, configuration, pid file and logs in a temporary folder, as an
// unprivileged account when the tests run as root, and ends with this object or the test process.
class NginxTestServer
{
public:
    struct Options
    {
        QString tree; // copied into the served folder; empty: an empty folder
        bool http = false; // also plain http
    };

    // Empty when nginx can run here, else why not.
    static QString unavailable();

    explicit NginxTestServer(Options options);
    ~NginxTestServer();
    NginxTestServer(const NginxTestServer &) = delete;
    NginxTestServer &operator=(const NginxTestServer &) = delete;

    // The served folder: what a test writes there is served from then on.
    QString root() const;
    // "https://127.0.0.1:<port>" + path, and the same over http (with Options::http).
    QString httpsUrl(const QString &path = {}) const;
    QString httpUrl(const QString &path = {}) const;
    // The server's certificate (PEM), for a caFile=, and its key as pinnedPublicKey= takes it.
    QString certificateFile() const;
    QString pinnedPublicKey() const { return m_pin; }
    // Every request answered so far, one line each: "<status> <method> <path> <protocol>".
    QString accessLog() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_httpsPort = 0;
    quint16 m_httpPort = 0;
    QString m_pin;
    mutable int m_probes = 0; // requests accessLog() made
};

} // namespace support
