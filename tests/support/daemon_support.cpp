/*
 * Groundwork for running real servers in tests: running a command-line tool, writing files,
 * changing ownership and making a certificate. Everything blocks until done, and the certificate
 * is simply another runTool call, so an openssl failure reaches the caller as that function's
 * exception.
 */
#include "support/daemon_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <stdexcept>
#include <unistd.h>

namespace support {

QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished also returns false when the program never started, so a missing tool, a run
    // past 60 seconds and a non-zero exit code all end in the same exception.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        throw std::runtime_error((program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))).toStdString()
            + " failed: " + process.readAllStandardError().toStdString());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void writeTextFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
}

void handToServingAccount(const QString &folder, bool withFolder)
{
    const auto hand = [](const QString &path) {
        // lchown changes a symbolic link itself, so a link in the tree cannot pass on ownership of
        // its target.
        if (lchown(QFile::encodeName(path).constData(), ServingUid, ServingGid) != 0)
            throw std::runtime_error("cannot hand " + path.toStdString() + " to the serving account");
    };
    if (withFolder)
        hand(folder);
    // Without Hidden and System, dot files and dangling links would be skipped and keep their old
    // owner.
    QDirIterator it(
        folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        hand(it.next());
}

void makeLoopbackCertificate(const QString &keyFile, const QString &certificateFile)
{
    // -nodes leaves the key unencrypted, so a server can load it without asking for a passphrase.
    runTool(QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
            QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
            QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
            QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
            keyFile, QStringLiteral("-out"), certificateFile});
}

} // namespace support
