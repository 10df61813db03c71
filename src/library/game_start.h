#pragma once

#include <QString>

namespace core {
struct AppContext;
}

namespace library {

struct LibraryState;

// What starting the game asks of the windows. The main window implements it; tests record it.
class GameStartView
{
public:
    virtual ~GameStartView() = default;
    // The settings window on its first page (a wrong game folder).
    virtual void showSettingsWindow() = 0;
    // Presses "Install selected Mods".
    virtual void pressInstall() = 0;
    // Closes the welcome window, which ends the program.
    virtual void closeWelcomeWindow() = 0;
    virtual void closeMainWindow() = 0;
};

// Copies each favourite skin (Fav.skin) missing from mods\<GameVersionDir>\ back from the skin
// library. With logMissing, a skin missing from the library too is logged for administrators.
void RestoreFavouriteSkins(core::AppContext &context, bool logMissing);

// The launcher "Start Game Updater" starts: the last existing of WG.exe, wgc.exe, wgc_api.exe and
// WoTLauncher.exe in the game folder; empty when there is none.
QString FindGameLauncher(const core::AppContext &context);

// Starts a program of the game folder with the game folder as working folder (on Linux through
// the Windows runner). False when it could not be started.
bool StartGameProgram(core::AppContext &context, const QString &program);

// "Start Game": reports a missing WorldOfTanks.exe, repairs the game scripts, restores the
// favourite skins and starts the game, or with mods queued asks "    Install first Mods?    ":
// Yes installs them and starts the game when the install has ended. The program then ends
// unless AdminMode is on (after the install, when one was started).
void StartGame(core::AppContext &context, LibraryState &state, GameStartView &view);

// "Start Game Updater": the same with the game's launcher, then the main window closes.
void StartGameUpdater(core::AppContext &context, LibraryState &state, GameStartView &view);

} // namespace library
