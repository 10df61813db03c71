#pragma once

namespace library {
struct MainWindowHooks;
}

namespace community {
class JobsBoard;
class Comments;
} // namespace community

namespace app {

struct WindowSet;

// The jobs board on the welcome window's "Jobs"; the server change list on the main window's
// status label and progress bar and the settings window's "Server Log", always scrolled to its
// end; the change history from there and from "App Change Log"; the comments window on the main
// window's selected mod and, for administrators, its description's double click (set in hooks,
// which the caller gives the main window).
void connectCommunityWindows(
    WindowSet &windows, community::JobsBoard &jobs, community::Comments &comments, library::MainWindowHooks &hooks);

} // namespace app
