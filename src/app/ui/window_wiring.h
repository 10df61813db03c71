#pragma once

namespace core {
struct AppContext;
}

namespace library {
struct MainWindowHooks;
}

namespace skins {
class SkinManager;
class InstalledSkinList;
} // namespace skins

namespace app {

struct WindowSet;

// Every way the program ends comes here: the windows are hidden, this run's log is appended to
// the log history once (when the data folder is known), and the event loop is left. Calls after
// the first do nothing.
void endProgram(WindowSet &windows, core::AppContext &context);

// The connections between the windows that need no engine behind them: the endings, the
// buttons that open other windows, and the once-per-second transfer display.
void connectWindows(WindowSet &windows, core::AppContext &context);

// The skin manager's windows on its logic, and the windows around it that wait while it
// installs. The upload window does not exist yet: its requests stay unanswered and the skin
// manager keeps its controls off.
void connectSkinWindows(WindowSet &windows, skins::SkinManager &manager, skins::InstalledSkinList &installed);

// The ways into the admin console: the main window's admin label (its click and its menu), its
// report counter and "Language Editor" (set in hooks, which the caller gives the main window),
// and the skin manager's "Switch to Admin Page". Each goes through the console's logic, which
// refuses what the role does not allow. Closing the console lets go of the skin manager's
// connection while the skin manager is not in use.
void connectAdminConsole(
    WindowSet &windows, core::AppContext &context, skins::SkinManager &manager, library::MainWindowHooks &hooks);

} // namespace app
