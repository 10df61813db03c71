#pragma once

#include "platform/platform.h"

namespace platform {

// Opens documents through the desktop's handlers and starts programs; Windows programs run
// through the runner (a command line such as "wine", "/usr/bin/wine64" or "umu-run") in the
// Wine prefix.
class LinuxShell : public Shell
{
public:
    LinuxShell(QString runner, QString prefixDir);

    bool open(const QString &target) override;
    bool startProgram(const QString &program, const QStringList &arguments, const QString &workingFolder) override;

private:
    QString m_runner;
    QString m_prefixDir;
};

} // namespace platform
