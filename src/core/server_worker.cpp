#include "core/server_worker.h"

#include "core/app_context.h"
#include "core/server_link.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/threads.h"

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
    support::waitUntil([this] { return !m_busy; }, 10);
}

bool ServerWorker::start(const QString &what, Action action, std::function<void(const QString &error)> failed)
{
    if (m_busy)
        return false;
    m_busy = true;
    emit busyChanged(true);
    CopyAccountForWorker(m_context, m_id);
    support::startWorker(what, [this, what, action = std::move(action), failed = std::move(failed)] {
        Report report;
        std::optional<QString> error;
        try {
            report = action(m_context.connections.connection(m_id));
        } catch (const support::Error &e) {
            error = e.text();
        }
        support::runOnUiThread([this, what, report, error, failed] {
            m_busy = false;
            emit busyChanged(false);
            if (error) {
                m_context.log.LogLine(QStringLiteral("ERROR: ") + what + QStringLiteral(": ") + *error);
                m_context.prompter.message(*error, support::Prompter::Kind::Error);
                if (failed)
                    failed(*error);
            } else if (report) {
                report();
            }
        });
    });
    return true;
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
