/*
 * Each thread runs a loop over its own connection: take the waiting job of the lowest lane, log in
 * if needed, run the work, and post its outcome to the UI thread. The queue, lane generations and
 * unfinished count are guarded by one mutex. A job carries the generation its lane had at
 * submission, and its outcome is delivered only while the two still match. The shared state
 * outlives the pool, so a late outcome can find it closed and do nothing.
 */
#include "net/ftp_worker_pool.h"

#include "support/error.h"
#include "support/threads.h"

#include <algorithm>

namespace net {

FtpWorkerPool::FtpWorkerPool(FtpSettings settings, QString folder, int connections, int lanes)
    : m_settings(std::move(settings))
    , m_folder(std::move(folder))
    , m_shared(std::make_shared<Shared>())
{
    m_shared->generations.assign(size_t(std::max(lanes, 1)), 0);
    for (int i = 0; i < std::max(connections, 1); ++i) {
        FtpSettings own = m_settings;
        own.extraConnection = i > 0;
        m_connections.push_back(std::make_unique<FtpConnection>(own));
    }
    // Threads start only once every connection exists, because serve() indexes the vector without
    // a lock.
    for (int i = 0; i < int(m_connections.size()); ++i)
        m_threads.emplace_back([this, i] { serve(i); });
}

FtpWorkerPool::~FtpWorkerPool()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_stopping = true;
        m_shared->closed = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    // Aborting comes before joining, so that no join waits for a long transfer to end.
    for (const auto &connection : m_connections)
        connection->abortTransfer();
    for (std::thread &thread : m_threads)
        thread.join();
}

void FtpWorkerPool::submit(int lane, Work work, Failed failed)
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_queue.push_back({lane, m_shared->generation(lane), std::move(work), std::move(failed)});
        ++m_shared->unfinished;
    }
    m_wake.notify_all();
}

void FtpWorkerPool::supersede(int lane)
{
    std::lock_guard lock(m_shared->mutex);
    // With three lanes, supersede(1) leaves generation 0 alone and raises 1 and 2, which makes the
    // running jobs of those lanes stale.
    for (size_t l = size_t(std::max(lane, 0)); l < m_shared->generations.size(); ++l)
        ++m_shared->generations[l];
    const auto stale = std::remove_if(
        m_queue.begin(), m_queue.end(), [lane](const Job &job) { return job.lane != KeptLane && job.lane >= lane; });
    // Dropped jobs never reach the UI thread, so they are uncounted here, before erase()
    // invalidates the iterator.
    m_shared->unfinished -= int(m_queue.end() - stale);
    m_queue.erase(stale, m_queue.end());
}

bool FtpWorkerPool::idle() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->unfinished == 0;
}

bool FtpWorkerPool::takeJob(Job &job)
{
    std::unique_lock lock(m_shared->mutex);
    m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
    if (m_stopping)
        return false;
    // min_element returns the first of equals, so a lane keeps submission order: lanes 2, 0, 0
    // give the earlier 0. KeptLane, being -1, goes before them all.
    const auto first
        = std::min_element(m_queue.begin(), m_queue.end(), [](const Job &a, const Job &b) { return a.lane < b.lane; });
    job = std::move(*first);
    m_queue.erase(first);
    return true;
}

void FtpWorkerPool::serve(int index)
{
    FtpConnection &ftp = *m_connections.at(size_t(index));
    if (index > 0) {
        // The connections join one after another: on a server with room for one the extras must
        // not take the place the first waits for, and a server's limit is learnt right only from
        // a refusal while no other login is on its way.
        std::unique_lock lock(m_shared->mutex);
        m_wake.wait(lock, [this, index] { return m_stopping || m_joined >= index; });
    }
    bool joined = false;
    Job job;
    while (takeJob(job)) {
        std::function<void()> apply;
        QString error;
        const bool reused = ftp.isConnected();
        bool connected = reused;
        try {
            if (!reused) {
                ftp.connect();
                ftp.changeDirectory(m_folder);
                connected = true;
            }
        } catch (const support::Error &failure) {
            error = failure.text();
        }
        // Counted even when the login failed, otherwise the connections after this one would wait
        // until the pool stops.
        if (!joined) {
            joined = true;
            {
                std::lock_guard lock(m_shared->mutex);
                ++m_joined;
            }
            m_wake.notify_all();
        }
        if (connected) {
            try {
                apply = job.work(ftp);
            } catch (const support::Error &failure) {
                error = failure.text();
            }
        }
        if (!connected && index > 0) {
            // An extra connection the server has no room for: the others take its jobs.
            ftp.disconnect();
            {
                std::lock_guard lock(m_shared->mutex);
                if (m_stopping)
                    break;
                // Back at the front, the job keeps its turn within its lane; it is still counted
                // as unfinished, so the count stays as it is.
                m_queue.push_front(std::move(job));
            }
            m_wake.notify_all();
            break;
        }
        // Only a session opened for an earlier job earns the retry. Work may therefore run twice
        // and must bear being repeated.
        if (!error.isNull() && reused) {
            // The server may have ended the session while it sat idle: one fresh try.
            error.clear();
            ftp.disconnect();
            try {
                ftp.connect();
                ftp.changeDirectory(m_folder);
                apply = job.work(ftp);
            } catch (const support::Error &failure) {
                error = failure.text();
            }
        }
        // The next job then starts with a new login in the pool's folder.
        if (!error.isNull())
            ftp.disconnect();
        support::postToUiThread([shared = m_shared, lane = job.lane, generation = job.generation,
                                    apply = std::move(apply), failed = std::move(job.failed), error] {
            if (shared->closed)
                return;
            // Counted as finished only once applied: what it applies may submit follow-ups.
            struct Finished
            {
                Shared &shared;
                ~Finished()
                {
                    std::lock_guard lock(shared.mutex);
                    --shared.unfinished;
                }
            } finished {*shared};
            // The lock ends before the callbacks run, since they may call submit(), which takes
            // the same mutex.
            bool wanted;
            {
                std::lock_guard lock(shared->mutex);
                wanted = shared->generation(lane) == generation;
            }
            if (wanted && error.isNull() && apply)
                apply();
            else if (wanted && !error.isNull() && failed)
                failed(error);
        });
        // Frees what the job's callables hold before the thread may sleep in takeJob().
        job = {};
    }
    ftp.disconnect();
}

} // namespace net
