#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace trust {

// Index.txt in the server root lists every file players download from the server tree, so a
// player can check each one against the operator's key instead of trusting the server:
//   varnok-index 1
//   <serial>                 a number that only grows
//   <time made>              ISO 8601, UTC ("2027-01-03T15:17:24Z")
//   <path>\t<size>\t<sha256> one line per file, relative to the root, "/" separated, sorted
//                            by the path's UTF-8 bytes; the SHA-256 in lower-case hex
// UTF-8, every line ended by CR LF. Index.txt.sig holds the base64 of the Ed25519 signature of
// exactly those bytes, as the update descriptions do.
struct IndexEntry
{
    QString path;
    qint64 size = 0;
    QByteArray sha256; // 32 bytes
};

struct CatalogueIndex
{
    quint64 serial = 0;
    QDateTime made; // UTC
    QList<IndexEntry> entries; // sorted by path, no path twice

    // The entry of a path relative to the root; nullptr when the index does not list it.
    const IndexEntry *find(const QString &path) const;
    // Puts the entry in its place, replacing one of the same path.
    void set(const IndexEntry &entry);
    // Removes the entry of path; false when there was none.
    bool remove(const QString &path);
};

inline const QString IndexFileName = QStringLiteral("Index.txt");
inline const QString IndexSignatureFileName = QStringLiteral("Index.txt.sig");
inline constexpr qint64 MaxIndexBytes = qint64(64) << 20;
inline constexpr qint64 MaxIndexSignatureBytes = 1024;

// True for a path the index may list: relative, "/" separated, no empty, "." or ".." part, no
// backslash, colon, tab or control character.
bool isIndexPath(const QString &path);

QByteArray formatIndex(const CatalogueIndex &index);
// nullopt unless the bytes are exactly what formatIndex writes (sorted, no path twice).
std::optional<CatalogueIndex> parseIndex(const QByteArray &bytes);
// The base64 signature line of Index.txt.sig.
QByteArray signIndex(const QByteArray &indexBytes, const QByteArray &seed);

// Why an index is refused; log lines and status lines name these.
namespace Refusal {
inline const QString Missing = QStringLiteral("the server has no Index.txt");
inline const QString Unsigned = QStringLiteral("Index.txt has no signature");
inline const QString BadSignature = QStringLiteral("Index.txt is not signed by a trusted key");
inline const QString Malformed = QStringLiteral("Index.txt is damaged");
inline const QString Older = QStringLiteral("Index.txt is older than the one accepted before");
} // namespace Refusal

struct IndexCheck
{
    std::optional<CatalogueIndex> index; // set when accepted
    QString refusal; // else why not
};

// Accepts an index only when its signature verifies against one of keys, it is well formed and
// its serial is not below lastSerial (the serial of the last index accepted, 0 when none).
IndexCheck checkSignedIndex(
    const QByteArray &index, const QByteArray &signatureFile, const QList<QByteArray> &keys, quint64 lastSerial);

// Public keys given as base64, comma-separated, and the ones compiled in
// (-DVARNOK_CATALOGUE_PUBLIC_KEYS=...); unusable ones are named in problems.
QList<QByteArray> catalogueKeys(const QString &configured, QStringList *problems = nullptr);

// The index of a local copy of a server tree: every regular file below root except the index and
// its signature and hidden files (names starting with "."). Unreadable files and paths the index
// cannot hold are named in problems and left out.
CatalogueIndex indexOfTree(const QString &root, QStringList *problems = nullptr);

// What differs between a tree and its index: files missing, of another size or hash, and files
// the index does not list; each as one line. Empty when they agree.
QStringList compareTree(const QString &root, const CatalogueIndex &index);

} // namespace trust
