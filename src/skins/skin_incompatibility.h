#pragma once

#include <QString>

namespace core {
struct AppContext;
}

namespace library {
struct LibraryState;
}

namespace skins {

class InstalledSkinList;

// The server's list of mods that do not work with skins (MCL.mcl in ServerRoot, one mod number
// per line; lines that are no mod number are ignored). Its local copy DataDir/MCL.mcl switches
// both checks on.

// Start-up: fetches MCL.mcl over the main connection, or deletes the local copy when the
// server has none. A failed transfer is logged and keeps the old copy; the start-up goes on.
void RefreshSkinIncompatibility(core::AppContext &context, InstalledSkinList &installed);

// Before a skin install: the refusal text naming the first listed mod that is installed
// ("SKINS ARE INCOMPATIBLE WITH: <DisplayName> [<Category>]"), empty when skins are allowed.
QString skinRefusal(const core::AppContext &context, const library::LibraryState &state);

// As skinRefusal, and shows the refusal and enables the main window. True when allowed.
bool CheckSkinsAllowed(core::AppContext &context, const library::LibraryState &state);

// The mod-side check for the install engine: the mod is listed while skins are installed. The
// installed-skins list is rebuilt first (at start-up it was taken before the version folder was
// known).
bool modClashesWithSkins(const core::AppContext &context, InstalledSkinList &installed, const QString &modNumber);

} // namespace skins
