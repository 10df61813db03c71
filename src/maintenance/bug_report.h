#pragma once

#include "maintenance/bug_report_text.h"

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

namespace support {
class Prompter;
}

namespace maintenance {

// The problem categories of the bug report window, in order. The separators and the empty last
// entry can be chosen and are sent as they are.
const QStringList &BugReportCategories();

inline constexpr int MaxAttachments = 10;

// What the player entered in the bug report window.
struct BugReportForm
{
    QString name;
    int category = -1; // index into BugReportCategories(); -1: none chosen
    QString description;
    QStringList attachments; // local files
};

// The refusal of a typed name that would not be a plain file name on the server (a separator,
// ":", a control character, or dots only); empty when the name may be used.
QString ticketNameRefusal(const QString &name);

// The ticket name: the name, followed by "  Ticket2", "  Ticket3", ... for as long as taken
// tells that the server holds a report of that name. A name that already ends in "  Ticket<n>"
// goes on with n + 1. After MaxTicketTries names that are all taken (a server that answers every
// question with "there"), throws support::Error.
inline constexpr int MaxTicketTries = 100;
QString FreeTicketName(const QString &name, const std::function<bool(const QString &ticket)> &taken);

// "+": a file chosen in a file dialog joins the attachments, at most MaxAttachments of them.
// False when nothing was added.
bool AddAttachment(support::Prompter &prompter, QStringList &attachments);

// The bug report window's part in the sending. UI thread only.
class BugReportView
{
public:
    virtual ~BugReportView() = default;
    // The name box shows the ticket name, suffixes included, and keeps it.
    virtual void setTicketName(const QString &name) = 0;
    virtual void dropDownCategories() = 0;
    virtual void setSending(bool sending) = 0;
    // The report went out: the attachments, the category and the description are cleared and
    // the window closes.
    virtual void sent() = 0;
};

// "Send Support.log now": the report text as <ticket>.log, the player's configuration and
// attachments as <ticket>.zip, and the ticket name in the server's list pythoncat.txt. The main
// connection is made on the UI thread (it may show its fallback); the transfers run on a worker,
// over the report's own connection with the main connection's account. The context and the view
// must outlive a sending.
class BugReport : public QObject
{
    Q_OBJECT
public:
    BugReport(core::AppContext &context, BugReportView &view, QObject *parent = nullptr);

    // What the sending reads from the program's other windows; both optional.
    struct ProgramHooks
    {
        std::function<QString()> versionCaption; // the main window's caption
        std::function<void()> refreshPing; // starts the welcome window's ping timer
    };
    void setProgramHooks(ProgramHooks hooks) { m_hooks = std::move(hooks); }

    void Send(const BugReportForm &form);
    bool sending() const { return m_sending; }

signals:
    // The sending ended, after its last message was shown.
    void finished(bool sent);

private:
    enum class Outcome { Sent, Disabled, Failed };
    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QString ticket;
        QString failure;
    };

    net::FtpConnection &connection(); // the report's own
    BugReportFacts gatherFacts(const BugReportForm &form) const;
    Result sendthread(const QString &name, BugReportFacts facts, const QStringList &attachments);
    void uploadReport(const QString &ticket, const QStringList &report);
    void uploadArchive(const QString &ticket, const QStringList &attachments);
    void addToTicketList(const QString &ticket);
    void finish(const Result &result);

    core::AppContext &m_context;
    BugReportView &m_view;
    ProgramHooks m_hooks;
    std::atomic_bool m_sending {false};
};

} // namespace maintenance
