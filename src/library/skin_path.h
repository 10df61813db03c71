#pragma once

#include <QString>
#include <optional>

namespace library {

// A skin path is "<Country>/<Type>/<Tank>/<Skin>"; favourites and collection lists store skins
// in this form, the game folder and the skin cache know a skin by "<Skin>.wotmod" alone.

// True when name can stand as one part of a skin path: a single safe file-name part, which
// neither separator nor "." nor ".." can turn into a path elsewhere.
bool isSkinNamePart(const QString &name);

// The skin name of a skin path: the text after the last "/", when it is a safe part.
std::optional<QString> skinNameOf(const QString &skinPath);

} // namespace library
