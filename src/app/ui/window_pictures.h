#pragma once

#include <QString>

namespace core {
struct AppContext;
}

namespace library {
class PreviewUpdate;
class Synchronisation;
} // namespace library

namespace app {

struct WindowSet;

// The documentation's picture of the main window: taken once the library is up to date and the
// preview pictures are in, with a category and its first mod selected; then the program ends.
void takeScreenshotWhenReady(WindowSet &windows, core::AppContext &context, library::Synchronisation &sync,
    library::PreviewUpdate &previews, const QString &file);

// The documentation's pictures of every window, each as the screen shows it with its window
// manager's frame, saved in folder as <window class>.png (the admin console's pages as
// <class>-page<N>.png). A player's start pictures the player's windows; an administrator's start
// the password prompt, the console's pages and the windows opened from them. Each window is
// opened as a user would open it, from the window it belongs to; once the library is up to date
// the pictures are taken one by one and the program ends.
void takeWindowPicturesWhenReady(WindowSet &windows, core::AppContext &context, library::Synchronisation &sync,
    library::PreviewUpdate &previews, const QString &folder);

} // namespace app
