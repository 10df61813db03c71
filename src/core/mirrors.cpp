/*
 * Filters the configured mirror addresses and hands the accepted ones, in their configured order,
 * to the connections' mirror set, together with the certificate settings and the server folder.
 * Each rejected address costs one log line and does not stop the others.
 */
#include "core/mirrors.h"

#include "core/app_context.h"
#include "trust/catalogue_index.h"

#include <QUrl>

namespace core {

void UseMirrors(AppContext &context)
{
    const BuiltinSettings &builtin = context.builtin;
    if (builtin.mirrorUrls.isEmpty())
        return;
    const bool indexKey = !trust::catalogueKeys(builtin.cataloguePublicKeys).isEmpty();
    QStringList usable;
    for (const QString &address : builtin.mirrorUrls) {
        const QUrl url(address, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        // Removes user name and password from a valid address before it goes into the log line.
        const QString name = url.isValid() ? url.toDisplayString(QUrl::RemoveUserInfo) : address;
        QString why;
        // The first test that fails gives the reason, so an address with several problems is
        // logged once.
        if (!url.isValid() || url.host().isEmpty()
            || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
            why = QStringLiteral("it is no https:// or http:// address");
        else if (scheme == QLatin1String("http") && !indexKey)
            why = QStringLiteral(
                "plain http:// is used only with a catalogue key ([catalogue] publicKeys=), which makes "
                "every file checked against the signed index; give an https:// address");
        else if (url.hasQuery() || url.hasFragment())
            why = QStringLiteral("it names a folder, which has no query or fragment");
        if (why.isEmpty())
            usable << url.toString(QUrl::FullyEncoded);
        else
            context.log.LogLine(QStringLiteral("ERROR: varnok.ini: [mirror] %1 is not used: %2").arg(name, why));
    }
    net::MirrorSet &mirrors = context.connections.mirrors();
    // The callback holds a reference to the log, which must outlive its use by the mirror set.
    mirrors.configure(usable, builtin.mirrorCaFile, builtin.mirrorPinnedPublicKey,
        [&log = context.log](const QString &line) { log.LogLine(line); });
    mirrors.setRoot(context.ServerRoot);
}

} // namespace core
