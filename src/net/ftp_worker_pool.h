#pragma once

#include "net/ftp_connection.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace net {

// A few connections with one account, each on its own thread, taking jobs from one queue: for a
// window that asks the server many small things which the player's next click may make pointless
// (the skin browser). Its UI thread never waits for the server.
//
// Every job belongs to a lane. Superseding a lane (a new choice at that level) drops its queued
// jobs and those of every higher lane, and the results of their running jobs are not applied.
// Lower lanes are served first, so a listing the window waits for overtakes queued pictures.
//
// The first connection waits for room on the server like any other; the rest are extra
// connections, opened only while the server has room (a server allowing fewer just leaves the
// work to the others).
class FtpWorkerPool
{
public:
    // Runs on a pool thread with a connected connection; returns what to do on the UI thread.
    using Work = std::function<std::function<void()>(FtpConnection &ftp)>;
    // The job failed with this error text; UI thread, only while the job is still wanted.
    using Failed = std::function<void(const QString &error)>;
    // A lane no choice supersedes (results worth keeping whatever the player does next).
    static constexpr int KeptLane = -1;

    // settings: the account, copied for every connection; folder: where each connection starts.
    FtpWorkerPool(FtpSettings settings, QString folder, int connections, int lanes);
    // Aborts running transfers, drops what is queued and waits for the threads; results still
    // on their way to the UI thread are dropped. UI thread.
    ~FtpWorkerPool();
    FtpWorkerPool(const FtpWorkerPool &) = delete;
    FtpWorkerPool &operator=(const FtpWorkerPool &) = delete;

    // UI thread, like everything below.
    void submit(int lane, Work work, Failed failed = {});
    void supersede(int lane);
    // Nothing queued, running or on its way to the UI thread.
    bool idle() const;

private:
    struct Job
    {
        int lane;
        quint64 generation;
        Work work;
        Failed failed;
    };
    // What results on their way to the UI thread still look at once the pool is gone.
    struct Shared
    {
        std::mutex mutex;
        std::vector<quint64> generations; // per lane; KeptLane never changes
        int unfinished = 0; // queued + running + results not yet applied
        bool closed = false; // UI thread only
        quint64 generation(int lane) const { return lane < 0 ? 0 : generations.at(size_t(lane)); }
    };

    void serve(int index);
    bool takeJob(Job &job);
    void runJob(FtpConnection &ftp, Job &job);

    FtpSettings m_settings;
    QString m_folder;
    std::shared_ptr<Shared> m_shared;
    std::condition_variable m_wake;
    std::deque<Job> m_queue; // under m_shared->mutex, in submission order
    bool m_stopping = false;
    int m_joined = 0; // connections that made their first login attempt; the next waits for it
    std::vector<std::unique_ptr<FtpConnection>> m_connections;
    std::vector<std::thread> m_threads;
};

} // namespace net
