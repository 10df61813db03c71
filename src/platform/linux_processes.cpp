/*
 * Lists processes by walking the numeric entries under the proc root, and builds a fresh snapshot
 * on every call. running() picks the entries and read() works out one process, starting from its
 * exe link and switching to the .exe on its command line when a Wine loader is what really runs.
 * The folder found is then mapped to a local path through the known folders.
 */
#include "platform/linux_processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace platform {

namespace {

bool isExe(const QString &path)
{
    return path.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive);
}

// The command line as its arguments (NUL-separated in /proc).
QStringList commandLine(const QString &dir)
{
    QFile file(dir + QStringLiteral("/cmdline"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments;
    for (const QByteArray &argument : file.readAll().split('\0'))
        arguments.append(QFile::decodeName(argument));
    // "a", NUL, "b", NUL splits into "a", "b" and an empty piece. Just that last piece goes, so
    // empty arguments in the middle keep their place.
    if (!arguments.isEmpty() && arguments.last().isEmpty())
        arguments.removeLast(); // the list ends with a NUL
    return arguments;
}

} // namespace

LinuxProcesses::LinuxProcesses(const KnownFolders &folders, QString procRoot)
    : m_folders(folders)
    , m_procRoot(std::move(procRoot))
{ }

QList<RunningProcess> LinuxProcesses::running() const
{
    QList<RunningProcess> processes;
    const QDir proc(m_procRoot);
    for (const QString &name : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = name.toLongLong(&isPid);
        // Entries such as "self" or "sys" are not numbers and are no processes of their own.
        if (!isPid)
            continue;
        if (auto process = read(pid, proc.filePath(name)))
            processes.append(std::move(*process));
    }
    return processes;
}

std::optional<RunningProcess> LinuxProcesses::read(qint64 pid, const QString &dir) const
{
    // Unreadable for processes of other users and absent for kernel threads.
    QString exe = QFile::symLinkTarget(dir + QStringLiteral("/exe"));
    if (exe.isEmpty())
        return std::nullopt;
    const QLatin1String deleted(" (deleted)"); // the file was replaced since it started
    if (exe.endsWith(deleted))
        exe.chop(deleted.size());

    QString path = exe;
    static const QStringList wineLoaders = {QStringLiteral("wine"), QStringLiteral("wine64"),
        QStringLiteral("wine-preloader"), QStringLiteral("wine64-preloader")};
    const QStringList arguments = commandLine(dir);
    // The second test catches a loader under another file name, as long as the first argument is a
    // Windows executable.
    if (wineLoaders.contains(QFileInfo(exe).fileName()) || (!arguments.isEmpty() && isExe(arguments.first()))) {
        // Wine puts the Windows command line in place of its own.
        const auto windowsExe = std::find_if(arguments.cbegin(), arguments.cend(), isExe);
        // With no .exe among the arguments, the loader itself is reported.
        if (windowsExe != arguments.cend())
            path = *windowsExe;
    }

    // The path may be a Windows or a Unix one. For "C:\Games\x.exe" the last separator is at 8,
    // giving "x.exe" and "C:\Games"; with none the index is -1 and the whole text is the file
    // name.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    RunningProcess process;
    process.pid = pid;
    process.fileName = path.mid(slash + 1);
    if (slash > 0)
        process.folder = m_folders.localPath(path.left(slash));
    return process;
}

} // namespace platform
