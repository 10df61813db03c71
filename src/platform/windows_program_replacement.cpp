// The Windows side of the self-update. It builds only on Windows; Linux builds use
// linux_program_replacement.cpp.
#include <QtGlobal>

#ifdef Q_OS_WIN

#include "platform/updater_handover.h"

#include <QCoreApplication>
#include <QFile>

#include <windows.h>

namespace platform {

bool processAlive(qint64 pid)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!process)
        return false;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

void removePreviousVersion(const QString &target)
{
    QFile::remove(previousVersionPath(target));
}

// A running .exe cannot be replaced on Windows: Updater.exe does it once this program ended,
// reading the executable's path from ExePlace.txt. An installer-managed copy under Program Files
// is replaced by the same updater, which asks for elevation itself.
std::unique_ptr<ProgramReplacement> createProgramReplacement(Shell &shell, bool)
{
    return std::make_unique<UpdaterHandover>(shell, QCoreApplication::applicationFilePath());
}

} // namespace platform

#endif
