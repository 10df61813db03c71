/*
 * Takes one snapshot from running() and compares file names, ignoring case, until the first match;
 * folders play no part.
 */
#include "platform/platform.h"

#include <algorithm>

namespace platform {

bool Processes::isRunning(const QString &fileName) const
{
    const QList<RunningProcess> processes = running();
    return std::any_of(processes.cbegin(), processes.cend(),
        [&](const RunningProcess &process) { return process.fileName.compare(fileName, Qt::CaseInsensitive) == 0; });
}

} // namespace platform
