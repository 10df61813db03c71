/*
 * Builds, parses and judges the short signed text that describes an update. Publishing starts at
 * formatManifest, whose bytes are what gets signed. On the receiving side checkManifest calls
 * readSignedManifest, which checks the signature before parseManifest looks at the contents, and
 * then compares file name and versions. fileMatches ties an accepted description to a file on
 * disk. No state is kept between calls.
 */
#include "update/manifest.h"

#include "update/signing.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace update {

QString manifestFileName(const QString &kind)
{
    return QStringLiteral("Update_") + kind + QStringLiteral(".txt");
}

QString signatureFileName(const QString &kind)
{
    return manifestFileName(kind) + QStringLiteral(".sig");
}

QByteArray formatManifest(const Manifest &manifest)
{
    // Nothing is validated here: a CR LF inside the version would add a line, so signUpdate passes
    // the result through parseManifest before signing it.
    return manifest.version.toUtf8() + "\r\n" + manifest.fileName.toUtf8() + "\r\n" + QByteArray::number(manifest.size)
        + "\r\n" + manifest.sha256.toHex() + "\r\n";
}

std::optional<Manifest> parseManifest(const QByteArray &bytes)
{
    if (bytes.size() > MaxManifestBytes || !bytes.endsWith("\r\n"))
        return std::nullopt;
    // The last CR LF is cut off first, because split would otherwise return a fifth, empty field.
    const QStringList fields = QString::fromUtf8(bytes.chopped(2)).split(QStringLiteral("\r\n"));
    // Sixteen digits fit a qint64 without overflow, and the leading 1 to 9 rules out a size of
    // zero.
    static const QRegularExpression digits(QStringLiteral("^[1-9][0-9]{0,15}$"));
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    // Splitting at CR LF pairs can leave a lone CR or LF inside the version, so both are refused
    // separately.
    if (fields.size() != 4 || fields[0].trimmed().isEmpty() || fields[0].contains(QLatin1Char('\n'))
        || fields[0].contains(QLatin1Char('\r')) || !isPlainFileName(fields[1]) || !digits.match(fields[2]).hasMatch()
        || !hex.match(fields[3]).hasMatch())
        return std::nullopt;
    Manifest manifest;
    manifest.version = fields[0];
    manifest.fileName = fields[1];
    manifest.size = fields[2].toLongLong();
    manifest.sha256 = QByteArray::fromHex(fields[3].toLatin1());
    return manifest;
}

bool isPlainFileName(const QString &name)
{
    // A name of nothing but dots, such as "..", has as many dots as characters.
    if (name.isEmpty() || name.size() > 255 || name.count(QLatin1Char('.')) == name.size())
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')
            || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

std::optional<QList<int>> versionNumbers(const QString &identity)
{
    // The numbers must start the text or follow white space: "Varnok v 1.0.3" gives 1, 0, 3, but
    // "v1.0.3" gives nullopt. Six digits a part keep toInt in range.
    static const QRegularExpression trailing(QStringLiteral("(?:^|\\s)(\\d{1,6}(?:\\.\\d{1,6})*)$"));
    const QRegularExpressionMatch match = trailing.match(identity.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    QList<int> numbers;
    for (const QString &part : match.captured(1).split(QLatin1Char('.')))
        numbers << part.toInt();
    return numbers;
}

bool isNewerVersion(const QString &offered, const QString &installed)
{
    const auto a = versionNumbers(offered);
    const auto b = versionNumbers(installed);
    if (!a || !b)
        return false;
    // The shorter list counts as padded with zeros, so 1.0 equals 1.0.0, and 1.1 beats 1.0.9 at
    // the second number.
    for (qsizetype i = 0; i < std::max(a->size(), b->size()); ++i) {
        const int x = i < a->size() ? a->at(i) : 0;
        const int y = i < b->size() ? b->at(i) : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

QList<QByteArray> parsePublicKeys(const QString &list, QStringList *problems)
{
    QList<QByteArray> keys;
    for (const QString &entry : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString text = entry.trimmed();
        if (text.isEmpty())
            continue;
        // Bad base64 decodes to an empty array, so the length test below covers it too.
        const QByteArray key = fromStrictBase64(text.toLatin1());
        if (key.size() == PublicKeyBytes)
            keys << key;
        else if (problems)
            *problems << QStringLiteral("update key \"%1\" is not the base64 of a 32-byte public key").arg(text);
    }
    return keys;
}

QString compiledPublicKeys()
{
    return QStringLiteral(VARNOK_UPDATE_PUBLIC_KEYS);
}

ManifestCheck readSignedManifest(
    const QByteArray &manifest, const QByteArray &signatureFile, const QList<QByteArray> &keys)
{
    ManifestCheck check;
    if (keys.isEmpty()) {
        check.refusal = Refusal::NoKey;
        return check;
    }
    if (manifest.size() > MaxManifestBytes || signatureFile.size() > MaxSignatureFileBytes) {
        check.refusal = Refusal::BadDescription;
        return check;
    }
    // The signing tool ends the .sig with CR LF, which strict base64 would reject, hence the trim.
    // Undecodable text becomes an empty signature, which verify refuses by its length.
    const QByteArray signature = fromStrictBase64(signatureFile.trimmed());
    const bool signedByTrustedKey = std::any_of(
        keys.begin(), keys.end(), [&](const QByteArray &key) { return verify(manifest, signature, key); });
    if (!signedByTrustedKey) {
        check.refusal = Refusal::BadSignature;
        return check;
    }
    check.manifest = parseManifest(manifest);
    if (!check.manifest)
        check.refusal = Refusal::BadDescription;
    return check;
}

ManifestCheck checkManifest(const QByteArray &manifest, const QByteArray &signatureFile, const QList<QByteArray> &keys,
    const QString &kind, const QString &offeredVersion, const QString &installedVersion)
{
    ManifestCheck check = readSignedManifest(manifest, signatureFile, keys);
    if (!check.manifest)
        return check;
    if (kind == WindowsKind && check.manifest->fileName != WindowsUpdaterName)
        check.refusal = Refusal::BadDescription;
    else if (check.manifest->version != offeredVersion)
        check.refusal = Refusal::NotOffered;
    else if (!isNewerVersion(check.manifest->version, installedVersion))
        check.refusal = Refusal::NotNewer;
    // A set manifest means acceptance, so a refused one is cleared even though its signature was
    // good.
    if (!check.refusal.isEmpty())
        check.manifest.reset();
    return check;
}

bool fileMatches(const QString &path, const Manifest &manifest)
{
    const QFileInfo info(path);
    // The size test comes first and spares hashing a file of the wrong length. An unreadable file
    // gives an empty hash, which cannot equal a parsed 32-byte digest.
    return info.isFile() && info.size() == manifest.size && sha256OfFile(path) == manifest.sha256;
}

} // namespace update
