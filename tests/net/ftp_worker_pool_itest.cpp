/*
 * Drives the worker pool against a test FTP server and checks which results are applied, in what
 * order, and which errors are reported. Each job works on a connection and returns a closure that
 * appends a name to a list, so the list records applied results rather than finished work.
 * Separate atomic counters show whether the work itself ran.
 */
#include "net/ftp_worker_pool.h"

#include "support/error.h"
#include "support/ftp_test_server.h"
#include "support/test_world.h"
#include "support/threads.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>

using support::FtpTestServer;

namespace {

// The order carries meaning: superseding a lane also covers those with higher values. The final
// value is the lane count given to the pool.
enum Lane { Upper, Lower, Lowest, Lanes };

// The 30 second limit sits inside the condition so that the wait ends either way; asking for idle
// again tells success from a timeout.
bool settle(const net::FtpWorkerPool &pool)
{
    QElapsedTimer waited;
    waited.start();
    return support::waitUntil([&] { return pool.idle() || waited.hasExpired(30000); }, 5) && pool.idle();
}

// A job that holds its connection until released.
struct Gate
{
    std::atomic_bool entered {false}, released {false};

    // The job keeps references to this gate and the list, so both must outlive it. Until
    // `released` is set it spins and occupies its worker.
    net::FtpWorkerPool::Work work(QStringList &applied, const QString &name)
    {
        return [this, &applied, name](net::FtpConnection &) {
            entered = true;
            while (!released)
                std::this_thread::yield();
            return [&applied, name] { applied << name; };
        };
    }
    bool waitEntered() const
    {
        return support::waitUntil([this] { return entered.load(); }, 1);
    }
};

// The counter goes up after the request but before the result is handed back, so it counts work
// done even if that result is later dropped.
net::FtpWorkerPool::Work record(QStringList &applied, const QString &name, std::atomic_int *ran = nullptr)
{
    return [&applied, name, ran](net::FtpConnection &ftp) {
        ftp.list(); // a real request on the connection
        if (ran)
            ++*ran;
        return [&applied, name] { applied << name; };
    };
}

} // namespace

TEST(FtpWorkerPool, ANewChoiceDropsWhatTheOldOneStillWaitsForAtItsLaneAndBelow)
{
    FtpTestServer server;
    // With a single connection, the gated job holds back all the others, so they are still queued
    // when the lane is superseded.
    net::FtpWorkerPool pool(server.settings(), QStringLiteral("/"), 1, Lanes);
    QStringList applied;
    Gate gate;
    std::atomic_int droppedRan {0};
    pool.submit(Lower, gate.work(applied, "running, superseded"));
    // Without this wait the first job might still be queued when superseded, and the case of
    // dropping a running job's result would go untested.
    ASSERT_TRUE(gate.waitEntered());
    pool.submit(Lowest, record(applied, "queued below, superseded", &droppedRan));
    pool.submit(Upper, record(applied, "upper lane, kept"));
    pool.submit(net::FtpWorkerPool::KeptLane, record(applied, "kept lane"));
    pool.supersede(Lower);
    pool.submit(Lowest, record(applied, "new choice"));
    EXPECT_FALSE(pool.idle());
    gate.released = true;
    ASSERT_TRUE(settle(pool));
    // Lower lanes first; the superseded jobs' work never ran or its result was dropped.
    EXPECT_EQ(applied, QStringList({"kept lane", "upper lane, kept", "new choice"}));
    EXPECT_EQ(droppedRan, 0);
}

TEST(FtpWorkerPool, AFailureReachesItsChoiceAndAServerWithRoomForOneStillServesEveryJob)
{
    FtpTestServer::Options options;
    // The pool may use four workers but the server admits one connection per address. The twelve
    // jobs have failure handlers too, so a refused connection reported as a job error would upset
    // the count of one failure.
    options.maxConsPerIp = 1;
    FtpTestServer server(options);
    writeBytes(server.root() + "/a.txt", "a");
    net::FtpWorkerPool pool(server.settings(), QStringLiteral("/"), 4, Lanes);
    QStringList applied, failures;
    for (int i = 0; i < 12; ++i)
        pool.submit(Upper, record(applied, QString::number(i)), [&failures](const QString &e) { failures << e; });
    pool.submit(
        Upper,
        [](net::FtpConnection &ftp) -> std::function<void()> {
            ftp.get(QStringLiteral("/missing.txt"), QStringLiteral("/nonexistent-dir/x"), net::Download::file(-1));
            return [] {};
        },
        [&failures](const QString &e) { failures << e; });
    ASSERT_TRUE(settle(pool));
    EXPECT_EQ(applied.size(), 12);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_FALSE(failures.first().isEmpty());
}

TEST(FtpWorkerPool, ResultsStillOnTheirWayWhenThePoolClosesAreDropped)
{
    FtpTestServer server;
    // Declared outside the block so that it outlives the pool and can be checked after the pool
    // has closed.
    QStringList applied;
    {
        net::FtpWorkerPool pool(server.settings(), QStringLiteral("/"), 2, Lanes);
        std::atomic_int ran {0};
        for (int i = 0; i < 4; ++i)
            pool.submit(Upper, record(applied, QString::number(i), &ran));
        // Wait for the work itself, not for the UI thread to apply it.
        while (ran < 4)
            std::this_thread::yield();
    }
    // Gives any result still queued its chance to run; without this, the list could be empty
    // merely because no events had been handled.
    QCoreApplication::processEvents();
    EXPECT_TRUE(applied.isEmpty());
}
