#pragma once

#include "library/shared_downloads.h"

#include <QStringList>
#include <atomic>

namespace library {

// The in-memory lists and flags of the mod library, owned for the life of the program.
// UI thread only, except the flags and Fetching, which the library's worker threads use.
struct LibraryState
{
    QStringList ServerCatalogue; // lines of Modlist_Server.txt
    // The server's catalogue was damaged: ServerCatalogue holds the earlier copy and the
    // synchronisation leaves the library alone.
    bool ServerCatalogueDamaged = false;
    QStringList LocalCatalogue; // lines of Modlist_Local.txt
    QStringList CategoryList; // Categorys_Server.txt minus disabled categories
    QStringList SingleChoiceCategories; // SC.txt
    QStringList ReadyList; // queued mods whose archive is in the library
    QStringList FetchList; // queued mods whose archive must be downloaded
    qint32 DownloadSize = 0; // bytes of the FetchList archives
    QString CurrentMod; // ModNumber of the selected mod list entry
    QString CurrentModCategory;

    // Only the synchronisation pass (and the activities it owns) sets these two.
    std::atomic_bool UpdateFinished {false}; // false until the start-up synchronisation has ended
    std::atomic_bool SyncRunning {false};
    // The option engine's background refresh of one mod's library copy.
    std::atomic_bool LibraryRefreshRunning {false};
    std::atomic_bool ModsWereUpdated {false};
    FetchClaims Fetching; // library files being downloaded, for activities running side by side
    SharedListing ServerListing; // the server folder's listing, taken once for a start's activities

    // Set by callers before "Install selected Mods"; the install consumes them.
    std::atomic_bool StartGameAfterInstall {false};
    std::atomic_bool CloseAfterInstall {false};
    std::atomic_bool OpenXvmAfterInstall {false};
    std::atomic_bool QuietInstall {false};
    std::atomic_bool PresetInstall {false};
    // A preset brought XVM choices (NewXVMconfig\Preset.xvm) that the end of its install applies.
    std::atomic_bool PresetXvmPending {false};
    // From "Install selected Mods" until the install thread has ended.
    std::atomic_bool InstallRunning {false};

    // No background download is changing the library: mods may be ticked and options saved.
    bool backgroundIdle() const { return UpdateFinished && !LibraryRefreshRunning; }
};

} // namespace library
