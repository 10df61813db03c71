#pragma once

#include <QList>
#include <QString>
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

// Copies the tree sourceDir into targetDir, merging into existing folders and overwriting
// existing files whose names differ only in letter case. Throws support::Error on failure.
// The whole tree is checked first (a file where the other side has a folder, links in the
// source), so such a conflict changes nothing; each file is replaced atomically.
void mergeCopy(const QString &sourceDir, const QString &targetDir);

// As mergeCopy, but renames the files instead of copying them (both trees on one file
// system). The source keeps its, then empty, folders.
void mergeMove(const QString &sourceDir, const QString &targetDir);

// As mergeMove, for (file, path relative to targetDir) pairs instead of a tree; a pair with an
// empty file stands for a folder to create. An unsafe path (see safe_path.h) throws
// support::Error before anything is moved.
void mergeMoveFiles(const QList<std::pair<QString, QString>> &files, const QString &targetDir);

} // namespace support
