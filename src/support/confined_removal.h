#pragma once

#include "support/error.h"

#include <QString>
#include <QStringList>

namespace support {

// Deletions that cannot leave the folder they were meant for. A target is an entry below a
// root folder, named by a relative path (safe_path.h rules, "\" or "/" separators) that is
// matched case-insensitively as Windows would. The root itself may be a link and is never
// deleted; below it nothing is followed: every folder on the way is opened relative to the one
// before with O_NOFOLLOW, a link met on the way refuses the target, and a link that is the
// target or lies inside a deleted folder is removed as the link itself.
struct ConfinedPath
{
    QString root;
    QString relative;

    // The path as given, for messages.
    QString path() const;
};

// A target that would lead outside its root: an unsafe relative path, a root that is not an
// absolute path, or a link on the way.
class RefusedPath : public Error
{
public:
    using Error::Error;
};

enum class EntryState { Missing, Present, Refused };

// What removeConfined would find, without changing anything.
EntryState inspectConfined(const ConfinedPath &target);

// Deletes the target: a folder with everything in it, a file, or a link. False when there was
// nothing to delete. Throws RefusedPath for a refused target and Error when a deletion fails;
// what was deleted before the failure stays deleted.
bool removeConfined(const ConfinedPath &target);

// A game folder that deletions may start from: an absolute path to an existing folder that
// holds WorldOfTanks.exe (any letter case); not "/", and neither one of protectedFolders (the
// home folder, the data folder) nor a folder above one, links resolved.
bool isValidGameDir(const QString &gameDir, const QStringList &protectedFolders);

// True when folder is an entry directly inside parent (compared without following folder itself,
// which may be a link); never parent itself.
bool isDirectChild(const QString &folder, const QString &parent);

} // namespace support
