#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace support {

class FolderCache;

// ZIP archives. Archives from the server are untrusted: every entry name must be a safe
// relative path (see safe_path.h; "\" counts as a separator) and links are refused, for the
// whole archive before anything is written. Throws support::Error on any failure.

// Extracts every entry into targetDir (created when missing), merging into existing folders
// whose names differ only in letter case and replacing existing files (see win_path.h).
// All entries are first extracted and verified (CRC) in a hidden staging folder inside
// targetDir, and moved into place only when all of them are good, so a damaged archive
// changes nothing in targetDir. Several extractions into one tree share a cache of its folders.
void extractArchive(const QString &zipPath, const QString &targetDir, FolderCache *cache = nullptr);

// Creates (or replaces) an archive from (source file, entry name) pairs, with deflate.
// The archive is written to a temporary file and renamed into place.
void createArchive(const QString &zipPath, const QList<std::pair<QString, QString>> &files);

// Creates an archive of everything below folder (empty folders included), each entry name
// being entryPrefix (when given) followed by the path relative to folder.
void createArchiveFromFolder(const QString &zipPath, const QString &folder, const QString &entryPrefix = {});

// The entry names as stored in the archive.
QStringList archiveEntryNames(const QString &zipPath);

} // namespace support
