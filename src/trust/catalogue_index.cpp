/*
 * Builds, writes, signs and checks the list of files in a server tree. On the making side
 * indexOfTree hashes the files, formatIndex turns the result into bytes and signIndex signs
 * exactly those bytes. On the reading side checkSignedIndex verifies the raw bytes first and then
 * hands them to parseIndex. The lookups share one rule: entries stay sorted by path without
 * duplicates, because they search by halving. compareTree ties both sides together by indexing the
 * tree afresh and matching it against a given index.
 */
#include "trust/catalogue_index.h"

#include "update/signing.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace trust {

namespace {

const QByteArray Header = "varnok-index 1";

bool pathLess(const IndexEntry &a, const IndexEntry &b)
{
    // Paths hold no surrogates, so QString's order is that of the UTF-8 bytes as well.
    return a.path < b.path;
}

// Allows one spelling per number: "0" passes, while "007", "+7" and an empty text do not. The
// digit limit keeps the later conversion from overflowing.
bool isDecimal(const QByteArray &text, int maxDigits)
{
    if (text.isEmpty() || text.size() > maxDigits || (text.size() > 1 && text.startsWith('0')))
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// Binary search, so the entries must be sorted by pathLess. The pointer leads into entries and
// does not outlast a set() or remove() that changes the list.
const IndexEntry *CatalogueIndex::find(const QString &path) const
{
    const IndexEntry probe {path, 0, {}};
    const auto it = std::lower_bound(entries.begin(), entries.end(), probe, pathLess);
    // lower_bound gives the first entry not below path, which may be a different path or the end,
    // hence both tests.
    return it != entries.end() && it->path == path ? &*it : nullptr;
}

void CatalogueIndex::set(const IndexEntry &entry)
{
    // The same position serves for replacing and inserting: with "a" and "c" listed, "b" lands on
    // "c" and goes in before it, so the order holds without sorting again.
    const auto it = std::lower_bound(entries.begin(), entries.end(), entry, pathLess);
    if (it != entries.end() && it->path == entry.path)
        *it = entry;
    else
        entries.insert(it, entry);
}

bool CatalogueIndex::remove(const QString &path)
{
    const IndexEntry probe {path, 0, {}};
    const auto it = std::lower_bound(entries.begin(), entries.end(), probe, pathLess);
    if (it == entries.end() || it->path != path)
        return false;
    entries.erase(it);
    return true;
}

bool isIndexPath(const QString &path)
{
    if (path.isEmpty() || path.size() > 4096)
        return false;
    // An empty part also catches absolute paths and stray slashes: "/a", "a//b" and "a/" each
    // split into one.
    for (const QString &part : path.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    // Tab, CR and LF are control characters and would break the line format. Surrogates would
    // break the order pathLess relies on, and the replacement character marks bytes that were not
    // valid UTF-8.
    return std::none_of(path.begin(), path.end(), [](QChar c) {
        return c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control
            || c.isSurrogate() || c == QChar::ReplacementCharacter;
    });
}

// Writes the entries in the order they have and checks nothing, so the caller must keep them
// sorted and their paths valid, or parseIndex refuses the result.
QByteArray formatIndex(const CatalogueIndex &index)
{
    QByteArray text = Header + "\r\n" + QByteArray::number(index.serial) + "\r\n"
        + index.made.toUTC().toString(Qt::ISODate).toLatin1() + "\r\n";
    for (const IndexEntry &entry : index.entries)
        text += entry.path.toUtf8() + '\t' + QByteArray::number(entry.size) + '\t' + entry.sha256.toHex() + "\r\n";
    return text;
}

std::optional<CatalogueIndex> parseIndex(const QByteArray &bytes)
{
    if (bytes.size() > MaxIndexBytes || !bytes.endsWith("\r\n"))
        return std::nullopt;
    // Dropping the final CR LF first avoids an empty last element: "a\r\nb\r\n" becomes "a\r" and
    // "b".
    const QList<QByteArray> lines = bytes.chopped(2).split('\n');
    if (lines.size() < 3)
        return std::nullopt;
    // Every line but the last ends in CR before the split's LF.
    const auto line = [&](qsizetype i) { return i + 1 < lines.size() ? lines[i].chopped(1) : lines[i]; };
    // Refuses a bare LF, and makes it right for line() to cut one character without looking.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].endsWith('\r'))
            return std::nullopt;
    }
    // Nineteen digits stay below the limit of quint64, which has twenty.
    if (line(0) != Header || !isDecimal(line(1), 19))
        return std::nullopt;
    CatalogueIndex index;
    bool ok = false;
    index.serial = line(1).toULongLong(&ok);
    index.made = QDateTime::fromString(QString::fromLatin1(line(2)), Qt::ISODate);
    // Writing the time back and comparing refuses other spellings of the same moment, such as one
    // with ".000" before the Z.
    if (!ok || !index.made.isValid() || index.made.timeSpec() != Qt::UTC
        || index.made.toString(Qt::ISODate).toLatin1() != line(2))
        return std::nullopt;
    index.entries.reserve(lines.size() - 3);
    for (qsizetype i = 3; i < lines.size(); ++i) {
        const QByteArray text = line(i);
        const QList<QByteArray> fields = text.split('\t');
        if (fields.size() != 3 || !isDecimal(fields[1], 15) || fields[2].size() != 64)
            return std::nullopt;
        IndexEntry entry;
        entry.path = QString::fromUtf8(fields[0]);
        // The comparison refuses a path whose bytes changed in decoding, so what is looked up is
        // exactly what was signed.
        if (!isIndexPath(entry.path) || entry.path.toUtf8() != fields[0])
            return std::nullopt;
        entry.size = fields[1].toLongLong();
        // fromHex skips characters that are not hex digits and takes upper case too; comparing
        // with toHex() refuses both.
        const auto hash = QByteArray::fromHex(fields[2]);
        if (hash.size() != 32 || hash.toHex() != fields[2])
            return std::nullopt;
        entry.sha256 = hash;
        // Strictly ascending order is what find() needs, and it rules out duplicates by comparing
        // neighbours alone.
        if (!index.entries.isEmpty() && !pathLess(index.entries.constLast(), entry))
            return std::nullopt; // unsorted, or a path twice
        index.entries.append(entry);
    }
    return index;
}

QByteArray signIndex(const QByteArray &indexBytes, const QByteArray &seed)
{
    return update::sign(indexBytes, seed).toBase64() + "\r\n";
}

IndexCheck checkSignedIndex(
    const QByteArray &index, const QByteArray &signatureFile, const QList<QByteArray> &keys, quint64 lastSerial)
{
    IndexCheck check;
    // Oversized input is turned away before any decoding or signature work is spent on it.
    if (index.size() > MaxIndexBytes || signatureFile.size() > MaxIndexSignatureBytes) {
        check.refusal = Refusal::Malformed;
        return check;
    }
    if (signatureFile.trimmed().isEmpty()) {
        check.refusal = Refusal::Unsigned;
        return check;
    }
    const QByteArray signature = update::fromStrictBase64(signatureFile.trimmed());
    // One matching key is enough, so several can be valid at once. With no keys at all the answer
    // is false and the index is refused.
    const bool signedByTrustedKey = std::any_of(
        keys.begin(), keys.end(), [&](const QByteArray &key) { return update::verify(index, signature, key); });
    if (!signedByTrustedKey) {
        check.refusal = Refusal::BadSignature;
        return check;
    }
    // Parsing comes after the signature, so unsigned bytes do not reach the parser.
    check.index = parseIndex(index);
    if (!check.index) {
        check.refusal = Refusal::Malformed;
    } else if (check.index->serial < lastSerial) {
        check.refusal = Refusal::Older;
        check.index.reset();
    }
    return check;
}

QList<QByteArray> catalogueKeys(const QString &configured, QStringList *problems)
{
    QList<QByteArray> keys;
    // Either half may be empty; SkipEmptyParts drops the gap the joining comma leaves.
    const QString all = QStringLiteral(VARNOK_CATALOGUE_PUBLIC_KEYS) + QLatin1Char(',') + configured;
    for (const QString &entry : all.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString text = entry.trimmed();
        if (text.isEmpty())
            continue;
        const QByteArray key = update::fromStrictBase64(text.toLatin1());
        if (key.size() == update::PublicKeyBytes)
            keys << key;
        else if (problems)
            *problems << QStringLiteral("catalogue key \"%1\" is not the base64 of a 32-byte public key").arg(text);
    }
    return keys;
}

// Leaves serial and made at their defaults; the caller fills them in before formatting.
CatalogueIndex indexOfTree(const QString &root, QStringList *problems)
{
    CatalogueIndex index;
    const QDir base(QFileInfo(root).absoluteFilePath());
    QDirIterator it(base.path(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString path = base.relativeFilePath(info.filePath());
        // Part files of downloads and other hidden files are no content.
        if (path == IndexFileName || path == IndexSignatureFileName || path.startsWith(QLatin1Char('.'))
            || path.contains(QLatin1String("/.")))
            continue;
        if (!isIndexPath(path)) {
            if (problems)
                *problems << QStringLiteral("%1: a name the index cannot hold; left out").arg(path);
            continue;
        }
        const QByteArray hash = update::sha256OfFile(info.filePath());
        // A file of zero length still has a 32-byte SHA-256, so an empty hash is taken as a failed
        // read.
        if (hash.isEmpty()) {
            if (problems)
                *problems << QStringLiteral("%1: cannot be read; left out").arg(path);
            continue;
        }
        index.entries.append({path, info.size(), hash});
    }
    // The iterator promises no order, while find() and parseIndex need this one.
    std::sort(index.entries.begin(), index.entries.end(), pathLess);
    return index;
}

QStringList compareTree(const QString &root, const CatalogueIndex &index)
{
    QStringList differences;
    // Files that indexOfTree leaves out are reported straight into differences, so a tree with an
    // unreadable file does not count as equal.
    const CatalogueIndex found = indexOfTree(root, &differences);
    QSet<QString> present;
    for (const IndexEntry &entry : found.entries) {
        present.insert(entry.path);
        const IndexEntry *listed = index.find(entry.path);
        if (!listed)
            differences << QStringLiteral("%1: not in the index").arg(entry.path);
        else if (listed->size != entry.size || listed->sha256 != entry.sha256)
            differences << QStringLiteral("%1: does not match the index").arg(entry.path);
    }
    // The second pass finds what the walk could not meet. A listed file that was left out as
    // unreadable is named here as well, as missing.
    for (const IndexEntry &entry : index.entries) {
        if (!present.contains(entry.path))
            differences << QStringLiteral("%1: missing").arg(entry.path);
    }
    return differences;
}

} // namespace trust
