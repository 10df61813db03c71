/*
 * Checks how LinuxShell starts programs and opens links. Windows programs must go through the
 * configured runner with the prefix set, other programs start directly, and links and files are
 * passed to QDesktopServices. A small script plays the runner and leaves a record that the tests
 * wait for and compare; for links, a recorder object takes the place of the desktop's handlers.
 */
#include "platform/linux_shell.h"

#include "platform_fixture.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

using platform::LinuxShell;
using namespace platform_test;

namespace {

// A stand-in for wine: records its working folder, WINEPREFIX and arguments, one per line.
// The record is renamed into place so it is never read half-written.
class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        makeDir(m_workDir);
        // The arg call fills in each %1 with the record's path, quoted for the shell. printf
        // repeats its format for each argument, which puts them on separate lines.
        writeFile(m_runner,
            QStringLiteral("#!/bin/sh\n"
                           "{ pwd; echo \"$WINEPREFIX\"; printf '%s\\n' \"$@\"; } > '%1.tmp'\n"
                           "mv '%1.tmp' '%1'\n")
                .arg(m_record)
                .toUtf8());
        ASSERT_TRUE(QFile::setPermissions(m_runner, QFile::ReadOwner | QFile::ExeOwner));
    }

    // The recorded lines, once the detached program has written them.
    QStringList waitForRecord() const
    {
        // The program runs detached, so there is no process object to wait on and the file is
        // polled instead. After ten seconds the open fails and an empty list comes back, which
        // fails the comparison. Empty lines are dropped, including that of an unset WINEPREFIX.
        QElapsedTimer timer;
        timer.start();
        while (!QFileInfo::exists(m_record) && timer.elapsed() < 10000)
            QThread::msleep(20);
        QFile file(m_record);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir m_temp;
    // The spaces in this name and in the work folder reveal missing quoting.
    const QString m_runner = m_temp.filePath("wine stand-in.sh");
    const QString m_record = m_temp.filePath("record");
    const QString m_workDir = m_temp.filePath("work dir");
    const QString m_prefix = m_temp.filePath("prefix");
};

TEST_F(ShellTest, WindowsProgramsRunThroughTheRunnerInThePrefix)
{
    // A different prefix in the environment shows that the shell's own prefix replaces it for the
    // program.
    const ScopedEnv prefix("WINEPREFIX", QString("/somewhere/else"));
    // The runner is a command line: the quotes hold the path with its space together, and the
    // option after it comes before the program in the record.
    LinuxShell shell('"' + m_runner + "\" --in-prefix", m_prefix);
    ASSERT_TRUE(shell.startProgram("/games/WoT/WorldOfTanks.EXE", {"-arg one", "two"}, m_workDir));
    EXPECT_EQ(waitForRecord(),
        QStringList({QFileInfo(m_workDir).canonicalFilePath(), m_prefix, "--in-prefix", "/games/WoT/WorldOfTanks.EXE",
            "-arg one", "two"}));
}

TEST_F(ShellTest, OtherProgramsStartDirectly)
{
    const ScopedEnv prefix("WINEPREFIX", std::nullopt);
    LinuxShell shell("/nonexistent/wine", m_prefix);
    ASSERT_TRUE(shell.startProgram(m_runner, {"a b"}, m_workDir));
    // Only two lines: WINEPREFIX is not set for a direct start, so its empty line is dropped.
    EXPECT_EQ(waitForRecord(), QStringList({QFileInfo(m_workDir).canonicalFilePath(), "a b"}));
}

TEST_F(ShellTest, ReportsProgramsThatCannotStart)
{
    // In turn: a missing program, a missing runner, an empty runner, and a work folder that does
    // not exist.
    EXPECT_FALSE(LinuxShell(m_runner, m_prefix).startProgram("/nonexistent/tool", {}, m_workDir));
    EXPECT_FALSE(LinuxShell("/nonexistent/wine", m_prefix).startProgram("x.exe", {}, m_workDir));
    EXPECT_FALSE(LinuxShell("", m_prefix).startProgram("x.exe", {}, m_workDir));
    EXPECT_FALSE(LinuxShell(m_runner, m_prefix).startProgram("x.exe", {}, m_temp.filePath("missing")));
}

// Receives what QDesktopServices dispatches to a scheme.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this by its name, so it must stay a slot and keep the name given to
    // setUrlHandler.
    void open(const QUrl &url) { urls.append(url); }
};

TEST_F(ShellTest, OpenDispatchesLinksAndFilesToTheirHandlers)
{
    UrlRecorder recorder;
    // Taking over these schemes also keeps the test from starting a browser or a file viewer.
    for (const char *scheme : {"varnok-test", "http", "file"})
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");

    LinuxShell shell("wine", m_prefix);
    EXPECT_TRUE(shell.open("varnok-test:mods/42"));
    EXPECT_TRUE(shell.open("www.example.com/page"));
    EXPECT_TRUE(shell.open(m_runner));
    EXPECT_FALSE(shell.open(""));

    // Handlers apply to the whole process, so they are removed before the recorder goes out of
    // scope.
    for (const char *scheme : {"varnok-test", "http", "file"})
        QDesktopServices::unsetUrlHandler(scheme);
    EXPECT_EQ(recorder.urls,
        QList<QUrl>({QUrl("varnok-test:mods/42"), QUrl("http://www.example.com/page"), QUrl::fromLocalFile(m_runner)}));
}

} // namespace

#include "shell_test.moc"
