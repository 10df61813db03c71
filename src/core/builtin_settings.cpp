/*
 * Lays varnok.ini over the compiled defaults: each text or number is read with the struct's
 * present value as its fallback. TLS mode, certificate settings and XVM folder names are also
 * checked, and one that fails adds a line to problems instead of stopping the load. Relative
 * certificate and key file paths are resolved against the configuration folder.
 */
#include "core/builtin_settings.h"

#include "support/safe_path.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>

namespace core {

namespace {

// libcurl's form: one or more "sha256//" + the base64 of a SHA-256 digest, joined by ";".
bool isPinnedKeyList(const QString &pins)
{
    // A SHA-256 digest has 32 bytes, which base64 writes as 43 characters and one "=", hence the
    // exact count.
    static const QRegularExpression pin(QStringLiteral("^sha256//[A-Za-z0-9+/]{43}=$"));
    // Empty parts are kept, so a trailing ";" makes the whole list count as malformed.
    const QStringList parts = pins.split(QLatin1Char(';'));
    return std::all_of(parts.begin(), parts.end(), [](const QString &part) { return pin.match(part).hasMatch(); });
}

} // namespace

BuiltinSettings BuiltinSettings::load(const QString &configFolder)
{
    BuiltinSettings s;
    const QString path = QDir(configFolder).filePath(QStringLiteral("varnok.ini"));
    if (!QFileInfo::exists(path))
        return s;

    QSettings ini(path, QSettings::IniFormat);
    // A key that is present but empty does replace the default with an empty text.
    auto text = [&ini](const char *key, QString &value) { value = ini.value(QLatin1String(key), value).toString(); };
    // A value that is no whole number, such as port=abc, leaves the default in place and adds
    // nothing to problems.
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

    QString tls = QStringLiteral("none");
    text("server/tls", tls);
    if (tls.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        s.tls = net::TlsMode::None;
    } else if (tls.compare(QLatin1String("implicit"), Qt::CaseInsensitive) == 0) {
        s.tls = net::TlsMode::Implicit;
    } else {
        // A mistyped choice must not send the password in the clear.
        s.tls = net::TlsMode::Explicit;
        // This branch also takes unknown words: tls=ssl becomes Explicit with a problem line,
        // tls=EXPLICIT becomes Explicit without one.
        if (tls.compare(QLatin1String("explicit"), Qt::CaseInsensitive) != 0)
            s.problems << QStringLiteral("varnok.ini: [server] tls=%1 is none of none, explicit, implicit; "
                                         "connecting with explicit TLS")
                              .arg(tls);
    }
    // Shared by [server] and [mirror]. A missing file or malformed pin is only reported; the value
    // stays set, because clearing it would look as if none had been configured.
    const auto certificateSettings = [&](const QString &section, QString &caFile, QString &pinnedPublicKey) {
        text(qPrintable(section + QStringLiteral("/caFile")), caFile);
        if (!caFile.isEmpty()) {
            caFile = QDir(configFolder).absoluteFilePath(caFile);
            if (!QFileInfo(caFile).isFile())
                s.problems << QStringLiteral("varnok.ini: [%1] caFile=%2 does not exist").arg(section, caFile);
        }
        text(qPrintable(section + QStringLiteral("/pinnedPublicKey")), pinnedPublicKey);
        pinnedPublicKey = pinnedPublicKey.trimmed();
        if (!pinnedPublicKey.isEmpty() && !isPinnedKeyList(pinnedPublicKey))
            s.problems << QStringLiteral("varnok.ini: [%1] pinnedPublicKey= is not of the form sha256//<base64 of "
                                         "the key's SHA-256>; no server will match it")
                              .arg(section);
    };
    certificateSettings(QStringLiteral("server"), s.caFile, s.pinnedPublicKey);
    certificateSettings(QStringLiteral("mirror"), s.mirrorCaFile, s.mirrorPinnedPublicKey);
    text("secrets/adminPassword", s.adminPassword);
    text("secrets/testerPassword", s.testerPassword);
    text("secrets/adminPasswordPlaceholder", s.adminPasswordPlaceholder);
    text("secrets/indexKeyFile", s.indexKeyFile);
    // An empty name must stay empty, since absoluteFilePath would turn it into the configuration
    // folder itself.
    if (!s.indexKeyFile.isEmpty())
        s.indexKeyFile = QDir(configFolder).absoluteFilePath(s.indexKeyFile);
    // The defaults fix how many sets there are, and the keys count from 1: modpackSet1 fills index
    // 0, and with two defaults modpackSet3 is not read.
    for (int i = 0; i < s.xvmModpackSets.size(); ++i) {
        const QString key = QStringLiteral("xvm/modpackSet%1").arg(i + 1);
        const QString name = ini.value(key, s.xvmModpackSets.at(i)).toString().trimmed();
        // A folder name below res_mods/configs/xvm, nothing that leads elsewhere.
        if (support::safeParts(name) == QStringList {name})
            s.xvmModpackSets[i] = name;
        else
            s.problems << QStringLiteral("varnok.ini: [xvm] modpackSet%1=%2 is no folder name; using %3")
                              .arg(i + 1)
                              .arg(name, s.xvmModpackSets.at(i));
    }
    // QSettings reads a value with commas as a list.
    s.updatePublicKeys = ini.value(QStringLiteral("update/publicKeys")).toStringList().join(QLatin1Char(','));
    s.cataloguePublicKeys = ini.value(QStringLiteral("catalogue/publicKeys")).toStringList().join(QLatin1Char(','));
    // Blank entries are dropped, so a stray comma adds no empty mirror; the order of the rest is
    // kept.
    for (const QString &url : ini.value(QStringLiteral("mirror/urls")).toStringList()) {
        if (!url.trimmed().isEmpty())
            s.mirrorUrls << url.trimmed();
    }
    text("platform/runner", s.runner);
    text("platform/codePage", s.codePage);
    return s;
}

} // namespace core
