/*
 * Takes the skin name from a skin path, refusing one that is no plain file name.
 */
#include "library/skin_path.h"

#include "support/safe_path.h"

namespace library {

bool isSkinNamePart(const QString &name)
{
    return support::isPlainFileName(name);
}

std::optional<QString> skinNameOf(const QString &skinPath)
{
    // Without a "/" the whole text is the name.
    const QString name = skinPath.section(QLatin1Char('/'), -1);
    if (!isSkinNamePart(name))
        return std::nullopt;
    return name;
}

} // namespace library
