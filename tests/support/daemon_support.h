#pragma once

// What the tests need to run real servers (vsftpd, ProFTPD, nginx) in the foreground from a
// temporary folder: the account they serve as, handing files to it, and a test certificate.

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace support {

// The account the servers serve as when the tests run as root: Debian's "daemon", whose home
// exists on every system (vsftpd changes into it before its root).
constexpr uid_t ServingUid = 1;
constexpr gid_t ServingGid = 1;
inline const QString ServingName = QStringLiteral("daemon");

// Runs a tool to its end and returns its output, trimmed; throws std::runtime_error with its
// error output when it fails.
QString runTool(const QString &program, const QStringList &arguments);
// Writes text (UTF-8) as the whole file; throws std::runtime_error when it cannot.
void writeTextFile(const QString &path, const QString &text);
// Gives everything below folder to the serving account (folder itself too with withFolder).
void handToServingAccount(const QString &folder, bool withFolder);
// A self-signed certificate for 127.0.0.1 (PEM) and its key, made with openssl.
void makeLoopbackCertificate(const QString &keyFile, const QString &certificateFile);

} // namespace support
