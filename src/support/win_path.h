#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <mutex>
#include <utility>

namespace support {

// Windows-like paths on a case-sensitive file system. The game folder and the library behave
// as on Windows: a path part that does not exist with its exact case is matched
// case-insensitively against what the folder holds. When a folder holds several entries that
// differ only in case, the exact spelling wins, else the first in sorted order.

// Resolves relative (separators "\" or "/", already known to be safe) under base: every part
// that exists in some letter case takes that spelling; parts that exist in no case are kept
// as given (so the result can be created). Returns an absolute path with "/" separators.
// An empty relative gives base; an unsafe one (see safe_path.h) throws support::Error.
QString resolveCaseInsensitive(const QString &base, const QString &relative);

// Creates the folder relative under base, reusing existing folders of any letter case.
// Returns the resolved folder path. Throws support::Error when it cannot be created.
QString makePathCaseInsensitive(const QString &base, const QString &relative);

// Copies one file inside the kernel and without a flush to the disk, as cp does; an existing
// target is replaced through a file beside it that is renamed over it when complete (so it is
// never seen half-written) and keeps its permissions. Throws support::Error.
void copyFileReplacing(const QString &source, const QString &target);

// Copies the tree sourceDir into targetDir, merging into existing folders and overwriting
// existing files whose names differ only in letter case. Throws support::Error on failure.
// The whole tree is checked first (a file where the other side has a folder, links in the
// source), so such a conflict changes nothing; each file is replaced atomically.
void mergeCopy(const QString &sourceDir, const QString &targetDir);

// As mergeCopy, but renames the files instead of copying them (both trees on one file
// system). The source keeps its, then empty, folders.
void mergeMove(const QString &sourceDir, const QString &targetDir);

// What the folders of a tree hold, kept across several merges into it. A synchronisation pass
// merges thousands of archives into the same library folders; reading each folder again for
// every archive made a first start grow with the square of the catalogue. The merges given the
// cache record what they create. A name the cache holds that has gone from the disk since (a
// library copy deleted between two merges) is dropped when met; names created by others
// meanwhile are not seen, so one cache serves one activity that owns the tree for its span.
// Merges given one cache may run on several threads: each holds the cache while it plans,
// creates its folders and moves staged folders in, and moves its files after, beside the others.
class FolderCache
{
public:
    FolderCache();
    ~FolderCache();
    FolderCache(const FolderCache &) = delete;
    FolderCache &operator=(const FolderCache &) = delete;

    struct Folders;
    Folders &folders() { return *m_folders; }
    std::mutex &mutex() { return m_mutex; }

private:
    std::unique_ptr<Folders> m_folders;
    std::mutex m_mutex;
};

// As mergeMove, for (file, path relative to targetDir) pairs instead of a tree; a pair with an
// empty file stands for a folder to create. An unsafe path (see safe_path.h) throws
// support::Error before anything is moved. With a cache, the target's folders are read only
// when the cache does not know them yet.
void mergeMoveFiles(
    const QList<std::pair<QString, QString>> &files, const QString &targetDir, FolderCache *cache = nullptr);

// A file or folder of a staged extraction, at its path relative to the target.
struct StagedEntry
{
    QString path; // relative, "/" separators
    bool isDir = false;
    bool last = false; // placed after every entry that is not
    QString source; // where the file is staged; empty for a folder
};

// A staged folder (on the target's file system) that stands for the folder at path relative to
// the target: the entries below path are staged in it, at their paths below path, and it holds
// nothing else.
struct StagedFolder
{
    QString path; // relative, "/" separators
    QString source;
};

// As mergeMoveFiles, for staged entries that land exactly as given. A staged folder whose path
// the target has in no letter case arrives in one rename with everything below it (the folders
// above it are created), unless it holds an entry placed last, which then arrives by its own
// rename after all others. Into a folder the target has, the entries are merged one by one; the
// staged folder keeps its, then empty, folders.
void mergeMoveStaged(const QList<StagedEntry> &entries, const QList<StagedFolder> &folders, const QString &targetDir,
    FolderCache *cache = nullptr);

} // namespace support
