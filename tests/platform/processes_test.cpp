/*
 * Checks how running programs are listed from a /proc tree, and that Wine processes are reported
 * as the Windows program they run. The fixture writes a small tree of its own and passes its path
 * to LinuxProcesses, which also takes the known folders to turn Windows paths into local ones. The
 * last test leaves the path out and looks for its own process in the real /proc.
 */
#include "platform/linux_known_folders.h"
#include "platform/linux_processes.h"
#include "platform/wine_registry.h"

#include "platform_fixture.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>

using platform::LinuxKnownFolders;
using platform::LinuxProcesses;
using platform::RunningProcess;
using platform::WineRegistry;
using namespace platform_test;

namespace {

// A /proc tree of our own making: "exe" links and NUL-separated command lines.
class ProcessesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        makeDir(m_prefix + "/drive_c/Games/World_of_Tanks");
        addProcess(100, "/usr/bin/bash", {"bash", "-c", "sleep 1"});
        // The exe link only names Wine's loader; the program is the first argument. Its lower-case
        // folder is expected back in the spelling found on disk.
        addProcess(200, "/opt/wine/bin/wine64-preloader", {"C:\\games\\world_of_tanks\\WorldOfTanks.exe", "-windowed"});
        // Here the command line starts with wine itself, so the program is the second argument,
        // given as a local path.
        addProcess(300, "/usr/bin/wine", {"wine", "/home/p/Games/WoT/WoTLauncher.exe"});
        // Started through a loader that is not Wine's own (box64, FEX): the command line tells.
        addProcess(400, "/usr/bin/box64", {"C:\\Tools\\Helper.EXE"});
        // Wine without a Windows program on its command line, and a program replaced on disk.
        addProcess(500, "/usr/lib/wine/wine64-preloader", {"wineboot"});
        // Linux appends " (deleted)" to the exe link once the file is gone; the expected name and
        // folder are free of it.
        addProcess(600, "/usr/local/bin/tool (deleted)", {"tool"});
        // A kernel thread (no exe link) and entries that are no process.
        writeFile(m_proc + "/700/cmdline", "");
        makeDir(m_proc + "/sys");
        writeFile(m_proc + "/800", "not a folder");
    }

    // Each argument ends with a NUL, as in the real /proc. The command line goes first because
    // writeFile creates the process folder that the link needs. The link may point to nothing,
    // since a link can be read without its target.
    void addProcess(int pid, const QString &exe, const QStringList &arguments)
    {
        const QString dir = m_proc + '/' + QString::number(pid);
        QByteArray cmdline;
        for (const QString &argument : arguments)
            cmdline += argument.toUtf8() + '\0';
        writeFile(dir + "/cmdline", cmdline);
        makeLink(exe, dir + "/exe");
    }

    QTemporaryDir m_temp;
    const QString m_proc = m_temp.filePath("proc");
    const QString m_prefix = QFileInfo(m_temp.path()).canonicalFilePath() + "/prefix";
    WineRegistry m_registry {m_prefix};
    LinuxKnownFolders m_folders {m_prefix, m_registry};
    // The second argument takes the place of /proc. The members above must be built first, as they
    // are passed in here.
    LinuxProcesses m_processes {m_folders, m_proc};
};

TEST_F(ProcessesTest, ListsNativeAndWineProcesses)
{
    QList<RunningProcess> running = m_processes.running();
    // Sorted by pid so that the comparison does not depend on the order in which the folder is
    // listed.
    std::sort(
        running.begin(), running.end(), [](const RunningProcess &a, const RunningProcess &b) { return a.pid < b.pid; });
    // Entries 700, 800 and sys are left out: only numbered folders with an exe link count. Tools
    // does not exist in the prefix, so process 400 keeps that folder as its command line spells
    // it.
    const QList<std::tuple<qint64, QString, QString>> expected = {
        {100, "bash", "/usr/bin"},
        {200, "WorldOfTanks.exe", m_prefix + "/drive_c/Games/World_of_Tanks"},
        {300, "WoTLauncher.exe", "/home/p/Games/WoT"},
        {400, "Helper.EXE", m_prefix + "/drive_c/Tools"},
        {500, "wine64-preloader", "/usr/lib/wine"},
        {600, "tool", "/usr/local/bin"},
    };
    QList<std::tuple<qint64, QString, QString>> actual;
    for (const RunningProcess &process : running)
        actual.append({process.pid, process.fileName, process.folder});
    EXPECT_EQ(actual, expected);
}

TEST_F(ProcessesTest, IsRunningIgnoresCase)
{
    EXPECT_TRUE(m_processes.isRunning("worldoftanks.exe"));
    EXPECT_TRUE(m_processes.isRunning("WoTLauncher.exe"));
    EXPECT_TRUE(m_processes.isRunning("helper.exe"));
    EXPECT_FALSE(m_processes.isRunning("wine")); // its program is what runs
    // The whole file name has to match, including the extension.
    EXPECT_FALSE(m_processes.isRunning("WorldOfTanks"));
    EXPECT_FALSE(m_processes.isRunning("notepad.exe"));
}

TEST(Processes, FindsThisTestInProc)
{
    const WineRegistry registry("/nonexistent");
    const LinuxKnownFolders folders("/nonexistent", registry);
    const LinuxProcesses processes(folders);
    const QFileInfo self(QCoreApplication::applicationFilePath());
    const QList<RunningProcess> running = processes.running();
    const auto found = std::find_if(running.cbegin(), running.cend(),
        [](const RunningProcess &p) { return p.pid == QCoreApplication::applicationPid(); });
    ASSERT_NE(found, running.cend());
    EXPECT_EQ(found->fileName, self.fileName());
    // The exe link holds the resolved path, so it is compared with the canonical folder, which
    // also holds if the test was started through a link.
    EXPECT_EQ(found->folder, self.canonicalPath());
    EXPECT_TRUE(processes.isRunning(self.fileName().toUpper()));
}

} // namespace
