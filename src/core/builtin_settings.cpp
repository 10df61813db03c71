#include "core/builtin_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace core {

BuiltinSettings BuiltinSettings::load(const QString &configFolder)
{
    BuiltinSettings s;
    const QString path = QDir(configFolder).filePath(QStringLiteral("varnok.ini"));
    if (!QFileInfo::exists(path))
        return s;

    QSettings ini(path, QSettings::IniFormat);
    auto text = [&ini](const char *key, QString &value) { value = ini.value(QLatin1String(key), value).toString(); };
    auto number = [&ini](const char *key, int &value) {
        bool ok = false;
        const int read = ini.value(QLatin1String(key), value).toInt(&ok);
        if (ok)
            value = read;
    };
    text("server/host", s.host);
    number("server/port", s.port);
    text("server/user", s.user);
    text("server/password", s.password);
    text("server/backupDnsHost", s.backupDnsHost);
    text("server/backupHost", s.backupHost);
    number("server/backupPort", s.backupPort);
    text("server/pingHost", s.pingHost);
    text("secrets/adminPassword", s.adminPassword);
    text("secrets/testerPassword", s.testerPassword);
    text("platform/runner", s.runner);
    text("platform/codePage", s.codePage);
    return s;
}

} // namespace core
