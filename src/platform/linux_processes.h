#pragma once

#include "platform/platform.h"

namespace platform {

// Running processes read from /proc. A Wine process is reported by the Windows executable its
// command line names, with that executable's folder mapped to a local path.
class LinuxProcesses : public Processes
{
public:
    explicit LinuxProcesses(const KnownFolders &folders, QString procRoot = QStringLiteral("/proc"));

    QList<RunningProcess> running() const override;

private:
    std::optional<RunningProcess> read(qint64 pid, const QString &dir) const;

    const KnownFolders &m_folders;
    QString m_procRoot;
};

} // namespace platform
