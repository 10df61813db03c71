/*
 * Imitates a running game by writing a process entry into a private folder laid out like /proc,
 * which a LinuxProcesses object reads in place of the real one.
 */
#include "support/fake_game_process.h"

#include "core/app_context.h"
#include "platform/linux_processes.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace {

const QString GamePid = QStringLiteral("/4242");

} // namespace

FakeGameProcess::FakeGameProcess(core::AppContext &context, const QString &folder)
    : m_proc(folder + QStringLiteral("/proc"))
{
    QDir().mkpath(m_proc);
    context.platform.processes = std::make_unique<platform::LinuxProcesses>(*context.platform.folders, m_proc);
}

void FakeGameProcess::start()
{
    const QString dir = m_proc + GamePid;
    QDir().mkpath(dir);
    QFile cmdline(dir + QStringLiteral("/cmdline"));
    // The length is given because the text holds zero bytes between the arguments; without it the
    // array would end after the 40 characters of the path.
    const QByteArray arguments("C:\\Games\\World_of_Tanks\\WorldOfTanks.exe\0-windowed\0", 52);
    // QFile::link fails when the link exists, so a second start() without end() throws.
    if (!cmdline.open(QIODevice::WriteOnly) || cmdline.write(arguments) != arguments.size()
        || !QFile::link(QStringLiteral("/usr/bin/wine64-preloader"), dir + QStringLiteral("/exe")))
        throw std::runtime_error("cannot make the fake game process");
}

void FakeGameProcess::end()
{
    QDir(m_proc + GamePid).removeRecursively();
}
