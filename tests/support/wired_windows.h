#pragma once

#include "app/ui/window_set.h"
#include "app/ui/window_wiring.h"
#include "core/app_context.h"
#include "library/library_state.h"
#include "library/ui/main_window.h"
#include "skins/skin_files.h"
#include "skins/skin_manager.h"

#include <memory>

// Every window of the program wired as the program wires them: the skin windows, the admin
// console and the main window's hooks included. Declare it after the context it serves (it goes
// first) and wire() once that context exists.
struct WiredWindows
{
    library::LibraryState library;
    app::WindowSet windows;
    std::unique_ptr<skins::InstalledSkinList> installedSkins;
    std::unique_ptr<skins::SkinManager> skinManager;
    library::MainWindowHooks hooks;

    WiredWindows() = default;
    WiredWindows(const WiredWindows &) = delete;
    WiredWindows &operator=(const WiredWindows &) = delete;
    ~WiredWindows() { qDeleteAll(windows.all); }

    void wire(core::AppContext &context)
    {
        windows = app::createWindows(context, library);
        app::connectWindows(windows, context);
        installedSkins = std::make_unique<skins::InstalledSkinList>(context);
        skinManager = std::make_unique<skins::SkinManager>(context, library, *installedSkins);
        app::connectSkinWindows(windows, *skinManager, *installedSkins);
        app::connectAdminConsole(windows, context, *skinManager, hooks);
        windows.main->setHooks(hooks);
    }
};
