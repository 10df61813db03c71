#pragma once

#include <QString>
#include <QStringList>

namespace platform {
struct Platform;
}

namespace core {

struct AppContext;

inline const QString GamePathNotFound = QStringLiteral("ERROR! Path Not found");

// The game path list file (wotpaths.txt): read in any encoding, written as UTF-16.
QStringList loadGamePathList(const QString &dataDir);
void saveGamePathList(const QString &dataDir, const QStringList &paths);

// Existing game folders named by the launcher's registry entries, in entry order.
QStringList launcherGameFolders(const platform::Platform &platform);

// First-start detection: the two fixed folders, then the launcher entries. Several launcher
// folders are also written to wotpaths.txt (8-bit); the last one is returned.
QString DetectGamePath(const platform::Platform &platform, const QString &dataDir);

// "Auto Detect": with two or more launcher folders they replace the list (saved); otherwise
// the single folder, or "WoT Path not found !!", becomes the path text.
struct AutoDetectResult
{
    bool launcherHasEntries = false;
    QStringList paths; // set when two or more folders were found
    QString pathText; // set when fewer were found
};
AutoDetectResult AutoDetectGamePaths(const platform::Platform &platform, const QString &dataDir);

// Creates the version folders under mods and res_mods, or reports a missing game folder
// (returns false after logging for administrators).
bool CheckGamePath(AppContext &context);

// Creates GameDir/mods/<GameVersionDir> and GameDir/res_mods/<GameVersionDir> when missing.
void createVersionFolders(AppContext &context);

// The game folder as a local path: a Windows path ("C:\Games\...") maps into the prefix.
QString localGameDir(const platform::Platform &platform, const QString &gamePath);

} // namespace core

namespace core {
// The settings window's game start check: when the game runs from another folder than the
// one in the path box, log a warning (once, not on every check).
void WarnAboutOtherGameFolder(AppContext &context, const QString &pathBoxText);
} // namespace core
