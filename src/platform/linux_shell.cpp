/*
 * Hands documents and links to the desktop and starts programs detached from this one.
 * startProgram() puts the runner in front of a Windows program and sets the Wine prefix for it,
 * while other programs start directly.
 */
#include "platform/linux_shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace platform {

LinuxShell::LinuxShell(QString runner, QString prefixDir)
    : m_runner(std::move(runner))
    , m_prefixDir(std::move(prefixDir))
{ }

bool LinuxShell::open(const QString &target)
{
    if (target.isEmpty())
        return false;
    const QFileInfo file(target);
    // An existing file wins over reading the text as a link.
    const QUrl url = file.exists() ? QUrl::fromLocalFile(file.absoluteFilePath()) : QUrl::fromUserInput(target);
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool LinuxShell::startProgram(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    QProcess process;
    if (program.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
        QStringList runner = QProcess::splitCommand(m_runner);
        // A blank runner has no program to take from the list.
        if (runner.isEmpty())
            return false;
        process.setProgram(runner.takeFirst());
        process.setArguments(runner + QStringList {program} + arguments);
        // The set given to the process replaces the inherited one, so it starts as a full copy of
        // ours.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("WINEPREFIX"), m_prefixDir);
        process.setProcessEnvironment(environment);
    } else {
        process.setProgram(program);
        process.setArguments(arguments);
    }
    process.setWorkingDirectory(workingFolder);
    return process.startDetached();
}

} // namespace platform
