#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace update {

// What the server says about the newest program for one kind of system ("windows",
// "linux-x86_64", "linux-x86_64-appimage"): Update_<kind>.txt holds four CR LF lines (version
// identity, plain file name, size, SHA-256 in hex) and Update_<kind>.txt.sig the base64 of the
// Ed25519 signature of exactly those bytes.
struct Manifest
{
    QString version; // "Varnok v 1.0.3"
    QString fileName; // the file beside the description on the server; "Updater.exe" for windows
    qint64 size = 0;
    QByteArray sha256; // 32 bytes
};

inline constexpr qint64 MaxManifestBytes = 4095; // under 4 KB
inline constexpr qint64 MaxSignatureFileBytes = 1024;
inline const QString WindowsKind = QStringLiteral("windows");
inline const QString WindowsUpdaterName = QStringLiteral("Updater.exe");

QString manifestFileName(const QString &kind); // "Update_<kind>.txt"
QString signatureFileName(const QString &kind); // "Update_<kind>.txt.sig"

QByteArray formatManifest(const Manifest &manifest);
// nullopt unless the bytes are exactly the four lines formatManifest writes, with a plain name.
std::optional<Manifest> parseManifest(const QByteArray &bytes);
// A file name alone: not empty, no "/", "\", ":" or control characters, not only dots.
bool isPlainFileName(const QString &name);

// The dotted numbers at the end of a version identity ("Varnok v 1.0.3" -> 1, 0, 3); nullopt
// when it does not end in them.
std::optional<QList<int>> versionNumbers(const QString &identity);
// True when both end in dotted numbers and offered's are higher (1.0.10 > 1.0.9, 1.1 > 1.0.9).
bool isNewerVersion(const QString &offered, const QString &installed);

// Public keys given as base64, comma-separated; keys that do not decode to 32 bytes are left out
// and named in problems.
QList<QByteArray> parsePublicKeys(const QString &list, QStringList *problems = nullptr);
// The keys every build trusts (-DVARNOK_UPDATE_PUBLIC_KEYS=...).
QString compiledPublicKeys();

// Why an update is refused; these texts end "The update was not installed: " in the message.
namespace Refusal {
inline const QString NoSignedUpdate = QStringLiteral("no signed update for this system");
inline const QString NoKey = QStringLiteral("no update key configured");
inline const QString BadSignature = QStringLiteral("bad signature");
inline const QString BadDescription = QStringLiteral("bad update description");
inline const QString NotOffered = QStringLiteral("not the offered version");
inline const QString NotNewer = QStringLiteral("not newer than this one");
inline const QString ChecksumMismatch = QStringLiteral("checksum mismatch");
} // namespace Refusal

struct ManifestCheck
{
    std::optional<Manifest> manifest; // set when accepted
    QString refusal; // else why not
};

// Accepts a description only when it is under 4 KB and its signature verifies against one of
// keys, and it is well formed.
ManifestCheck readSignedManifest(
    const QByteArray &manifest, const QByteArray &signatureFile, const QList<QByteArray> &keys);
// Accepts a description only when its signature verifies against one of keys, it is well
// formed (the windows kind names Updater.exe), names offeredVersion and that is newer than
// installedVersion.
ManifestCheck checkManifest(const QByteArray &manifest, const QByteArray &signatureFile, const QList<QByteArray> &keys,
    const QString &kind, const QString &offeredVersion, const QString &installedVersion);

// True when the file has the described size and SHA-256.
bool fileMatches(const QString &path, const Manifest &manifest);

} // namespace update
