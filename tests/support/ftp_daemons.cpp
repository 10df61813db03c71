// vsftpd and ProFTPD for FtpTestServer: each runs in the foreground from the build folder with a
// configuration of its own on a free loopback port, and ends with the test process.
#include "support/daemon_support.h"
#include "support/ftp_test_server.h"
#include "support/loopback.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace support {

namespace {

// VARNOK_FTP_SERVERS_DIR has to expand to a string literal, since QStringLiteral takes nothing
// else. Every kind but Vsftpd gets the ProFTPD path, so Pyftpdlib must be ruled out before the
// call.
QString daemonBinary(FtpServerKind kind)
{
    return QStringLiteral(VARNOK_FTP_SERVERS_DIR)
        + (kind == FtpServerKind::Vsftpd ? QStringLiteral("/vsftpd/usr/sbin/vsftpd")
                                         : QStringLiteral("/proftpd-core/usr/sbin/proftpd"));
}

} // namespace

QString FtpTestServer::kindName(FtpServerKind kind)
{
    switch (kind) {
    case FtpServerKind::Pyftpdlib:
        return QStringLiteral("pyftpdlib");
    case FtpServerKind::Vsftpd:
        return QStringLiteral("vsftpd");
    case FtpServerKind::Proftpd:
        return QStringLiteral("ProFTPD");
    }
    return {};
}

// Returns an empty string when the kind can run here, otherwise the reason, which startDaemon
// throws as its error. A missing binary is reported before missing root rights.
QString FtpTestServer::serverUnavailable(FtpServerKind kind)
{
    if (kind == FtpServerKind::Pyftpdlib)
        return {};
    if (!QFileInfo(daemonBinary(kind)).isExecutable())
        return daemonBinary(kind) + QStringLiteral(" is missing: scripts/setup.sh unpacks it");
    if (geteuid() != 0)
        return kindName(kind) + QStringLiteral(" starts as root only (it serves from a chroot)");
    return {};
}

// Needs root for the two daemons, as it changes owners. Entries the test process adds to the tree
// afterwards belong to root until this runs again.
void FtpTestServer::adoptTree() const
{
    if (m_options.kind == FtpServerKind::Pyftpdlib)
        return;
    // The root itself stays root's: vsftpd refuses a root its user could write to.
    handToServingAccount(root(), false);
}

// Checks the options, prepares the folder, then tries up to five ports. m_port must be 0 on entry,
// because a non-zero value is the sign of success and would skip the loop. Meant for the two
// daemons only: Pyftpdlib would be configured as ProFTPD.
void FtpTestServer::startDaemon()
{
    if (const QString reason = serverUnavailable(m_options.kind); !reason.isEmpty())
        throw std::runtime_error(reason.toStdString());
    // The configuration turns local accounts off, so the anonymous login replaces whatever user
    // name the options carried.
    if (m_options.kind == FtpServerKind::Vsftpd)
        m_options.user = QStringLiteral("anonymous");
    if (m_options.tls && m_options.kind != FtpServerKind::Vsftpd)
        throw std::runtime_error("TLS is set up for vsftpd only");
    // Options the daemons cannot honour are rejected rather than ignored; otherwise a test could
    // pass without the fault it asked for. For the two cut options 0 is already a request and a
    // negative value means off, while for the delay 0 means off.
    if (m_options.refuseLogin || m_options.cutAfter >= 0 || m_options.cutUploadAfter >= 0 || m_options.noRenameOver
        || m_options.noRename || m_options.noMkd || m_options.noMlsd || m_options.noEpsv || m_options.delayMs > 0
        || !m_options.dropOn.isEmpty() || m_options.loseUploadTail > 0 || !m_options.shortFiles.isEmpty()
        || !m_options.longFiles.isEmpty() || m_options.padListing > 0)
        throw std::runtime_error("the daemons serve the fixture tree, TLS and a connection limit only");
    // The daemons refuse folders that others may write to; QTemporaryDir's is the owner's only,
    // and the served account must reach the root.
    QFile::setPermissions(m_dir.path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ExeGroup
            | QFileDevice::ExeOther);
    // vsftpd locks its unprivileged process into this folder (secure_chroot_dir), so it must stay
    // empty and out of the serving account's reach.
    QDir(m_dir.path()).mkdir(QStringLiteral("empty"));
    adoptTree();
    // Made once, ahead of the loop: the key and certificate do not depend on the port and serve
    // every try.
    if (m_options.tls) {
        makeLoopbackCertificate(m_dir.filePath(QStringLiteral("key.pem")), certificateFile());
    }

    // A port found free may be taken before the daemon binds it: then it ends, and another try
    // follows.
    for (int attempt = 0; attempt < 5 && m_port == 0; ++attempt) {
        const quint16 port = freeLoopbackPort();
        // Written anew for each try because the port is part of it. The returned command line goes
        // behind the shell's own arguments and becomes "$@" there, which keeps paths with spaces
        // in one piece.
        const QStringList daemon = writeDaemonConfiguration(port);
        // Opening standard output truncates the file, and standard error then appends to it, so
        // daemon.out holds the latest try only. That is the text quoted when all tries fail.
        m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("daemon.out")));
        m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("daemon.out")), QIODevice::Append);
        // A watcher that ends the daemon when its standard input closes: at the end of the test,
        // or when the test process dies.
        m_process.start(QStringLiteral("/bin/sh"),
            QStringList {QStringLiteral("-c"),
                QStringLiteral("\"$@\" & daemon=$!; trap 'kill $daemon' TERM; cat >/dev/null; kill $daemon; "
                               "wait $daemon"),
                QStringLiteral("ftp-daemon")}
                + daemon);
        // This only tells that the shell runs. Whether the daemon serves is decided by polling the
        // port below, for at most 20 seconds; the process state there is the shell's too.
        m_process.waitForStarted();
        QElapsedTimer clock;
        clock.start();
        while (!listeningOnLoopback(port) && m_process.state() == QProcess::Running && clock.elapsed() < 20000)
            QThread::msleep(20);
        if (listeningOnLoopback(port)) {
            // Ends the loop, as its condition asks for m_port == 0.
            m_port = port;
        } else {
            m_process.closeWriteChannel(); // the watcher ends the daemon, should it run after all
            // The same QProcess is used for the next try, and start() does nothing while the
            // earlier run is still alive, so it has to be over before the loop goes on.
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished();
            }
        }
    }
    if (m_port == 0) {
        QFile output(m_dir.filePath(QStringLiteral("daemon.out")));
        output.open(QIODevice::ReadOnly);
        throw std::runtime_error(
            kindName(m_options.kind).toStdString() + " did not start: " + output.readAll().toStdString());
    }
}

// The daemon's configuration for a server on port; returns its command line.
QStringList FtpTestServer::writeDaemonConfiguration(quint16 port)
{
    // Both daemons log the FTP dialogue to this one path, though each in its own format.
    const QString log = m_dir.filePath(QStringLiteral("protocol.log"));
    QStringList lines;
    // Anonymous sessions act as the serving account inside root(). The write switches are
    // separate: uploads, new folders, and anon_other_write_enable for deleting and renaming. The
    // umask 022 turns an upload's mode 0666 into 0644.
    if (m_options.kind == FtpServerKind::Vsftpd) {
        lines << QStringLiteral("listen=YES") << QStringLiteral("listen_ipv6=NO")
              << QStringLiteral("listen_address=127.0.0.1") << QStringLiteral("listen_port=%1").arg(port)
              << QStringLiteral("background=NO") << QStringLiteral("local_enable=NO")
              << QStringLiteral("anonymous_enable=YES") << QStringLiteral("anon_root=") + root()
              << QStringLiteral("ftp_username=") + ServingName << QStringLiteral("nopriv_user=nobody")
              << QStringLiteral("secure_chroot_dir=") + m_dir.filePath(QStringLiteral("empty"))
              << QStringLiteral("write_enable=YES") << QStringLiteral("anon_upload_enable=YES")
              << QStringLiteral("anon_mkdir_write_enable=YES") << QStringLiteral("anon_other_write_enable=YES")
              << QStringLiteral("anon_world_readable_only=NO") << QStringLiteral("anon_umask=022")
              << QStringLiteral("pasv_address=127.0.0.1") << QStringLiteral("syslog_enable=NO")
              << QStringLiteral("xferlog_enable=YES") << QStringLiteral("log_ftp_protocol=YES")
              << QStringLiteral("vsftpd_log_file=") + log;
        // At 0 or below no line is written, which leaves the daemon without a limit per address.
        if (m_options.maxConsPerIp > 0)
            lines << QStringLiteral("max_per_ip=%1").arg(m_options.maxConsPerIp);
        // Both force options are set, so neither a login nor a transfer gets through unencrypted.
        if (m_options.tls)
            lines << QStringLiteral("ssl_enable=YES") << QStringLiteral("allow_anon_ssl=YES")
                  << QStringLiteral("force_anon_logins_ssl=YES") << QStringLiteral("force_anon_data_ssl=YES")
                  << QStringLiteral("ssl_ciphers=HIGH") << QStringLiteral("rsa_cert_file=") + certificateFile()
                  << QStringLiteral("rsa_private_key_file=") + m_dir.filePath(QStringLiteral("key.pem"));
    } else {
        // A virtual user of its own, serving as the unprivileged account, kept in its home.
        const QString hash
            = runTool(QStringLiteral("openssl"), {QStringLiteral("passwd"), QStringLiteral("-6"), m_options.password});
        // The fields are name, hash, uid, gid, an empty comment, home and shell. With user "joe"
        // the line reads joe:$6$...:1:1::, then root() and /bin/false. The home matters:
        // "DefaultRoot ~" below confines the session to it. "RequireValidShell off" lets
        // /bin/false pass.
        writeTextFile(m_dir.filePath(QStringLiteral("passwd")),
            QStringLiteral("%1:%2:%3:%4::%5:/bin/false\n")
                .arg(m_options.user, hash)
                .arg(ServingUid)
                .arg(ServingGid)
                .arg(root()));
        // Gives the gid above a name; the line comes out as "daemon:x:1:".
        writeTextFile(
            m_dir.filePath(QStringLiteral("group")), QStringLiteral("%1:x:%2:\n").arg(ServingName).arg(ServingGid));
        // Only the owner may read the file with the password hash; the group file holds no secret
        // and keeps its default mode.
        QFile::setPermissions(
            m_dir.filePath(QStringLiteral("passwd")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // AuthOrder names the file module alone, so the system's own accounts cannot log in. The
        // pid file and scoreboard lie in the test's folder, apart from those of other servers.
        // AllowOverwrite is needed because ProFTPD otherwise refuses to upload over an existing
        // file. The log format gives process id, command, parameters and reply, such as "4711 CWD
        // maps -> 250 ...".
        lines << QStringLiteral("ServerType standalone") << QStringLiteral("ServerName \"Varnok test\"")
              << QStringLiteral("DefaultAddress 127.0.0.1") << QStringLiteral("SocketBindTight on")
              << QStringLiteral("UseIPv6 off") << QStringLiteral("Port %1").arg(port) << QStringLiteral("User nobody")
              << QStringLiteral("Group nogroup")
              << QStringLiteral("PidFile ") + m_dir.filePath(QStringLiteral("proftpd.pid"))
              << QStringLiteral("ScoreboardFile ") + m_dir.filePath(QStringLiteral("proftpd.scoreboard"))
              << QStringLiteral("DelayTable none") << QStringLiteral("WtmpLog off")
              << QStringLiteral("UseReverseDNS off") << QStringLiteral("AuthOrder mod_auth_file.c")
              << QStringLiteral("AuthUserFile ") + m_dir.filePath(QStringLiteral("passwd"))
              << QStringLiteral("AuthGroupFile ") + m_dir.filePath(QStringLiteral("group"))
              << QStringLiteral("RequireValidShell off") << QStringLiteral("DefaultRoot ~")
              << QStringLiteral("SystemLog ") + m_dir.filePath(QStringLiteral("system.log"))
              << QStringLiteral("TransferLog none") << QStringLiteral("LogFormat protocol \"%P %m %J -> %s %S\"")
              << QStringLiteral("ExtendedLog ") + log + QStringLiteral(" ALL protocol")
              << QStringLiteral("<Directory />") << QStringLiteral("  AllowOverwrite on")
              << QStringLiteral("</Directory>");
        if (m_options.maxConsPerIp > 0)
            lines << QStringLiteral("MaxConnectionsPerHost %1").arg(m_options.maxConsPerIp);
    }
    const QString configuration = m_dir.filePath(QStringLiteral("daemon.conf"));
    writeTextFile(configuration, lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    if (m_options.kind == FtpServerKind::Vsftpd)
        return {daemonBinary(m_options.kind), configuration};
    // -n keeps ProFTPD in the foreground, as background=NO does for vsftpd. The shell ends the
    // daemon by the process id it started, and a daemon that detached itself would no longer have
    // that id.
    return {
        daemonBinary(m_options.kind), QStringLiteral("-n"), QStringLiteral("-q"), QStringLiteral("-c"), configuration};
}

} // namespace support
