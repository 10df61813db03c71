#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace support {

// Joins a relative path that came from the server or from a file onto a base folder.
// Accepts "\" and "/" as separators and ignores "." parts; refuses (returns nullopt) an empty
// path, absolute paths ("/x", "\x"), drive letters ("C:x", "C:\x"), UNC paths ("\\srv\x") and any
// ".." part, so the result always lies inside base. The result uses "/" separators.
std::optional<QString> safeJoin(const QString &base, const QString &relative);

// True when safeJoin would accept the relative path.
bool isSafeRelative(const QString &relative);

// True for a name that can stand for one file directly inside a folder on Linux and Windows: one
// plain part, with no separator, drive letter, "." or "..", none of the characters Windows refuses
// in file names, no trailing dot or blank, not only blanks, and no device name (CON, NUL, COM1,
// LPT1, ... with or without an extension).
bool isPlainFileName(const QString &name);

// The parts of an accepted relative path (empty and "." parts skipped), nullopt when refused.
std::optional<QStringList> safeParts(const QString &relative);

} // namespace support
