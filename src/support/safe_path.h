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

// The parts of an accepted relative path (empty and "." parts skipped), nullopt when refused.
std::optional<QStringList> safeParts(const QString &relative);

} // namespace support
