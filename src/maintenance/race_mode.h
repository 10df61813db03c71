#pragma once

#include <QString>

namespace core {
struct AppContext;
}

namespace maintenance {

// Race mode is on exactly while the game's res_mods holds the race package's version.txt.
bool raceModeOn(const QString &gameDir);
// The first line of a version.txt, or "VE" when it cannot be read.
QString raceVersionLabel(const QString &versionFile);

// Puts the user's own res_mods back from res_mods_vnb when race mode is off but its backup is
// still there. The backup is deleted only after it has been copied back completely.
void RestoreRaceBackup(core::AppContext &context);

} // namespace maintenance
