#include "support/threads.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace support {

bool onUiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

namespace {

// An exception must not unwind through Qt's event loop or out of a thread: that ends the
// program. Where nobody is left to catch it, it is reported instead.
void runReporting(const std::function<void()> &fn, const char *where)
{
    try {
        fn();
    } catch (const std::exception &e) {
        qCritical("Uncaught exception in %s: %s", where, e.what());
    } catch (...) {
        qCritical("Uncaught exception in %s", where);
    }
}

} // namespace

void runOnUiThread(const std::function<void()> &fn)
{
    // Without an application there is no UI thread to hand over to.
    if (!QCoreApplication::instance() || onUiThread()) {
        fn();
        return;
    }
    // The caller waits, so an exception is carried back to it instead of hitting the event loop.
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            try {
                fn();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

void postToUiThread(const std::function<void()> &fn)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [fn] { runReporting(fn, "a call posted to the UI thread"); },
        Qt::QueuedConnection);
}

QThread *startWorker(const QString &name, std::function<void()> fn)
{
    QThread *thread = QThread::create(
        [name, fn = std::move(fn)] { runReporting(fn, qPrintable(QStringLiteral("worker %1").arg(name))); });
    thread->setObjectName(name);
    // The thread object must live where an event loop runs its deleteLater, even when a
    // worker starts another worker.
    thread->moveToThread(QCoreApplication::instance()->thread());
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return thread;
}

bool waitUntil(const std::function<bool()> &done, int pollMs)
{
    if (done())
        return true;
    if (QCoreApplication::closingDown())
        return false;

    QEventLoop loop;
    bool finished = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            finished = true;
            loop.quit();
        } else if (QCoreApplication::closingDown()) {
            loop.quit();
        }
    });
    // QCoreApplication::exit() ends every event loop of the UI thread, this one included; a
    // loop on another thread learns of the quit from aboutToQuit.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    poll.start(pollMs);
    loop.exec();
    return finished;
}

SerialWorker::SerialWorker(int threads)
{
    for (int i = 0; i < std::max(threads, 1); ++i)
        m_threads.emplace_back([this] { run(); });
}

SerialWorker::~SerialWorker()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

void SerialWorker::post(std::function<void()> job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_changed.notify_all();
}

void SerialWorker::finish()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_jobs.empty() && m_running == 0; });
}

void SerialWorker::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_jobs.empty() || m_ending; });
        if (m_jobs.empty())
            return; // ending, and nothing left
        const std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        ++m_running;
        lock.unlock();
        runReporting(job, "a serial worker's job");
        lock.lock();
        --m_running;
        m_changed.notify_all();
    }
}

} // namespace support
