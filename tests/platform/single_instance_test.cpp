#include "platform/single_instance.h"
#include "support/gtest_qt.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

using platform::SingleInstance;

namespace {

const char *const HolderFolder = "VARNOK_TEST_HOLD_DATA_FOLDER";

// A later program on the same folder is refused and brings the first forward; once the first is
// gone, the folder is free again.
TEST(SingleInstance, ASecondProgramOnTheFolderHandsOverToTheFirst)
{
    QTemporaryDir folder;
    QTemporaryDir otherFolder;
    auto first = std::make_unique<SingleInstance>();
    ASSERT_TRUE(first->claim(folder.path()));
    QSignalSpy activations(first.get(), &SingleInstance::activationRequested);

    SingleInstance second;
    EXPECT_FALSE(second.claim(folder.path() + "/")); // the same folder, spelled otherwise
    EXPECT_TRUE(activations.count() > 0 || activations.wait(5000));
    EXPECT_EQ(activations.count(), 1);

    SingleInstance elsewhere;
    EXPECT_TRUE(elsewhere.claim(otherFolder.path()));

    first.reset();
    SingleInstance third;
    EXPECT_TRUE(third.claim(folder.path()));
}

// Run by the next test in a process of its own: holds the folder until it is killed.
TEST(SingleInstance, Holder)
{
    const QString folder = qEnvironmentVariable(HolderFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "only as the holder process of another test";
    SingleInstance holder;
    ASSERT_TRUE(holder.claim(folder));
    std::fputs("claimed\n", stdout);
    std::fflush(stdout);
    QCoreApplication::exec();
}

// A program killed outright leaves its lock and socket behind; the next start takes over.
TEST(SingleInstance, AKilledProgramDoesNotBlockTheNextStart)
{
    QTemporaryDir folder;
    QProcess holder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(HolderFolder, folder.path());
    holder.setProcessEnvironment(environment);
    holder.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SingleInstance.Holder"});
    ASSERT_TRUE(holder.waitForStarted(10000));
    QByteArray output;
    while (!output.contains("claimed\n") && holder.state() == QProcess::Running) {
        holder.waitForReadyRead(1000);
        output += holder.readAllStandardOutput();
    }
    ASSERT_EQ(holder.state(), QProcess::Running);

    SingleInstance refused;
    EXPECT_FALSE(refused.claim(folder.path()));

    ::kill(pid_t(holder.processId()), SIGKILL);
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("varnok.lock")));
    SingleInstance next;
    EXPECT_TRUE(next.claim(folder.path()));
}

} // namespace
