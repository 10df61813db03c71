#pragma once

#include <QString>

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

    QString adminPassword = QStringLiteral("varnok-admin");
    QString testerPassword = QStringLiteral("varnok-tester");

    QString runner = QStringLiteral("wine");
    QString codePage = QStringLiteral("windows-1252");

    // Reads configFolder/varnok.ini over the defaults; keys that are absent keep their default.
    static BuiltinSettings load(const QString &configFolder);

    QString effectivePingHost() const { return pingHost.isEmpty() ? host : pingHost; }
};

} // namespace core
