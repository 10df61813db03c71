#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class QThread;

namespace support {

// True on the UI thread (the application's); false without an application.
bool onUiThread();

// Runs fn on the UI thread and returns when it has run (a "synchronised call").
// Called on the UI thread itself it runs fn directly. Calls from one thread run in call order.
void runOnUiThread(const std::function<void()> &fn);

// Queues fn for the UI thread without waiting.
void postToUiThread(const std::function<void()> &fn);

// Starts a free-running, self-freeing background activity: the thread deletes itself when fn
// returns. The name is the thread's object name (for logs and debuggers).
QThread *startWorker(const QString &name, std::function<void()> fn);

// Keeps windows responsive while waiting: runs a local event loop, checking done every
// pollMs, until done() is true (returns true) or the application is quitting (returns false).
bool waitUntil(const std::function<bool()> &done, int pollMs = 100);

// One thread doing the jobs handed to it, in the order given: several producers (download
// connections) keep going while a consumer that must work alone (extraction into shared
// folders) catches up beside them. An exception a job lets out is reported, not raised.
// With several threads, jobs start in the order given and run side by side, for work that may
// share the load (extractions whose moves into place take turns).
class SerialWorker
{
public:
    explicit SerialWorker(int threads = 1);
    ~SerialWorker(); // runs what is queued, then ends the threads
    SerialWorker(const SerialWorker &) = delete;
    SerialWorker &operator=(const SerialWorker &) = delete;

    void post(std::function<void()> job); // any thread
    void finish(); // returns once every job posted so far has run

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_jobs;
    int m_running = 0; // jobs running
    bool m_ending = false;
    std::vector<std::thread> m_threads;
};

} // namespace support
