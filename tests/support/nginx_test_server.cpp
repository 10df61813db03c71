/*
 * Runs a real nginx for a test out of one temporary folder. The constructor fills that folder with
 * the served copy, a certificate and a configuration, starts nginx under a small shell watcher,
 * and returns only once the chosen ports are listening; otherwise it throws. The URL methods build
 * on the ports it settled on, and the destructor ends the server by closing the watcher's input.
 * Reading the log is more than reading a file: it sends a request of its own first, to know that
 * the earlier lines are written.
 */
#include "support/nginx_test_server.h"

#include "support/daemon_support.h"
#include "support/loopback.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <curl/curl.h>

#include <stdexcept>
#include <unistd.h>

namespace support {

namespace {

// Tries the fixed path first, because an ordinary account's PATH often leaves out /usr/sbin, then
// searches PATH. An empty string means that neither gave an executable file.
QString nginxBinary()
{
    for (const QString &candidate : {QStringLiteral("/usr/sbin/nginx"), QStandardPaths::findExecutable("nginx")}) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return {};
}

} // namespace

QString NginxTestServer::unavailable()
{
    return nginxBinary().isEmpty() ? QStringLiteral("nginx is missing: scripts/setup.sh installs it") : QString();
}

NginxTestServer::NginxTestServer(Options options)
{
    if (const QString reason = unavailable(); !reason.isEmpty())
        throw std::runtime_error(reason.toStdString());
    const QDir dir(m_dir.path());
    // These must exist before nginx starts: it opens its logs in "logs" and makes the body, proxy
    // and other folders below "temp", but not "temp" itself.
    for (const char *sub : {"served", "temp", "logs"})
        dir.mkpath(QLatin1String(sub));
    // The "/." makes cp copy what is in the tree, hidden files included, instead of putting the
    // folder itself below the served one.
    if (!options.tree.isEmpty())
        runTool(QStringLiteral("cp"), {QStringLiteral("-a"), options.tree + QStringLiteral("/."), root()});

    const QString key = dir.filePath(QStringLiteral("key.pem"));
    makeLoopbackCertificate(key, certificateFile());
    // The pin is the SHA-256 of the public key in DER form, in base64, with the prefix curl
    // expects. The certificate's path goes in as $1, so the shell does not parse it; "pin" only
    // fills $0.
    m_pin = QStringLiteral("sha256//")
        + runTool(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
                QStringLiteral("openssl x509 -in \"$1\" -pubkey -noout | openssl pkey -pubin -outform der | "
                               "openssl dgst -sha256 -binary | base64"),
                QStringLiteral("pin"), certificateFile()});

    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        // The temporary folder is its owner's only; the serving account must reach into it.
        QFile::setPermissions(m_dir.path(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                | QFileDevice::ExeOther);
    }

    // A port found free may be taken before nginx binds it: then it ends, and another try follows.
    for (int attempt = 0; attempt < 5 && m_httpsPort == 0; ++attempt) {
        // Both ports are picked anew in each try. An httpPort of 0 stands for no plain http: no
        // second server block is written, and up() does not wait for one.
        const quint16 httpsPort = freeLoopbackPort();
        const quint16 httpPort = options.http ? freeLoopbackPort() : 0;
        const QString server = QStringLiteral(
            "    server {\n        listen 127.0.0.1:%1%2;\n%3        root %4;\n        location / { }\n    }\n");
        const QString tls = QStringLiteral("        ssl_certificate %1;\n        ssl_certificate_key %2;\n")
                                .arg(certificateFile(), key);
        QString servers = server.arg(httpsPort).arg(QStringLiteral(" ssl http2"), tls, root());
        if (httpPort)
            servers += server.arg(httpPort).arg(QString(), QString(), root());
        // accessLog() depends on two settings here: the single worker, which keeps the log in step
        // with the requests, and the "plain" format, which puts a space after the path. All values
        // go in with one arg() call, so a percent sign inside a path is not taken for a marker.
        writeTextFile(dir.filePath(QStringLiteral("nginx.conf")),
            QStringLiteral("worker_processes 1;\npid %1;\nerror_log %2 warn;\nevents { worker_connections 512; }\n"
                           "http {\n    default_type application/octet-stream;\n"
                           "    log_format plain '$status $request';\n    access_log %3 plain;\n"
                           "    client_body_temp_path %4/body;\n    proxy_temp_path %4/proxy;\n"
                           "    fastcgi_temp_path %4/fastcgi;\n    uwsgi_temp_path %4/uwsgi;\n"
                           "    scgi_temp_path %4/scgi;\n    sendfile on;\n    keepalive_requests 100000;\n%5}\n")
                .arg(dir.filePath(QStringLiteral("nginx.pid")), dir.filePath(QStringLiteral("logs/error.log")),
                    dir.filePath(QStringLiteral("logs/access.log")), dir.filePath(QStringLiteral("temp")), servers));
        // Done after the configuration is written, and again in each try, because the files just
        // written belong to root.
        if (asRoot)
            handToServingAccount(m_dir.path(), true); // what nginx must reach

        // With "daemon off;" nginx stays the shell's child, so the process the watcher kills is
        // the server itself. The -e option names the error log for the time before the
        // configuration is read.
        QStringList command {nginxBinary(), QStringLiteral("-p"), m_dir.path() + QLatin1Char('/'), QStringLiteral("-c"),
            dir.filePath(QStringLiteral("nginx.conf")), QStringLiteral("-e"),
            dir.filePath(QStringLiteral("logs/error.log")), QStringLiteral("-g"), QStringLiteral("daemon off;")};
        // setpriv replaces itself with nginx, so the process number the watcher holds stays right.
        // Clearing the groups drops root's supplementary ones.
        if (asRoot)
            command = QStringList {QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(ServingUid),
                          QStringLiteral("--regid=%1").arg(ServingGid), QStringLiteral("--clear-groups")}
                + command;
        // Standard output empties the file at each start and standard error appends to it, so
        // after several tries it holds the last one's output.
        m_process.setStandardOutputFile(dir.filePath(QStringLiteral("logs/nginx.out")));
        m_process.setStandardErrorFile(dir.filePath(QStringLiteral("logs/nginx.out")), QIODevice::Append);
        // A watcher that ends nginx when its standard input closes: at the end of the test, or
        // when the test process dies.
        m_process.start(QStringLiteral("/bin/sh"),
            QStringList {QStringLiteral("-c"),
                QStringLiteral("\"$@\" & server=$!; trap 'kill $server' TERM; cat >/dev/null; kill $server; "
                               "wait $server"),
                QStringLiteral("nginx")}
                + command);
        // This tells only that the shell runs; whether nginx serves is learned from the listening
        // ports.
        m_process.waitForStarted();
        const auto up = [&] { return listeningOnLoopback(httpsPort) && (!httpPort || listeningOnLoopback(httpPort)); };
        QElapsedTimer clock;
        clock.start();
        while (!up() && m_process.state() == QProcess::Running && clock.elapsed() < 20000)
            QThread::msleep(20);
        if (up()) {
            // The ports are stored only now: an https port other than 0 means a running server and
            // ends the loop.
            m_httpsPort = httpsPort;
            m_httpPort = httpPort;
        } else {
            // End of input lets the watcher's cat return; the shell then kills nginx and waits for
            // it, which frees m_process for the next start.
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished();
            }
        }
    }
    if (m_httpsPort == 0) {
        QFile output(dir.filePath(QStringLiteral("logs/nginx.out")));
        output.open(QIODevice::ReadOnly);
        throw std::runtime_error("nginx did not start: " + output.readAll().toStdString());
    }
}

// The process has to end in this body, before the members go: m_dir then deletes the folder nginx
// writes its logs into.
NginxTestServer::~NginxTestServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QString NginxTestServer::root() const
{
    return m_dir.filePath(QStringLiteral("served"));
}

QString NginxTestServer::httpsUrl(const QString &path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_httpsPort).arg(path);
}

QString NginxTestServer::httpUrl(const QString &path) const
{
    // Without Options::http the port is still 0, and the address leads to no server.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_httpPort).arg(path);
}

QString NginxTestServer::certificateFile() const
{
    return m_dir.filePath(QStringLiteral("certificate.pem"));
}

// nginx writes a request's line just after it has sent the reply, so a client can hold its file
// before the line is there. Its one worker finishes each request before it takes the next: once
// a later request's own line is written, so is every earlier one. That later request is a probe
// of its own, left out of what is returned.
QString NginxTestServer::accessLog() const
{
    // The rising number gives each call a path of its own, so a line left by an earlier call
    // cannot end the wait too soon.
    const QString probe = QStringLiteral("/.varnok-log-probe-%1").arg(++m_probes);
    if (CURL *curl = curl_easy_init()) {
        const QByteArray url = httpsUrl(probe).toUtf8();
        const QByteArray authority = certificateFile().toLocal8Bit();
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        // The certificate is self-signed, so it is named as its own authority; curl's default
        // check would turn it down.
        curl_easy_setopt(curl, CURLOPT_CAINFO, authority.constData());
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
        curl_easy_setopt(
            curl, CURLOPT_WRITEFUNCTION, +[](char *, size_t size, size_t count, void *) {
                return size * count; // the 404 page is not wanted
            });
        // The result is not looked at, since the probe's log line is the real signal. If the
        // request fails, the loop below runs out its 30 seconds and the log is returned as last
        // read.
        curl_easy_perform(curl);
        curl_easy_cleanup(curl);
    }
    QFile file(m_dir.filePath(QStringLiteral("logs/access.log")));
    QString log;
    QElapsedTimer clock;
    clock.start();
    do {
        if (file.open(QIODevice::ReadOnly)) {
            log = QString::fromUtf8(file.readAll());
            file.close();
        }
        if (log.contains(probe + QLatin1Char(' ')))
            break;
        QThread::msleep(5);
    } while (clock.elapsed() < 30000);
    // Probes of earlier calls are still in the file, so they are all dropped, not just this one.
    // The last newline survives: a request line, a probe line and the empty piece after them
    // become the request line and its newline.
    QStringList lines = log.split(QLatin1Char('\n'));
    lines.removeIf([](const QString &line) { return line.contains(QLatin1String("/.varnok-log-probe-")); });
    return lines.join(QLatin1Char('\n'));
}

} // namespace support
