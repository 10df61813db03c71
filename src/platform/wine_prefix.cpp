/*
 * Resolves a relative WINEPREFIX against the current directory; an empty one counts as unset.
 */
#include "platform/wine_prefix.h"

#include <QDir>

namespace platform {

QString winePrefix()
{
    const QString fromEnvironment = qEnvironmentVariable("WINEPREFIX");
    if (!fromEnvironment.isEmpty())
        return QDir(fromEnvironment).absolutePath();
    return QDir::homePath() + QStringLiteral("/.wine");
}

} // namespace platform
