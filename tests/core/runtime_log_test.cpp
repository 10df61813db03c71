/*
 * Drives a RuntimeLog through its in-memory lines, its signals and the history file it appends to.
 * Each test builds its own log on a local admin flag, which has to outlive the log because
 * flipping it later changes what the log accepts. The history tests write into a temporary folder
 * and read the file back through support::TextFile.
 */
#include "core/runtime_log.h"
#include "support/test_world.h"
#include "support/text_file.h"
#include "support/threads.h"

#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

TEST(RuntimeLog, AdminLinesAreWrittenOnlyInAdminMode)
{
    std::atomic_bool admin {false};
    core::RuntimeLog log(admin);
    const QStringList adminLines = {"ADMIN INFO:  CUS-0 OK", "ADMININFO: x", "ADMIN_INFO: y", "ADMIN ERROR: z"};
    for (const QString &line : adminLines)
        log.LogLine(line);
    log.LogLine("ADMINISTRATOR says hi"); // not an admin prefix
    EXPECT_EQ(log.lines(), QStringList({"ADMINISTRATOR says hi"}));

    // The same log sees the flag change, so the flag is consulted for each line and not just at
    // construction.
    admin = true;
    for (const QString &line : adminLines)
        log.LogLine(line);
    // mid(1) skips the line kept from the first half. The lines refused earlier were dropped, not
    // held back until admin mode came on.
    EXPECT_EQ(log.lines().mid(1), adminLines);
}

TEST(RuntimeLog, LinesFromWorkersLandOnTheUiThreadInOrder)
{
    std::atomic_bool admin {false};
    core::RuntimeLog log(admin);
    QList<QThread *> seenOn;
    // Connected without a receiver object, the lambda runs directly in whichever thread emits the
    // signal, so seenOn records the emitting thread.
    QObject::connect(
        &log, &core::RuntimeLog::lineAdded, [&](const QString &) { seenOn.append(QThread::currentThread()); });

    std::atomic_bool done {false};
    support::startWorker("logger", [&] {
        for (int i = 0; i < 200; ++i)
            log.LogLine(QString::number(i));
        done = true;
    });
    // done is tested first, so lines() is not read here until the worker has made its last call.
    ASSERT_TRUE(support::waitUntil([&] { return done && log.lines().size() == 200; }, 5));
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(log.lines().at(i), QString::number(i));
    for (QThread *thread : seenOn)
        EXPECT_EQ(thread, QThread::currentThread());
}

TEST(RuntimeLog, LastLineIsChangedInPlace)
{
    std::atomic_bool admin {false};
    core::RuntimeLog log(admin);
    QString changed;
    QObject::connect(&log, &core::RuntimeLog::lastLineChanged, [&](const QString &line) { changed = line; });
    log.LogLine("Setting File doesnt exist. Create default...");
    log.appendToLastLine("OK!");
    EXPECT_EQ(log.lines(), QStringList({"Setting File doesnt exist. Create default...OK!"}));
    EXPECT_EQ(changed, log.lines().last());
}

class LogHistory : public ::testing::TestWithParam<std::pair<int, bool>>
{
};

TEST_P(LogHistory, GrowsUpTo2000LinesAndIsEmptiedBeyond)
{
    const auto [existingLines, emptiedFirst] = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath("vnloghistory.log");
    QStringList old;
    for (int i = 0; i < existingLines; ++i)
        old.append("old " + QString::number(i));
    support::TextFile::write(file, old, support::TextEncoding::Ansi);

    std::atomic_bool admin {false};
    core::RuntimeLog log(admin);
    log.LogLine("INFO: this run");
    log.LogLine("ERROR: Grüße");
    log.appendToHistory(file);

    const support::TextFile history = support::TextFile::read(file);
    EXPECT_EQ(history.encoding, support::TextEncoding::Ansi);
    // With 2000 old lines the file ends at 2000 + 3 = 2003 lines, and with 2001 it ends at 0 + 3.
    // The limit is therefore checked against the count found before appending.
    const int kept = emptiedFirst ? 0 : existingLines;
    ASSERT_EQ(history.lines.size(), kept + 3);
    EXPECT_EQ(history.lines.mid(0, kept), old.mid(0, kept));
    EXPECT_FALSE(history.lines.at(kept).isEmpty()); // the date and time of the close
    EXPECT_EQ(history.lines.mid(kept + 1), QStringList({"INFO: this run", "ERROR: Grüße"}));
}

INSTANTIATE_TEST_SUITE_P(Threshold, LogHistory,
    ::testing::Values(std::make_pair(0, false), std::make_pair(2000, false), std::make_pair(2001, true)));

TEST(RuntimeLog, MissingHistoryFileIsCreated)
{
    QTemporaryDir dir;
    std::atomic_bool admin {false};
    core::RuntimeLog log(admin);
    log.LogLine("one");
    log.appendToHistory(dir.filePath("vnloghistory.log"));
    // One line for the date and time, one for the logged text.
    EXPECT_EQ(support::TextFile::read(dir.filePath("vnloghistory.log")).lines.size(), 2);
}
