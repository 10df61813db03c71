#include "support/error.h"
#include "support/gtest_qt.h"
#include "support/threads.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace support;

namespace {

// A bound for waits that only a broken implementation would reach, so a fault fails the test
// instead of hanging it.
constexpr int patienceMs = 10000;

bool onUiThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

TEST(Threads, HandOversRunOnTheUiThreadInCallOrder)
{
    QList<int> order; // touched on the UI thread only
    bool allOnUiThread = true;
    std::atomic<bool> finished = false;
    startWorker(QStringLiteral("handover"), [&] {
        for (int i = 0; i < 50; ++i) {
            const auto record = [&order, &allOnUiThread, i] {
                allOnUiThread = allOnUiThread && onUiThread();
                order.append(i);
            };
            if (i % 2)
                postToUiThread(record);
            else
                runOnUiThread(record);
        }
        finished = true;
    });
    const QDeadlineTimer deadline(patienceMs);
    ASSERT_TRUE(waitUntil([&] { return (finished && order.size() == 50) || deadline.hasExpired(); }, 5));
    QList<int> expected;
    for (int i = 0; i < 50; ++i)
        expected.append(i);
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(allOnUiThread);
}

TEST(Threads, RunOnUiThreadFromTheUiThreadRunsDirectly)
{
    bool ran = false;
    runOnUiThread([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(Threads, HandOverCarriesAnExceptionBackToTheWorker)
{
    std::atomic<bool> caught = false;
    std::atomic<bool> finished = false;
    startWorker(QStringLiteral("thrower"), [&] {
        try {
            runOnUiThread([] { throw Error(QStringLiteral("refused")); });
        } catch (const Error &e) {
            caught = e.text() == QStringLiteral("refused");
        }
        finished = true;
    });
    const QDeadlineTimer deadline(patienceMs);
    ASSERT_TRUE(waitUntil([&] { return finished || deadline.hasExpired(); }, 5));
    EXPECT_TRUE(caught);
}

TEST(Threads, WorkerIsNamedAndDeletesItselfWhenDone)
{
    std::atomic<bool> release = false;
    QString seenName;
    QPointer<QThread> worker = startWorker(QStringLiteral("self-freeing"), [&] {
        seenName = QThread::currentThread()->objectName();
        while (!release)
            QThread::msleep(1);
    });
    ASSERT_FALSE(worker.isNull());
    EXPECT_EQ(worker->objectName(), QStringLiteral("self-freeing"));
    release = true;

    const QDeadlineTimer deadline(patienceMs);
    waitUntil([&] { return worker.isNull() || deadline.hasExpired(); }, 5);
    EXPECT_TRUE(worker.isNull());
    EXPECT_EQ(seenName, QStringLiteral("self-freeing"));
}

TEST(Threads, WaitUntilReturnsTrueWhenAWorkerSetsTheFlag)
{
    std::atomic<bool> flag = false;
    startWorker(QStringLiteral("flag"), [&] {
        QThread::msleep(50);
        flag = true;
    });
    const QDeadlineTimer deadline(patienceMs);
    EXPECT_TRUE(waitUntil([&] { return flag || deadline.hasExpired(); }, 5));
    EXPECT_TRUE(flag);
}

TEST(Threads, WaitUntilKeepsTheUiThreadServing)
{
    bool timerFired = false;
    QTimer::singleShot(10, [&] { timerFired = true; });
    const QDeadlineTimer deadline(patienceMs);
    EXPECT_TRUE(waitUntil([&] { return timerFired || deadline.hasExpired(); }, 5));
    EXPECT_TRUE(timerFired);
}

// The application's own event loop runs a wait that never ends by itself; quitting the
// application must end the wait with false.
TEST(Threads, WaitUntilReturnsFalseWhenTheApplicationQuits)
{
    std::optional<bool> result;
    const QDeadlineTimer deadline(patienceMs);
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(20, [] { QCoreApplication::quit(); });
        result = waitUntil([&] { return deadline.hasExpired(); }, 5);
    });
    QCoreApplication::exec();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    EXPECT_FALSE(deadline.hasExpired());
}

// A wait on another thread learns of the quit through aboutToQuit.
TEST(Threads, WaitUntilOnAWorkerReturnsFalseWhenTheApplicationQuits)
{
    std::atomic<int> result = -1; // -1: still waiting
    const QDeadlineTimer deadline(patienceMs);
    QPointer<QThread> worker = startWorker(
        QStringLiteral("waiter"), [&] { result = waitUntil([&] { return deadline.hasExpired(); }, 5) ? 1 : 0; });
    QTimer::singleShot(50, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    // Outlasts the worker's own bound, so it never outlives the variables it uses.
    const QDeadlineTimer workerDone(2 * patienceMs);
    waitUntil([&] { return worker.isNull() || workerDone.hasExpired(); }, 5);
    ASSERT_TRUE(worker.isNull());
    EXPECT_EQ(result, 0);
}

} // namespace

// Jobs from several producers run one at a time, each producer's in its order; finish() waits
// for all of them, and a job that throws does not stop the ones after it.
TEST(Threads, SerialWorkerRunsJobsOneAtATimeInTheOrderGiven)
{
    std::vector<std::pair<int, int>> done; // producer, job
    std::atomic_int running {0}, overlapped {0};
    support::SerialWorker worker;
    std::vector<std::thread> producers;
    for (int p = 0; p < 3; ++p) {
        producers.emplace_back([&, p] {
            for (int j = 0; j < 100; ++j) {
                worker.post([&, p, j] {
                    overlapped += running++ > 0;
                    done.emplace_back(p, j);
                    --running;
                    if (j == 50)
                        throw support::Error(QStringLiteral("one job fails"));
                });
            }
        });
    }
    for (std::thread &producer : producers)
        producer.join();
    worker.finish();
    EXPECT_EQ(done.size(), 300u);
    EXPECT_EQ(overlapped, 0);
    for (int p = 0; p < 3; ++p) {
        std::vector<int> jobs;
        for (const auto &[producer, job] : done)
            if (producer == p)
                jobs.push_back(job);
        EXPECT_TRUE(std::is_sorted(jobs.begin(), jobs.end())) << p;
    }
}

// With several threads, jobs run side by side (two jobs that each wait for the other to start
// both end), and finish() returns only once the running ones have ended.
TEST(Threads, SerialWorkerWithSeveralThreadsRunsJobsSideBySide)
{
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    std::atomic_int ended {0};
    support::SerialWorker worker(2);
    for (int j = 0; j < 2; ++j) {
        worker.post([&] {
            std::unique_lock lock(mutex);
            ++started;
            changed.notify_all();
            // A worker that ran the jobs one after the other would leave the first waiting here.
            ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return started == 2; }));
            ++ended;
        });
    }
    worker.finish();
    EXPECT_EQ(ended, 2);
}
