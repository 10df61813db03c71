// Explicit FTPS against vsftpd with an operator's own, self-signed certificate.
#include "net/ftp_connection.h"
#include "support/error.h"
#include "support/ftp_test_server.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using support::FtpServerKind;
using support::FtpTestServer;

namespace {

// The pin exactly as the README tells an operator to make it from his certificate.
QString pinOf(const QString &certificate)
{
    QProcess shell;
    shell.start("/bin/sh",
        {"-c",
            "openssl x509 -in \"$1\" -noout -pubkey | openssl pkey -pubin -outform der | openssl dgst -sha256 -binary "
            "| openssl enc -base64",
            "pin", certificate});
    shell.waitForFinished(30000);
    return "sha256//" + QString::fromLatin1(shell.readAllStandardOutput()).trimmed();
}

// Empty when a session logs in and lists its folder (over an encrypted data connection).
QString failureOf(const net::FtpSettings &settings)
{
    try {
        net::FtpConnection connection(settings);
        connection.connect();
        connection.list();
        return {};
    } catch (const support::Error &error) {
        return error.text();
    }
}

} // namespace

TEST(ExplicitFtpsAgainstVsftpd, SelfSignedCertificateIsTrustedThroughCaFileOrPinnedKeyOnly)
{
    if (const QString reason = FtpTestServer::serverUnavailable(FtpServerKind::Vsftpd); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    FtpTestServer::Options options;
    options.kind = FtpServerKind::Vsftpd;
    options.tls = true;
    FtpTestServer server(options);

    net::FtpSettings untrusting = server.settings();
    untrusting.caFile.clear();
    const QString refused = failureOf(untrusting);
    EXPECT_TRUE(refused.contains("self-signed")) << refused.toStdString();
    EXPECT_TRUE(refused.contains("caFile=") && refused.contains("pinnedPublicKey=")) << refused.toStdString();

    net::FtpSettings byAuthority = untrusting;
    byAuthority.caFile = server.certificateFile();
    EXPECT_EQ(failureOf(byAuthority), QString());

    const QString pin = pinOf(server.certificateFile());
    ASSERT_TRUE(QRegularExpression("^sha256//[A-Za-z0-9+/]{43}=$").match(pin).hasMatch()) << pin.toStdString();
    net::FtpSettings byPin = untrusting;
    byPin.pinnedPublicKey = pin;
    EXPECT_EQ(failureOf(byPin), QString());

    // Another key is refused, also where the authority alone would let it through.
    const QString otherKey = "sha256//" + QByteArray(32, 'k').toBase64();
    for (const QString &caFile : {QString(), server.certificateFile()}) {
        net::FtpSettings wrongPin = untrusting;
        wrongPin.caFile = caFile;
        wrongPin.pinnedPublicKey = otherKey;
        const QString failure = failureOf(wrongPin);
        EXPECT_TRUE(failure.contains("pinnedPublicKey=")) << failure.toStdString();
    }

    // The password never crosses in the clear: every session asked for TLS before it named
    // its user, the refused ones included.
    QSet<QString> sessions, encrypted;
    static const QRegularExpression command(R"(\[pid (\d+)\].*FTP command: Client "[^"]*", "(\S+))");
    for (const QString &line : server.log().split('\n')) {
        const QRegularExpressionMatch m = command.match(line);
        if (!m.hasMatch())
            continue;
        sessions.insert(m.captured(1));
        if (m.captured(2) == "AUTH")
            encrypted.insert(m.captured(1));
        else if (m.captured(2) == "USER")
            EXPECT_TRUE(encrypted.contains(m.captured(1))) << line.toStdString();
    }
    EXPECT_GE(sessions.size(), 5);
}
