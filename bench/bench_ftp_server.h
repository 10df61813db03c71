#pragma once

// The benchmarks' FTP server: tests/support/ftp_server.py (VARNOK_FTP_SERVER) on a loopback
// port, optionally holding every command a few milliseconds like a server across the internet.

#include "core/builtin_settings.h"
#include "support/error.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

namespace bench {

// User + system seconds a running process has used so far (its threads included), or with
// thread, that thread's (the process's id names its main thread).
inline double processCpuSeconds(qint64 pid, qint64 thread = 0)
{
    std::ifstream in(
        "/proc/" + std::to_string(pid) + (thread ? "/task/" + std::to_string(thread) + "/stat" : std::string("/stat")));
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command name, which ends with the last ')': state is field 3,
    // utime and stime are fields 14 and 15.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number >= 14)
            ticks += std::stod(field);
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

inline const char *const user = "bench";
inline const char *const password = "bench-password";

// ftp_server.py on a loopback port; it ends when its standard input closes.
class FtpServer
{
public:
    FtpServer(const std::filesystem::path &root, const std::filesystem::path &log, int delayMs)
        : m_log(QString::fromStdString(log.string()))
    {
        m_process.setStandardErrorFile(m_log);
        m_process.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(VARNOK_FTP_SERVER), QString::fromStdString(root.string()), QStringLiteral("--user"),
                QString::fromLatin1(bench::user), QStringLiteral("--password"), QString::fromLatin1(bench::password),
                QStringLiteral("--delay"), QString::number(delayMs)});
        if (!m_process.waitForReadyRead(10000))
            throw support::Error(QStringLiteral("The FTP server did not start (log: %1)").arg(m_log));
        const QByteArray line = m_process.readLine().trimmed();
        m_port = line.startsWith("PORT ") ? line.mid(5).toUShort() : 0;
        if (m_port == 0)
            throw support::Error(QStringLiteral("The FTP server said %1").arg(QString::fromUtf8(line)));
    }
    ~FtpServer()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(5000);
    }

    quint16 port() const { return m_port; }
    // What the server has used of the CPU so far.
    double cpuSeconds() const { return processCpuSeconds(m_process.processId()); }

    // The commands the server has received so far.
    long commands() const
    {
        QFile file(m_log);
        return file.open(QIODevice::ReadOnly) ? long(file.readAll().count("] <- ")) : 0;
    }
    // How many of them were the given command ("SIZE", "RETR").
    long count(const char *command) const
    {
        QFile file(m_log);
        return file.open(QIODevice::ReadOnly) ? long(file.readAll().count(QByteArray("] <- ") + command)) : 0;
    }

    // How many of them fetched, stored, listed or sized something: the rest log in, change folders
    // and open data connections.
    long requests() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        long count = 0;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const qsizetype at = line.indexOf("] <- ");
            if (at < 0)
                continue;
            const QByteArray command = line.mid(at + 5).split(' ').first().trimmed().toUpper();
            static const QList<QByteArray> requestCommands = {"RETR", "SIZE", "LIST", "MLSD", "NLST", "MDTM", "STAT",
                "STOR", "STOU", "APPE", "DELE", "RNFR", "RNTO", "MKD", "RMD"};
            count += requestCommands.contains(command);
        }
        return count;
    }

private:
    QString m_log;
    QProcess m_process;
    quint16 m_port = 0;
};

// The program's built-in server settings pointing at the bench server.
inline core::BuiltinSettings builtinFor(const FtpServer &server)
{
    core::BuiltinSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = server.port();
    settings.user = QString::fromLatin1(user);
    settings.password = QString::fromLatin1(password);
    return settings;
}

} // namespace bench
