#pragma once

#include <QString>

namespace core {
class RuntimeLog;
}

namespace library {

// The installed state of the mods in the game folder, derived from the installed-file lists
// (INF_FILES/<n>.inf, paths relative to the game folder). Mods live in the game's mod folders
// only: a line that is not below "mods" or "res_mods" (the game's own files, absolute, drive,
// UNC or ".." paths) never names a game file, so nothing else is read or deleted. Paths resolve
// as on Windows, whatever the letter case of the list.

// Copies the library copy Files/<n>/ of a mod into the game folder: its "mods" and "res_mods"
// trees only. Anything else at its top (BreConfig, the store of the mod's options, aside) is
// left out with one "ERROR: " line. False when the mod has no library copy. Throws
// support::Error when a file cannot be copied.
bool InstallModFiles(core::RuntimeLog &log, const QString &dataDir, const QString &gameDir, const QString &modNumber);

// Deletes the files of mod modNumber that its list names (folders stay; files shared by several
// mods are not on the list and stay too), then its INF_ACTIVE marker. A mod without list only
// loses the marker. Throws support::Error when the list cannot be read; the marker then stays.
void UninstallModFiles(const QString &dataDir, const QString &gameDir, const QString &modNumber);

// The file part of the scanwotdir thread: writes INF_ACTIVE/<n>.inf (a copy of the list) for
// every mod whose listed files all exist in the game folder, and deletes it for every mod with a
// file missing. A list without lines leaves the marker as it is; an unreadable one is skipped.
void InstalledStateScan(const QString &dataDir, const QString &gameDir);

} // namespace library
