#include "net/idle_disconnect.h"

#include "net/ftp_connection.h"

namespace net {

IdleDisconnect::IdleDisconnect(
    FtpConnection &details, std::function<bool()> loadRunning, int intervalMs, QObject *parent)
    : QObject(parent)
    , m_details(details)
    , m_loadRunning(std::move(loadRunning))
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &IdleDisconnect::onTick);
}

void IdleDisconnect::onTick()
{
    // A running load owns the connection; the next tick looks again.
    if (m_loadRunning() || !m_details.isConnected())
        return;
    m_details.disconnect();
    m_timer.stop();
}

} // namespace net
