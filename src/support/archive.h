#pragma once

#include "support/win_path.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

class QTemporaryDir;

namespace support {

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

// The tree extractions go into, with what several of them share: a hidden staging folder
// ".varnok-extract-*" inside it (created with the first extraction, removed with this object)
// and a cache of the tree's folders. An activity that extracts thousands of archives into the
// library would otherwise create and remove a staging folder for each and read the tree's
// folders again every time. Extractions into it may run on several threads at once. What a
// committed extraction leaves in the staging folder (the emptied folders of one that merged into
// folders the target had) goes with it.
class ExtractionTarget
{
public:
    explicit ExtractionTarget(const QString &targetDir);
    ~ExtractionTarget();
    ExtractionTarget(const ExtractionTarget &) = delete;
    ExtractionTarget &operator=(const ExtractionTarget &) = delete;

    const QString &path() const { return m_path; }

private:
    friend class StagedExtraction;
    // A fresh name in the staging folder (created when needed).
    QString stagingName();

    QString m_path;
    std::mutex m_mutex; // held while a staged name is given
    std::unique_ptr<FolderCache> m_folders;
    std::unique_ptr<QTemporaryDir> m_staging;
    quint64 m_stagedNames = 0;
};

// An extraction in two steps: the constructor checks every entry (names, kinds, filter, sizes)
// and extracts them, verified against their CRC and size, into the target's staging folder
// (the target folder is created when missing), spelled as the archive lands on Windows: a name
// that differs only in letter case from one met earlier in the same folder takes the earlier
// spelling, so "New/a" and "NEW/b" share one folder and a later file replaces an earlier one.
// What lies below a second-level folder (c1/c2) is staged in a folder of its own that stands for
// c1/c2; files of one or two parts are staged one by one. commit() moves them into place,
// merging into existing folders whose names differ only in letter case and replacing existing
// files; a c1/c2 the target lacks arrives in one rename, leaving nothing behind (see
// mergeMoveStaged). A damaged or refused archive (also one holding a file and a folder of one
// name) throws from the constructor and changes nothing in the target; what was staged and not
// committed goes with the object.
class StagedExtraction
{
public:
    // Into a target of its own.
    StagedExtraction(const QString &zipPath, const QString &targetDir, const EntryFilter &filter = {},
        const ExpansionLimits &limits = {});
    // Into a shared target, which must outlive the object.
    StagedExtraction(const QString &zipPath, ExtractionTarget &target, const EntryFilter &filter = {},
        const ExpansionLimits &limits = {});
    ~StagedExtraction();
    StagedExtraction(StagedExtraction &&) noexcept;
    StagedExtraction &operator=(StagedExtraction &&) noexcept;

    // Places the entries whose path (relative, "/" separators, as staged) matches after all
    // others, each by its own rename, so their presence tells that a commit ended.
    void placeLast(const std::function<bool(const QString &relativePath)> &matches);
    void commit();

private:
    void stage(const QString &zipPath, const EntryFilter &filter, const ExpansionLimits &limits);
    void removeStaged();
    void clearStaged();

    std::unique_ptr<ExtractionTarget> m_ownTarget;
    ExtractionTarget *m_target = nullptr;
    QStringList m_staged; // the names taken in the staging folder: staged files and folders
    QList<StagedFolder> m_roots; // the staged folders that stand for whole target folders
    QList<StagedEntry> m_entries; // each staged file and folder entry once, in archive order
};

// Checks and extracts in one go.
void extractArchive(const QString &zipPath, const QString &targetDir);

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
