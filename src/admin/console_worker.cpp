/*
 * Runs the server actions of console pages so that only one is under way across all ConsoleWorker
 * objects, and refuses further ones. start claims a flag shared by the whole process, then the
 * worker opens the connection in the server root, runs the action and disconnects. The flag is
 * released on the worker, while m_busy is cleared afterwards on the UI thread, just before the
 * report runs.
 */
#include "admin/console_worker.h"

#include "core/app_context.h"
#include "core/server_link.h"
#include "net/ftp_connection.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/threads.h"

#include <atomic>

namespace admin {

namespace {

// The console's connection serves one action of one page at a time.
std::atomic_bool connectionInUse {false};

} // namespace

ConsoleWorker::ConsoleWorker(core::AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{ }

ConsoleWorker::~ConsoleWorker()
{
    support::waitUntil([this] { return !m_busy; }, 10);
}

bool ConsoleWorker::start(const QString &name, Action action)
{
    bool expected = false;
    // The exchange tests and claims the flag in one step. m_busy is looked at first because it
    // stays set a little longer than the flag, until the UI thread has finished with the previous
    // action.
    if (m_busy || !connectionInUse.compare_exchange_strong(expected, true)) {
        m_context.prompter.message(QStringLiteral("Please wait until the running server action has finished."));
        return false;
    }
    m_busy = true;
    emit busyChanged(true);
    core::CopyAccountForWorker(m_context, net::ConnectionId::Admin);
    support::startWorker(name, [this, name, action = std::move(action)] {
        net::FtpConnection &ftp = m_context.connections.connection(net::ConnectionId::Admin);
        Report report;
        try {
            core::OpenAtServerRoot(m_context, net::ConnectionId::Admin);
            report = action(ftp);
        } catch (const support::Error &e) {
            log(QStringLiteral("ERROR: ") + name + QStringLiteral(": ") + e.text());
            message(e.text());
        }
        // Reached after success and after a support::Error alike. The connection is closed before
        // the flag is released, so the next action cannot start on a connection that is still
        // being shut down.
        ftp.disconnect();
        connectionInUse = false;
        support::runOnUiThread([this, report] {
            // Cleared ahead of the signal and the report, since start would otherwise refuse an
            // action begun from there.
            m_busy = false;
            emit busyChanged(false);
            if (report)
                report();
        });
    });
    return true;
}

void ConsoleWorker::message(const QString &text) const
{
    support::runOnUiThread([this, text] { m_context.prompter.message(text); });
}

bool ConsoleWorker::ask(const QString &text) const
{
    // Filled by reference from the UI thread, so the call below has to last until the operator has
    // answered.
    bool yes = false;
    support::runOnUiThread([&] {
        yes = m_context.prompter.askWithButtons(text, support::Prompter::Kind::Confirmation,
                  support::Prompter::YesButton | support::Prompter::NoButton, QString(), {})
            == support::Prompter::Yes;
    });
    return yes;
}

void ConsoleWorker::log(const QString &line) const
{
    m_context.log.LogLine(line);
}

} // namespace admin
