#pragma once

#include "core/server_worker.h"
#include "net/server_write.h"

#include <QObject>
#include <QString>

#include <functional>

namespace core {
struct AppContext;
}

namespace net {
class FtpConnection;
}

namespace admin {

// The base of the console pages' server logic: one action at a time on a worker thread with
// the console's own connection (ConnectionId::Admin, the main connection's account, opened in
// ServerRoot). The pages built on it share that connection, so an action refuses to start
// while another page's action holds it. What an action returns runs on the UI thread once the
// object is free again. The context must outlive the object. A derived class calls
// waitUntilIdle() in its destructor, so that a running action never reaches members already
// gone. What an action writes on the server reaches the signed index by itself once it ends
// (core::ServerWorker); a file players download is removed with net::removeFile for that.
class ConsoleAction : public QObject
{
    Q_OBJECT
public:
    explicit ConsoleAction(core::AppContext &context, QObject *parent = nullptr);
    ~ConsoleAction() override;

    bool busy() const { return m_worker.busy(); }

    // Where the writes and the index update after them wait for the operators' lock (tests
    // shorten it).
    void setLockTiming(net::LockTiming timing)
    {
        m_worker.setLockTiming(timing);
        m_lockTiming = std::move(timing);
    }

signals:
    void busyChanged(bool busy);

protected:
    // Returns once no action runs (window messages are processed meanwhile).
    void waitUntilIdle();

    using Report = std::function<void()>;
    // False (with a message when another page holds the connection) when it cannot start now.
    bool start(const QString &name, std::function<Report(net::FtpConnection &)> action);
    // Worker side: the connection ready in ServerRoot (throws support::Error).
    void openServer();
    // Worker side: a message box, shown before the worker goes on.
    void message(const QString &text);
    // Worker side: a question with "Yes" and "No"; true for "Yes".
    bool ask(const QString &text);
    // A line for the runtime log (any thread); writeLog() hands it to the server write helpers.
    void logLine(const QString &line) const;
    std::function<void(const QString &line)> writeLog() const;
    // A failed step: the log gets it, the operator sees the client's error.
    void failed(const QString &action, const QString &error);

    core::AppContext &m_context;
    net::LockTiming m_lockTiming;

private:
    core::ServerWorker m_worker;
};

// DataDir/Admin (made when missing) and a file in it.
QString AdminFolder(const core::AppContext &context);
QString AdminFile(const core::AppContext &context, const QString &name);

} // namespace admin
