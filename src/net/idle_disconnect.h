#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace net {

class FtpConnection;

// Drops the details panel's connection once it has been idle for a while, so
// an open session is not held on the server while the player reads. The main
// window starts it after each details load and stops it when the selection
// changes.
class IdleDisconnect : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultIntervalMs = 60000;

    // loadRunning tells whether a details load is using the connection now.
    IdleDisconnect(FtpConnection &details, std::function<bool()> loadRunning, int intervalMs = DefaultIntervalMs,
        QObject *parent = nullptr);

    void start() { m_timer.start(); }
    void stop() { m_timer.stop(); }
    bool isActive() const { return m_timer.isActive(); }

private:
    void onTick();

    FtpConnection &m_details;
    std::function<bool()> m_loadRunning;
    QTimer m_timer;
};

} // namespace net
