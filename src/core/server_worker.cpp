/*
 * Runs queued server actions on a worker thread and brings their outcome back to the UI thread.
 * Both start and enqueue lead to run, which sets m_busy, hands the action its connection and posts
 * a closing step to the UI thread; that step reports, then takes the next waiting action. For
 * console connections the recorded writes also go through KeepSignedIndexCurrent before the
 * closing step. The queue is touched on the UI thread alone, so it needs no lock.
 */
#include "core/server_worker.h"

#include "core/app_context.h"
#include "core/server_link.h"
#include "net/signed_index.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/threads.h"
#include "support/win_path.h"

#include <optional>

namespace core {

ServerWorker::ServerWorker(AppContext &context, net::ConnectionId id, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_id(id)
{ }

ServerWorker::~ServerWorker()
{
    // The worker reports through this object until its very end.
    m_queue.clear();
    // With the queue emptied first, the closing step of the running action finds nothing waiting
    // and leaves m_busy false, which lets this wait end.
    support::waitUntil([this] { return !m_busy; }, 10);
}

bool ServerWorker::start(const QString &what, Action action, Failed failed)
{
    if (m_busy)
        return false;
    run({what, std::move(action), std::move(failed)});
    return true;
}

void ServerWorker::enqueue(const QString &what, Action action, Failed failed)
{
    if (m_busy)
        m_queue.push_back({what, std::move(action), std::move(failed)});
    else
        run({what, std::move(action), std::move(failed)});
}

void ServerWorker::run(const Queued &job)
{
    m_busy = true;
    emit busyChanged(true);
    CopyAccountForWorker(m_context, m_id);
    // The job is captured by copy because the caller's object, such as next below, is gone before
    // the worker finishes.
    support::startWorker(job.what, [this, job] {
        Report report;
        std::optional<QString> error;
        net::FtpConnection &ftp = m_context.connections.connection(m_id);
        std::optional<net::WriteJournal> journal;
        if (net::ConnectionSet::isConsoleConnection(m_id))
            journal.emplace(ftp);
        try {
            report = job.action(ftp);
        } catch (const support::Error &e) {
            error = e.text();
        }
        if (journal) {
            // Taken before the journal is reset, and after a failed action too, since writes made
            // before the error still need their entries.
            const QList<net::WriteJournal::Write> writes = journal->writes();
            journal.reset();
            KeepSignedIndexCurrent(m_context, m_id, writes, m_lockTiming);
        }
        support::runOnUiThread([this, job, report, error] {
            // Cleared before the callbacks run, so that a report or failed handler can itself call
            // start.
            m_busy = false;
            if (error) {
                m_context.log.LogLine(QStringLiteral("ERROR: ") + job.what + QStringLiteral(": ") + *error);
                m_context.prompter.message(*error, support::Prompter::Kind::Error);
                if (job.failed)
                    job.failed(*error);
            } else if (report) {
                report();
            }
            // A callback may have started a new action; the queue then waits for the closing step
            // of that one.
            if (!m_busy && !m_queue.empty()) {
                const Queued next = std::move(m_queue.front());
                m_queue.pop_front();
                run(next);
            } else if (!m_busy) {
                emit busyChanged(false);
            }
        });
    });
}

void KeepSignedIndexCurrent(AppContext &context, net::ConnectionId id, const QList<net::WriteJournal::Write> &writes,
    const net::LockTiming &timing)
{
    const QList<net::IndexChange> changes = net::indexChangesBelow(context.ServerRoot, writes);
    if (changes.isEmpty())
        return;
    const net::WriteLog log = [&context](const QString &line) { context.log.LogLine(line); };
    net::FtpConnection &ftp = context.connections.connection(id);
    // Remembered so that a connection opened just for the update is closed again, while an open
    // session stays open.
    const bool wasConnected = ftp.isConnected();
    QString problem;
    try {
        OpenAtServerRoot(context, id);
        problem = net::updateSignedIndex(ftp, context.ServerRoot, changes, context.builtin.indexKeyFile,
            support::makePathCaseInsensitive(context.DataDir, QStringLiteral("Admin")), log, timing);
    } catch (const support::Error &e) {
        problem = QStringLiteral("Index.txt was not updated: ") + e.text();
        log(QStringLiteral("ADMIN ERROR: ") + problem);
    }
    if (!wasConnected)
        ftp.disconnect();
    // This may run on the worker thread, so the message is posted to the UI thread.
    if (!problem.isEmpty())
        support::runOnUiThread([&context, problem] { context.prompter.message(problem); });
}

void ServerWorker::disconnect()
{
    if (!m_busy)
        m_context.connections.connection(m_id).disconnect();
}

void ServerWorker::openAtServerRoot()
{
    OpenAtServerRoot(m_context, m_id);
}

} // namespace core
