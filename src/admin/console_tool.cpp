/*
 * Runs a console tool's server action on a worker thread and brings its outcome back to the UI
 * thread. run marks the tool busy, the worker takes its turn on the Admin connection and calls the
 * action, and the report the action returned is called after the busy flag is cleared. While it
 * works, the action reaches the operator through message and ask, which both go through onUi.
 * SaveServerText needs no tool object: it compares under the server lock, asks with the lock
 * released, and tries again with the text the operator has just agreed to overwrite.
 */
#include "admin/console_tool.h"

#include "core/app_context.h"
#include "core/server_link.h"
#include "net/ftp_connection.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/threads.h"
#include "support/win_path.h"

#include <QFileInfo>

namespace admin {

using support::Error;

ConsoleTool::ConsoleTool(core::AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{ }

ConsoleTool::~ConsoleTool()
{
    // The worker reports through this object until its very end.
    support::waitUntil([this] { return !m_busy; }, 10);
}

bool ConsoleTool::run(const QString &name, std::function<Report(net::FtpConnection &)> action)
{
    // The test and the set below are two separate steps, so run relies on being called from one
    // thread, the UI thread.
    if (m_busy)
        return false;
    m_busy = true;
    emit busyChanged(true);
    core::CopyAccountForWorker(m_context, net::ConnectionId::Admin);
    support::startWorker(name, [this, name, action = std::move(action)] {
        Report report;
        {
            // The turn lives only in this inner block. It has ended before the report is handed to
            // the UI thread, so a follow-up action does not find the connection still held by this
            // one.
            const auto turn = m_context.connections.takeTurn(net::ConnectionId::Admin);
            try {
                report = action(m_context.connections.connection(net::ConnectionId::Admin));
            } catch (const Error &e) {
                m_context.log.LogLine(QStringLiteral("ERROR: ") + name + QStringLiteral(": ") + e.text());
                message(e.text());
            }
        }
        support::runOnUiThread([this, report] {
            // Cleared before the signal and the report, so that either of them may call run again
            // and be accepted.
            m_busy = false;
            emit busyChanged(false);
            // Empty when the action threw or had nothing to report.
            if (report)
                report();
        });
    });
    return true;
}

void ConsoleTool::openServer()
{
    core::OpenAtServerRoot(m_context, net::ConnectionId::Admin);
}

void ConsoleTool::message(const QString &text)
{
    onUi([this, text] { m_context.prompter.message(text); });
}

bool ConsoleTool::ask(const QString &text)
{
    // Starts as No, so anything but a pressed Yes counts as a refusal. The lambda writes to this
    // local by reference, which requires onUi to return only after the box is closed.
    int answer = support::Prompter::No;
    onUi([this, text, &answer] {
        answer = m_context.prompter.askWithButtons(text, support::Prompter::Kind::Confirmation,
            support::Prompter::YesButton | support::Prompter::NoButton, QString(), {});
    });
    return answer == support::Prompter::Yes;
}

void ConsoleTool::onUi(const std::function<void()> &fn)
{
    support::runOnUiThread(fn);
}

net::WriteLog ConsoleTool::writeLog() const
{
    return [this](const QString &line) { m_context.log.LogLine(line); };
}

QString ConsoleTool::dataPath(const QString &relative) const
{
    // A bare file name has the path ".", so no folder is made for it; "Admin/a.txt" has the path
    // "Admin", which is created under DataDir when missing.
    const QString folder = QFileInfo(relative).path();
    if (folder != QLatin1String("."))
        support::makePathCaseInsensitive(m_context.DataDir, folder);
    return support::resolveCaseInsensitive(m_context.DataDir, relative);
}

bool onServer(net::FtpConnection &ftp, const QString &name)
{
    return ftp.size(name) > 0;
}

QString ServerTextChangedQuestion(const QString &name)
{
    return name
        + QStringLiteral(" was changed on the server since you loaded it (another operator saved it?).\r\n"
                         "Replace the server's version with yours?");
}

bool SaveServerText(net::FtpConnection &ftp, const QString &name, const QString &localCopy, QStringList baseline,
    const QStringList &text, const std::function<bool()> &ask, const net::LockTiming &timing, const net::WriteLog &log)
{
    // A file that keeps changing under the operator's eyes is given up after a few questions.
    for (int question = 0; question < 3; ++question) {
        // Tells the conflict thrown below from a real server failure: a conflict leads to the
        // question, a failure is passed on to the caller.
        bool changed = false;
        QStringList current;
        try {
            net::ServerLock lock(ftp, log, timing);
            net::updateServerFile(
                ftp, name, localCopy,
                [&](QStringList &lines) {
                    // A server file that already holds the operator's text raises no question,
                    // even when it differs from the baseline.
                    if (lines == text)
                        return;
                    if (lines != baseline) {
                        changed = true;
                        current = lines;
                        // Throwing is the way out of the update before anything is uploaded; it
                        // also releases the lock, so other operators are not held up by the
                        // question.
                        throw Error(name + QStringLiteral(" was changed on the server"));
                    }
                    lines = text;
                },
                log);
            return true;
        } catch (const Error &) {
            if (!changed)
                throw;
        }
        if (!ask())
            return false;
        // The answer covers only the state just seen. With baseline A and server text B, a yes
        // makes B the baseline: if the server still has B it is overwritten, if it has C by then
        // the operator is asked again.
        baseline = current;
    }
    throw Error(name + QStringLiteral(" keeps changing on the server; nothing was saved"));
}

} // namespace admin
