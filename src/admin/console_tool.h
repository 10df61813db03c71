#pragma once

#include "net/server_write.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace core {
struct AppContext;
}

namespace net {
class FtpConnection;
}

namespace admin {

// The common ground of the console pages' server tools: one server action at a time per tool,
// on a worker with the console's own connection (Admin, the main connection's account, in
// ServerRoot). Tools of different pages take turns on that connection, so an action waits for
// another page's to end instead of sharing the connection. Messages and questions reach the
// operator through the prompter on the UI thread; the console never waits for the server.
// The context must outlive the tool; destroying a busy tool waits for its action to end.
class ConsoleTool : public QObject
{
    Q_OBJECT
public:
    explicit ConsoleTool(core::AppContext &context, QObject *parent = nullptr);
    ~ConsoleTool() override;

    bool busy() const { return m_busy; }

    // Where the writes wait for the operators' lock (tests shorten it).
    void setLockTiming(net::LockTiming timing) { m_lockTiming = std::move(timing); }

signals:
    void busyChanged(bool busy);

protected:
    // Runs on the UI thread once the action is over and the tool is free again.
    using Report = std::function<void()>;
    // Starts action on the worker; false (nothing started) while another action of this tool
    // runs. A support::Error the action lets out is logged and shown to the operator.
    bool run(const QString &name, std::function<Report(net::FtpConnection &)> action);

    // For the worker: the connection opened in ServerRoot; a message, a Yes/No question, a
    // call on the UI thread; the log the server writes report to.
    void openServer();
    void message(const QString &text);
    bool ask(const QString &text);
    void onUi(const std::function<void()> &fn);
    net::WriteLog writeLog() const;

    // DataDir + relative, its folders made when missing.
    QString dataPath(const QString &relative) const;

    core::AppContext &m_context;
    net::LockTiming m_lockTiming;

private:
    std::atomic_bool m_busy {false};
};

// Whether `name` is on the server (a size greater than 0).
bool onServer(net::FtpConnection &ftp, const QString &name);

// The whole-text saves: the operator's text replaces the server file `name` (through localCopy),
// unless the server's file is no longer what the operator loaded (baseline): then ask decides,
// shown the current state, whether to overwrite it (false: nothing is written, returns false).
// The comparison and the upload run under the operators' lock; the question waits outside it.
// The file keeps its encoding; a new one is 8-bit. Throws support::Error.
bool SaveServerText(net::FtpConnection &ftp, const QString &name, const QString &localCopy, QStringList baseline,
    const QStringList &text, const std::function<bool()> &ask, const net::LockTiming &timing, const net::WriteLog &log);

// The question SaveServerText asks through ConsoleTool::ask.
QString ServerTextChangedQuestion(const QString &name);

} // namespace admin
