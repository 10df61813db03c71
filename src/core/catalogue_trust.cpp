#include "core/catalogue_trust.h"

#include "core/app_context.h"
#include "support/error.h"
#include "support/text_file.h"
#include "trust/catalogue_index.h"

#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>

namespace core {

namespace {

quint64 acceptedSerial(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return 0;
    return in.read(32).trimmed().toULongLong();
}

void keepSerial(const QString &file, quint64 serial)
{
    QSaveFile out(file);
    const QByteArray line = QByteArray::number(serial) + "\r\n";
    if (!out.open(QIODevice::WriteOnly) || out.write(line) != line.size() || !out.commit())
        throw support::Error(QStringLiteral("Cannot write %1").arg(file));
}

// Fetched without asking its size first, so that a start with nothing new costs one request for
// each of the index's two files; limit bounds what may arrive. False when the server has no
// such file.
bool getWithoutSize(net::FtpConnection &ftp, const QString &remote, const QString &local, qint64 limit)
{
    net::Download bounds = net::Download::file(-1);
    bounds.ceiling = limit;
    try {
        ftp.get(remote, local, bounds);
    } catch (const support::Error &) {
        // 550: no such file (or none this account may read), which the server says the same way.
        if (ftp.isConnected() && ftp.lastResponseCode() == 550)
            return false;
        throw;
    }
    return true;
}

QByteArray fetch(net::FtpConnection &ftp, const QString &remote, const QString &local, qint64 limit)
{
    // Without SIZE: a mirror tells no size beforehand either; the ceiling bounds what arrives.
    if (!getWithoutSize(ftp, remote, local, limit))
        return {};
    // Read and gone: a refused index leaves the data folder as it was.
    QFile in(local);
    const auto gone = qScopeGuard([&in] { in.remove(); });
    if (!in.open(QIODevice::ReadOnly))
        throw support::Error(QStringLiteral("Cannot read %1").arg(local));
    return in.readAll();
}

// Index.txt and its signature, from a mirror first where one serves: a mirror whose index does
// not pass the check is left out, and the next one or the server is read instead (a mirror may
// lag behind the server, or serve what nobody signed).
std::pair<QByteArray, QByteArray> fetchIndex(AppContext &context, const QList<QByteArray> &keys)
{
    net::FtpConnection &main = context.connections.main();
    net::MirrorSet *mirrors = main.settings().mirrors.get();
    const QString indexPath = context.ServerRoot + QLatin1Char('/') + trust::IndexFileName;
    for (;;) {
        // Tried first; it has served both unless it failed, and then it is left out already.
        const std::optional<net::MirrorSet::Source> mirror
            = mirrors ? mirrors->next(indexPath) : std::optional<net::MirrorSet::Source>();
        QByteArray index
            = fetch(main, indexPath, context.dataFile(QStringLiteral("Index.txt.fetched")), trust::MaxIndexBytes);
        QByteArray signature;
        if (!index.isEmpty())
            signature = fetch(main, context.ServerRoot + QLatin1Char('/') + trust::IndexSignatureFileName,
                context.dataFile(QStringLiteral("Index.txt.sig.fetched")), trust::MaxIndexSignatureBytes);
        if (!mirror)
            return {index, signature};
        const QString refusal = index.isEmpty()
            ? trust::Refusal::Missing
            : trust::checkSignedIndex(index, signature, keys, acceptedSerial(context.dataFile(AcceptedIndexSerialFile)))
                  .refusal;
        if (refusal.isEmpty())
            return {index, signature};
        mirrors->refuse(mirror->mirror, refusal);
    }
}

} // namespace

IndexVerification VerifyCatalogueIndex(AppContext &context)
{
    IndexVerification result;
    QStringList problems;
    const QList<QByteArray> keys = trust::catalogueKeys(context.builtin.cataloguePublicKeys, &problems);
    for (const QString &problem : problems)
        context.log.LogLine(QStringLiteral("ERROR: varnok.ini: [catalogue] publicKeys=: ") + problem);
    if (keys.isEmpty() && problems.isEmpty())
        return result;
    result.on = true;

    trust::DownloadGuard &guard = context.connections.downloadGuard();
    const QString root = context.ServerRoot;
    // Until the index is accepted nothing from this server is trusted.
    guard.require(root, QStringLiteral("Index.txt was not read"));
    QByteArray index;
    QByteArray signature;
    try {
        std::tie(index, signature) = fetchIndex(context, keys);
        if (index.isEmpty())
            result.refusal = trust::Refusal::Missing;
    } catch (const support::Error &e) {
        result.refusal = QStringLiteral("Index.txt could not be read (%1)").arg(e.text());
    }
    const QString serialFile = context.dataFile(AcceptedIndexSerialFile);
    if (result.refusal.isEmpty()) {
        trust::IndexCheck check = trust::checkSignedIndex(index, signature, keys, acceptedSerial(serialFile));
        if (check.index) {
            const quint64 serial = check.index->serial;
            try {
                keepSerial(serialFile, serial);
                guard.accept(root, std::move(*check.index));
                result.accepted = true;
                context.log.LogLine(QStringLiteral("INFO: Index.txt accepted, serial %1").arg(serial));
                return result;
            } catch (const support::Error &e) {
                check.refusal = e.text();
            }
        }
        result.refusal = check.refusal;
    }
    guard.require(root, result.refusal);
    context.log.LogLine(QStringLiteral("ERROR: %1: nothing is taken from the server this time").arg(result.refusal));
    return result;
}

} // namespace core
