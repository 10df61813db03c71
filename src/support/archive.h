#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

class QTemporaryDir;

namespace support {

class FolderCache;

// ZIP archives. Archives from the server are untrusted: every entry name must be a safe
// relative path (see safe_path.h; "\" counts as a separator) and links are refused, for the
// whole archive before anything is written. Throws support::Error on any failure.

// What an archive from the server may expand to: a small archive must not fill the disk.
struct ExpansionLimits
{
    qint64 totalBytes = qint64(4) << 30; // all entries together
    qint64 ratioFloor = qint64(1) << 20; // entries above this size ...
    qint64 ratio = 200; // ... may expand at most this many times
};

// Decides whether an entry (its name as stored in the archive) may be extracted. The first
// entry it refuses fails the extraction with that name as the error text.
using EntryFilter = std::function<bool(const QString &entryName)>;

// An extraction in two steps: the constructor checks every entry (names, kinds, filter, sizes)
// and extracts them, verified against their CRC and size, into a hidden staging folder
// ".varnok-extract-*" inside targetDir (created when missing); commit() moves them into place,
// merging into existing folders whose names differ only in letter case and replacing existing
// files (see win_path.h). A damaged or refused archive throws from the constructor and changes
// nothing in targetDir; the staging folder goes with the object. Several extractions into one
// tree share a cache of its folders.
class StagedExtraction
{
public:
    StagedExtraction(const QString &zipPath, const QString &targetDir, const EntryFilter &filter = {},
        const ExpansionLimits &limits = {});
    ~StagedExtraction();
    StagedExtraction(StagedExtraction &&) noexcept;
    StagedExtraction &operator=(StagedExtraction &&) noexcept;

    // Moves the entries whose path (relative, "/" separators) matches behind all others, so
    // their presence tells that a commit ended.
    void placeLast(const std::function<bool(const QString &relativePath)> &matches);
    void commit(FolderCache *cache = nullptr);

private:
    QString m_targetDir;
    std::unique_ptr<QTemporaryDir> m_staging;
    QList<std::pair<QString, QString>> m_placements; // staged file (empty for a folder), entry path
};

// Checks and extracts in one go.
void extractArchive(const QString &zipPath, const QString &targetDir, FolderCache *cache = nullptr);

// Removes the staging folders of extractions that never ended (the program was killed) directly
// inside targetDir. Returns how many were removed.
int removeStaleStaging(const QString &targetDir);

// Creates (or replaces) an archive from (source file, entry name) pairs, with deflate.
// The archive is written to a temporary file and renamed into place.
void createArchive(const QString &zipPath, const QList<std::pair<QString, QString>> &files);

// Creates an archive of everything below folder (empty folders included), each entry name
// being entryPrefix (when given) followed by the path relative to folder.
void createArchiveFromFolder(const QString &zipPath, const QString &folder, const QString &entryPrefix = {});

// The entry names as stored in the archive.
QStringList archiveEntryNames(const QString &zipPath);

} // namespace support
