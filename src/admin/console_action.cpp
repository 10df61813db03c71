#include "admin/console_action.h"

#include "core/app_context.h"
#include "core/server_link.h"
#include "net/ftp_connection.h"
#include "net/server_write.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/threads.h"
#include "support/win_path.h"

#include <QSet>

namespace admin {

namespace {

// The console's connection serves one action at a time, whichever page starts it: the
// programs (contexts) whose console connection is in use. UI thread only.
QSet<const core::AppContext *> &connectionsInUse()
{
    static QSet<const core::AppContext *> inUse;
    return inUse;
}

} // namespace

ConsoleAction::ConsoleAction(core::AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_worker(context, net::ConnectionId::Admin)
{
    connect(&m_worker, &core::ServerWorker::busyChanged, this, &ConsoleAction::busyChanged);
}

ConsoleAction::~ConsoleAction()
{
    waitUntilIdle();
}

void ConsoleAction::waitUntilIdle()
{
    // The worker reports through this object until its very end.
    support::waitUntil([this] { return !m_worker.busy(); }, 10);
}

bool ConsoleAction::start(const QString &name, std::function<Report(net::FtpConnection &)> action)
{
    if (m_worker.busy())
        return false;
    if (connectionsInUse().contains(&m_context)) {
        m_context.prompter.message(QStringLiteral("Please wait until the running server action has finished."));
        return false;
    }
    connectionsInUse().insert(&m_context);
    // Released before the report runs, so a report may start the next action.
    const auto release = [context = &m_context] { connectionsInUse().remove(context); };
    return m_worker.start(
        name,
        [action = std::move(action), release](net::FtpConnection &ftp) -> Report {
            Report report = action(ftp);
            return [release, report] {
                release();
                if (report)
                    report();
            };
        },
        [release](const QString &) { release(); });
}

void ConsoleAction::openServer()
{
    core::OpenAtServerRoot(m_context, net::ConnectionId::Admin);
}

void ConsoleAction::message(const QString &text)
{
    support::runOnUiThread([this, text] { m_context.prompter.message(text); });
}

bool ConsoleAction::ask(const QString &text)
{
    bool yes = false;
    support::runOnUiThread([&] {
        yes = m_context.prompter.askWithButtons(text, support::Prompter::Kind::Confirmation,
                  support::Prompter::YesButton | support::Prompter::NoButton, QString(), {})
            == support::Prompter::Yes;
    });
    return yes;
}

void ConsoleAction::logLine(const QString &line) const
{
    m_context.log.LogLine(line);
}

net::WriteLog ConsoleAction::writeLog() const
{
    return [this](const QString &line) { m_context.log.LogLine(line); };
}

void ConsoleAction::failed(const QString &action, const QString &error)
{
    support::runOnUiThread([this, action, error] {
        m_context.log.LogLine(QStringLiteral("ERROR: ") + action + QStringLiteral(": ") + error);
        m_context.prompter.message(error, support::Prompter::Kind::Error);
    });
}

QString AdminFolder(const core::AppContext &context)
{
    return support::makePathCaseInsensitive(context.DataDir, QStringLiteral("Admin"));
}

QString AdminFile(const core::AppContext &context, const QString &name)
{
    return AdminFolder(context) + QLatin1Char('/') + name;
}

} // namespace admin
