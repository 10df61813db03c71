#pragma once

#include <QString>

namespace library {

// The installed state of the mods in the game folder, derived from the installed-file lists
// (INF_FILES/<n>.inf, paths relative to the game folder). Lines that would lead outside the game
// folder (absolute, drive, UNC or ".." paths) never name a game file, so nothing outside it is
// read or deleted. Paths resolve as on Windows, whatever the letter case of the list.

// Deletes the files of mod modNumber that its list names (folders stay; files shared by several
// mods are not on the list and stay too), then its INF_ACTIVE marker. A mod without list only
// loses the marker. Throws support::Error when the list cannot be read; the marker then stays.
void UninstallModFiles(const QString &dataDir, const QString &gameDir, const QString &modNumber);

// The file part of the scanwotdir thread: writes INF_ACTIVE/<n>.inf (a copy of the list) for
// every mod whose listed files all exist in the game folder, and deletes it for every mod with a
// file missing. A list without lines leaves the marker as it is; an unreadable one is skipped.
void InstalledStateScan(const QString &dataDir, const QString &gameDir);

} // namespace library
