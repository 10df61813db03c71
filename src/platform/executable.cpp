/*
 * Finds the program's folder through the running process's own link on Linux, otherwise or failing
 * that from argv0.
 */
#include "platform/executable.h"

#include <QFileInfo>

namespace platform {

QString executableFolder(const char *argv0)
{
#ifdef Q_OS_LINUX
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!self.isEmpty())
        return QFileInfo(self).absolutePath();
#endif
    return QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath();
}

} // namespace platform
