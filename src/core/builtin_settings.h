#pragma once

#include "net/ftp_connection.h"

#include <QString>
#include <QStringList>

namespace core {

// The program's built-in settings: the server account, the backup servers and the secrets.
// They come from varnok.ini in the configuration folder when present, else from compiled
// defaults that point at a loopback demo server. They are never shown or logged.
struct BuiltinSettings
{
    QString host = QStringLiteral("127.0.0.1");
    int port = 7891;
    QString user = QStringLiteral("varnok");
    QString password = QStringLiteral("varnok");
    QString backupDnsHost = QStringLiteral("localhost");
    QString backupHost = QStringLiteral("127.0.0.1");
    int backupPort = 7892;
    QString pingHost; // empty: the main host
    // Transport security of the built-in server (a server configuration's own choice decides for
    // its server); the certificate settings hold for every connection.
    net::TlsMode tls = net::TlsMode::None;
    QString caFile; // a PEM bundle of the authorities to trust; relative to the configuration folder
    QString pinnedPublicKey; // "sha256//<base64>"

    QString adminPassword = QStringLiteral("varnok-admin");
    QString testerPassword = QStringLiteral("varnok-tester");
    // What the server configuration generator prefills its admin password field with; a file
    // is made only once the operator replaced it.
    QString adminPasswordPlaceholder = QStringLiteral("ENTER-A-NEW-ADMIN-PASSWORD");

    // The folder names of the two modpacks' XVM configuration sets the XVM window knows besides
    // "Default".
    QStringList xvmModpackSets = {QStringLiteral("Modpack1"), QStringLiteral("Modpack2")};

    // Ed25519 public keys (base64, comma-separated) whose signed updates are installed, beside
    // the ones the build trusts.
    QString updatePublicKeys;
    // Ed25519 public keys (base64, comma-separated) one of which must sign the server's
    // Index.txt: with any (these or the ones the build trusts), every download is checked.
    QString cataloguePublicKeys;
    // The operator's signing key for Index.txt (a varnok-sign keygen file; relative to the
    // configuration folder). Empty: the console cannot keep a signed index current.
    QString indexKeyFile;

    // Static copies of the server folder players download from before the FTP server, in the
    // order they are tried ([mirror] urls=); their certificate settings as for FTPS (caFile
    // relative to the configuration folder).
    QStringList mirrorUrls;
    QString mirrorCaFile;
    QString mirrorPinnedPublicKey;

    QString runner = QStringLiteral("wine");
    QString codePage = QStringLiteral("windows-1252");

    // What varnok.ini held that could not be used as written, for the runtime log.
    QStringList problems;

    // Reads configFolder/varnok.ini over the defaults; keys that are absent keep their default.
    static BuiltinSettings load(const QString &configFolder);

    QString effectivePingHost() const { return pingHost.isEmpty() ? host : pingHost; }
};

} // namespace core
