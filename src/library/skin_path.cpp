/*
 * Takes the skin name off the end of a skin path and accepts it only if splitting it into safe
 * parts gives back the same text; "A/B/" yields nothing.
 */
#include "library/skin_path.h"

#include "support/safe_path.h"

namespace library {

bool isSkinNamePart(const QString &name)
{
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    const std::optional<QStringList> parts = support::safeParts(name);
    return parts && parts->size() == 1 && parts->first() == name;
}

std::optional<QString> skinNameOf(const QString &skinPath)
{
    const QString name = skinPath.section(QLatin1Char('/'), -1);
    if (!isSkinNamePart(name))
        return std::nullopt;
    return name;
}

} // namespace library
