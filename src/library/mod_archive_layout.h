#pragma once

#include <QString>

namespace library {

// What the server's archives may hold, checked entry by entry before anything is extracted.

// True when an archive entry (its name as stored) belongs to the archive of mod modNumber:
// Files\<n>\..., Files\<n>.opt3, INF_INFO\<n>.inf, INF_FILES\<n>.inf and the folders above
// them, in any letter case and with either separator.
bool IsModArchiveEntry(const QString &entryName, const QString &modNumber);

// The preview archive MAP.zip brings pictures and texts only: IMG\... and TXT\....
bool IsPreviewArchiveEntry(const QString &entryName);

} // namespace library
