#pragma once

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

// Runs a console page's server actions on a worker with the console's connection (Admin, in
// ServerRoot), so the console never waits for the server. The connection serves one action at a
// time across every page that uses this class; an action asked for while another runs is
// refused with a message. What the action returns runs on the UI thread once the connection is
// free again, so the listener may start the next action at once. The context must outlive the
// object; destroying it while an action runs waits for the action's end.
class ConsoleWorker : public QObject
{
    Q_OBJECT
public:
    using Report = std::function<void()>;
    // Runs on the worker with the connection opened in ServerRoot; support::Error it throws is
    // logged and shown. The connection is closed after it.
    using Action = std::function<Report(net::FtpConnection &ftp)>;

    explicit ConsoleWorker(core::AppContext &context, QObject *parent = nullptr);
    ~ConsoleWorker() override;

    bool busy() const { return m_busy; }
    // False (with "Please wait until the running server action has finished.") when the
    // connection is in use.
    bool start(const QString &name, Action action);

    // From the worker: a message box on the UI thread, waited for.
    void message(const QString &text) const;
    // From the worker: a question on the UI thread; true for "Yes".
    bool ask(const QString &text) const;
    void log(const QString &line) const;

signals:
    void busyChanged(bool busy);

private:
    core::AppContext &m_context;
    bool m_busy = false;
};

} // namespace admin
