/*
 * Runs a real FTP server as a child process and hands out settings or a ready connection for it.
 * The constructor prepares the served folder, then starts the script or a daemon according to the
 * kind. The script's port comes back over its standard output before the constructor returns, so
 * settings() and connect() can rely on it. Root, certificate and log share one temporary
 * directory, which goes away with the object.
 */
#include "support/ftp_test_server.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>

#include <stdexcept>

namespace support {

namespace {

// Recreates the tree below from under to, hidden entries included: /fix/a/b.txt copied from /fix
// into /tmp/root becomes /tmp/root/a/b.txt. A missing source folder yields no entries and so
// leaves the target empty without an error.
void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        // A folder is handed out before its contents, so mkpath() has made the parent by the time
        // a file needs it. QFile::copy() does not overwrite, so an existing target counts as a
        // failure.
        const bool ok = it.fileInfo().isDir() ? QDir().mkpath(target) : QFile::copy(source, target);
        if (!ok)
            throw std::runtime_error("cannot copy the FTP fixture " + source.toStdString());
    }
}

} // namespace

FtpTestServer::FtpTestServer(Options options)
    : m_options(std::move(options))
{
    if (!m_dir.isValid() || !QDir(m_dir.path()).mkdir(QStringLiteral("root")))
        throw std::runtime_error("cannot create the FTP server's root folder");
    // The copy has to be complete before the server starts, or a test could see half a tree.
    if (!m_options.fixtureTree.isEmpty())
        copyTree(m_options.fixtureTree, root());
    if (m_options.kind == FtpServerKind::Pyftpdlib)
        startPyftpdlib();
    else
        startDaemon();
}

void FtpTestServer::startPyftpdlib()
{
    QStringList arguments = {QStringLiteral(VARNOK_TEST_SOURCE_DIR "/support/ftp_server.py"), root(),
        QStringLiteral("--user"), m_options.user, QStringLiteral("--password"), m_options.password};
    if (m_options.refuseLogin)
        arguments << QStringLiteral("--refuse-login");
    // Zero is a real limit here and passes "--cut-after 0", which is why off is -1. For options
    // such as delayMs, zero itself means off.
    if (m_options.cutAfter >= 0)
        arguments << QStringLiteral("--cut-after") << QString::number(m_options.cutAfter);
    if (m_options.cutUploadAfter >= 0)
        arguments << QStringLiteral("--cut-upload-after") << QString::number(m_options.cutUploadAfter);
    if (m_options.noRenameOver)
        arguments << QStringLiteral("--no-rename-over");
    if (m_options.noRename)
        arguments << QStringLiteral("--no-rename");
    if (m_options.noMkd)
        arguments << QStringLiteral("--no-mkd");
    if (m_options.noMlsd)
        arguments << QStringLiteral("--no-mlsd");
    if (m_options.noEpsv)
        arguments << QStringLiteral("--no-epsv");
    if (m_options.delayMs > 0)
        arguments << QStringLiteral("--delay") << QString::number(m_options.delayMs);
    // settings() gives this same path to the client as its CA file, so both sides must keep using
    // certificateFile().
    if (m_options.tls)
        arguments << QStringLiteral("--tls") << certificateFile();
    if (m_options.maxConsPerIp > 0)
        arguments << QStringLiteral("--max-cons-per-ip") << QString::number(m_options.maxConsPerIp);
    if (!m_options.dropOn.isEmpty())
        arguments << QStringLiteral("--drop-on") << m_options.dropOn;
    if (m_options.loseUploadTail > 0)
        arguments << QStringLiteral("--lose-upload-tail") << QString::number(m_options.loseUploadTail);
    // The option is repeated for each entry: a.bin mapped to 100 becomes "--short-file a.bin=100".
    for (auto file = m_options.shortFiles.cbegin(); file != m_options.shortFiles.cend(); ++file)
        arguments << QStringLiteral("--short-file") << file.key() + QLatin1Char('=') + QString::number(file.value());
    for (auto file = m_options.longFiles.cbegin(); file != m_options.longFiles.cend(); ++file)
        arguments << QStringLiteral("--long-file") << file.key() + QLatin1Char('=') + QString::number(file.value());
    if (m_options.padListing > 0)
        arguments << QStringLiteral("--pad-listing") << QString::number(m_options.padListing);

    // The log goes to a file: a pipe nobody reads while a test blocks in a
    // transfer would fill up and stall the server.
    m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("server.log")));
    m_process.start(QStringLiteral(VARNOK_PYTHON), arguments);

    QElapsedTimer clock;
    clock.start();
    const int timeoutMs = 20000; // generous: --tls makes a key first
    // Waits for a whole line, as the port could arrive in pieces. Each wait gets only the time
    // left of the 20 seconds, and a child that exits ends the loop early.
    while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning && clock.elapsed() < timeoutMs)
        m_process.waitForReadyRead(int(timeoutMs - clock.elapsed()));
    const QByteArray line = m_process.readLine().trimmed();
    // "PORT 40123" gives 40123. No line, a different line or text that is not a number leaves
    // m_port at 0, which leads to the error below.
    if (line.startsWith("PORT "))
        m_port = quint16(line.mid(5).toUInt());
    if (m_port == 0) {
        m_process.kill();
        // Once the child has ended its log is complete. The log text goes into the exception
        // because the file is deleted with m_dir during unwinding.
        m_process.waitForFinished();
        throw std::runtime_error("the FTP test server did not start (" + m_process.errorString().toStdString()
            + "); its log:\n" + log().toStdString());
    }
}

FtpTestServer::~FtpTestServer()
{
    // Closing its standard input is the server's signal to stop (the daemons' watcher's too).
    m_process.closeWriteChannel();
    // Five seconds for an orderly exit, then a kill. This runs before the members are destroyed,
    // so the server is stopped before m_dir removes the folder it serves.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QString FtpTestServer::root() const
{
    return m_dir.filePath(QStringLiteral("root"));
}

QString FtpTestServer::certificateFile() const
{
    return m_dir.filePath(QStringLiteral("certificate.pem"));
}

QString FtpTestServer::log() const
{
    QFile file(m_dir.filePath(
        m_options.kind == FtpServerKind::Pyftpdlib ? QStringLiteral("server.log") : QStringLiteral("protocol.log")));
    // An empty string can mean an empty log as well as a file that could not be opened.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

net::FtpSettings FtpTestServer::settings() const
{
    net::FtpSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = m_port;
    settings.user = m_options.user;
    settings.password = m_options.password;
    settings.readTimeoutMs = 10000;
    if (m_options.tls) {
        settings.tls = net::TlsMode::Explicit;
        settings.caFile = certificateFile(); // self-signed, made at test time
    }
    return settings;
}

std::unique_ptr<net::FtpConnection> FtpTestServer::connect() const
{
    // The unique_ptr owns the connection before connect() runs, so it is freed if that call
    // throws. Each call makes a separate connection.
    auto connection = std::make_unique<net::FtpConnection>(settings());
    connection->connect();
    return connection;
}

} // namespace support
