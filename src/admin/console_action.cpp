#include "admin/console_action.h"

#include "core/app_context.h"
#include "core/server_link.h"
#include "net/ftp_connection.h"
#include "net/server_write.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/safe_path.h"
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
{ }

ConsoleAction::~ConsoleAction()
{
    waitUntilIdle();
}

void ConsoleAction::waitUntilIdle()
{
    // The worker reports through this object until its very end.
    support::waitUntil([this] { return !m_busy; }, 10);
}

bool ConsoleAction::start(const QString &name, std::function<Report(net::FtpConnection &)> action)
{
    if (m_busy)
        return false;
    if (connectionsInUse().contains(&m_context)) {
        m_context.prompter.message(QStringLiteral("Please wait until the running server action has finished."));
        return false;
    }
    connectionsInUse().insert(&m_context);
    m_busy = true;
    emit busyChanged(true);
    core::CopyAccountForWorker(m_context, net::ConnectionId::Admin);
    support::startWorker(name, [this, name, action = std::move(action)] {
        net::FtpConnection &ftp = m_context.connections.connection(net::ConnectionId::Admin);
        Report report;
        try {
            report = action(ftp);
        } catch (const support::Error &e) {
            failed(name, e.text());
        }
        support::runOnUiThread([this, report] {
            connectionsInUse().remove(&m_context);
            m_busy = false;
            emit busyChanged(false);
            if (report)
                report();
        });
    });
    return true;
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

bool isPlainFileName(const QString &name)
{
    static const QString refused = QStringLiteral("<>:\"/\\|?*");
    if (name.isEmpty() || name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 32 || refused.contains(c))
            return false;
    const auto parts = support::safeParts(name);
    return parts && parts->size() == 1 && parts->first() == name;
}

} // namespace admin
