/*
 * Carries an action's journalled writes over into the server's signed index. indexChangesBelow
 * turns absolute server paths into paths below the root, and updateSignedIndex takes that list,
 * edits a downloaded copy of the index while it holds the lock, then signs and uploads it. The
 * change list only names the paths to look at: whether a file exists, and its size, is asked of
 * the server again. A problem inside the locked part ends up both in the log and in the returned
 * text.
 */
#include "net/signed_index.h"

#include "net/ftp_connection.h"
#include "support/error.h"
#include "trust/catalogue_index.h"
#include "trust/index_tool.h"
#include "update/signing.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace net {

namespace {

// A file that cannot be opened reads as empty bytes, so the caller cannot tell it from an empty
// one and leaves the verdict to parseIndex.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes beside the target and replaces it only in commit(), so a short write or a
    // failed commit leaves the earlier copy whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw support::Error(QStringLiteral("Cannot write %1").arg(path));
}

// root with one "/" after it, for paths below it.
QString folderOf(const QString &root)
{
    // cleanPath drops a trailing slash except from "/" itself, hence the test: "/srv/" becomes
    // "/srv" and gets its slash back, while "/" stays "/" and not "//".
    const QString folder = QDir::cleanPath(root);
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

QList<IndexChange> indexChangesBelow(const QString &root, const QList<WriteJournal::Write> &writes)
{
    const QString prefix = folderOf(root);
    QList<IndexChange> changes;
    for (const WriteJournal::Write &write : writes) {
        // The slash at the end of prefix matters: with root "/srv", "/srv/a.txt" matches but
        // "/srv2/a.txt" does not.
        if (!write.path.startsWith(prefix))
            continue;
        const QString path = write.path.mid(prefix.size());
        // The index cannot list itself, since its entry would need the hash of the very text that
        // contains it, and the signature is made from that text.
        if (path == trust::IndexFileName || path == trust::IndexSignatureFileName || !trust::isIndexPath(path))
            continue;
        changes.append({path, write.size, write.sha256});
    }
    return changes;
}

QString updateSignedIndex(FtpConnection &ftp, const QString &root, const QList<IndexChange> &changes,
    const QString &keyFile, const QString &workFolder, const WriteLog &log, const LockTiming &timing)
{
    const auto tell = [&log](const QString &line) {
        if (log)
            log(line);
    };
    // No changes means no lock, no new serial and no upload.
    if (changes.isEmpty())
        return {};
    const QString folder = folderOf(root);
    const QString indexName = folder + trust::IndexFileName;
    if (keyFile.isEmpty()) {
        if (ftp.size(indexName) <= 0)
            return {}; // the server keeps no index
        const QString problem = QStringLiteral("No index key ([secrets] indexKeyFile= in varnok.ini): Index.txt was "
                                               "not updated, players who verify will refuse this change");
        tell(QStringLiteral("ADMIN ERROR: ") + problem);
        return problem;
    }
    QString problem;
    // The key is read before the lock is taken, so an unusable key file never makes another
    // operator wait. On failure problem already holds the text to report.
    const std::optional<QByteArray> seed = trust::readSigningKey(keyFile, &problem);
    if (!seed) {
        tell(QStringLiteral("ADMIN ERROR: ") + problem);
        return problem;
    }
    QDir().mkpath(workFolder);
    const QString indexCopy = QDir(workFolder).filePath(trust::IndexFileName);
    const QString signatureCopy = QDir(workFolder).filePath(trust::IndexSignatureFileName);
    const QString entryCopy = QDir(workFolder).filePath(QStringLiteral("index-entry.tmp"));
    try {
        // Lives to the end of the try block, so the download, the edit and both uploads fall under
        // one lock. Otherwise two consoles could start from the same index, and the later upload
        // would drop the earlier one's entries. An exception releases it before the catch block
        // runs.
        ServerLock lock(ftp, root, log, timing);
        const qint64 indexSize = ftp.size(indexName);
        if (indexSize <= 0) {
            problem = QStringLiteral("The server has no Index.txt; sign the whole tree once with varnok-sign index");
            tell(QStringLiteral("ADMIN ERROR: ") + problem);
            return problem;
        }
        ftp.get(indexName, indexCopy, Download::file(indexSize));
        std::optional<trust::CatalogueIndex> index = trust::parseIndex(readAll(indexCopy));
        if (!index) {
            problem
                = QStringLiteral("The server's Index.txt is damaged; sign the whole tree again with varnok-sign index");
            tell(QStringLiteral("ADMIN ERROR: ") + problem);
            return problem;
        }
        for (const IndexChange &change : changes) {
            const QString name = folder + change.path;
            const qint64 size = ftp.size(name);
            // A negative size counts as gone, even when the change recorded an upload. An empty
            // file has size 0 and keeps its entry.
            if (size < 0) {
                index->remove(change.path);
                continue;
            }
            QByteArray sha256 = change.sha256;
            // The recorded hash saves a download only while the sizes agree: 1200 recorded and
            // 1300 on the server means fetching and hashing the file. A recorded size of -1 never
            // agrees here, as size is at least 0.
            if (sha256.isEmpty() || change.size != size) {
                // What the server holds now, which another writer may have changed as well.
                ftp.get(name, entryCopy, Download::file(size));
                sha256 = update::sha256OfFile(entryCopy);
                if (sha256.isEmpty())
                    throw support::Error(QStringLiteral("Cannot read %1").arg(entryCopy));
            }
            index->set({change.path, size, sha256});
        }
        // Raised once per call, however many entries changed.
        index->serial = trust::nextSerial(index->serial);
        index->made = QDateTime::currentDateTimeUtc();
        const QTime time = index->made.time();
        index->made.setTime(QTime(time.hour(), time.minute(), time.second())); // the index holds seconds
        const QByteArray text = trust::formatIndex(*index);
        // The signature is made from the same bytes that are written here, so the text must not be
        // formatted again in between.
        writeAll(indexCopy, text);
        writeAll(signatureCopy, trust::signIndex(text, *seed));
        // The signature last: a player in between sees a mismatch and tries again next time.
        putAtomically(ftp, indexCopy, indexName, log);
        putAtomically(ftp, signatureCopy, folder + trust::IndexSignatureFileName, log);
        tell(QStringLiteral("ADMIN INFO: Index.txt signed, serial %1").arg(index->serial));
    } catch (const support::Error &e) {
        // Only a lost connection goes on to the caller as an exception; other errors become the
        // returned text.
        if (!ftp.isConnected())
            throw;
        problem = QStringLiteral("Index.txt was not updated: ") + e.text();
        tell(QStringLiteral("ADMIN ERROR: ") + problem);
    }
    QFile::remove(entryCopy);
    return problem;
}

} // namespace net
