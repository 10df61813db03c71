#pragma once

namespace core {
struct AppContext;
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
// installs. The upload window and the admin console page do not exist yet: their requests stay
// unanswered and the skin manager keeps their controls off.
void connectSkinWindows(WindowSet &windows, skins::SkinManager &manager, skins::InstalledSkinList &installed);

} // namespace app
