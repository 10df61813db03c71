/*
 * Fetches the support tickets' list and files from the server and turns them into what the console
 * shows. The free functions hold the rules for the list and the reports and need no connection.
 * Each UserSupport action builds its local paths, gives start() a job that does the transfers, and
 * returns a Report that emits the result signal. ReportCounter works apart from that, with its own
 * worker and connection, but reads the list through the same helper and into the same local file.
 */
#include "admin/user_support.h"

#include "core/app_context.h"
#include "core/server_link.h"
#include "net/ftp_connection.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/safe_path.h"
#include "support/text_file.h"
#include "support/threads.h"
#include "support/win_path.h"

#include <QFileInfo>

namespace admin {

namespace {

// The markers are compared with whole lines, so a report line with an extra space or further text
// does not count as one.
const QString CategoryMarker = QStringLiteral("Problem CAT:");
const QString TextMarker = QStringLiteral("Upload Text FROM THE USER:");
const QString EndMarker = QStringLiteral("THEORETICAL INSTALLED MODS (INF_ACTIVE):");
constexpr int ExcerptLines = 12;

// The list from the server into UserUploads; nullopt when the server has none.
std::optional<QStringList> fetchTicketList(net::FtpConnection &ftp, const QString &local)
{
    // An empty list file is treated like a missing one, and nothing is downloaded for either.
    const qint64 size = ftp.size(TicketListName);
    if (size <= 0)
        return std::nullopt;
    ftp.get(TicketListName, local, net::Download::text(size));
    return support::TextFile::read(local).lines;
}

} // namespace

std::optional<QString> ReportCounterText(qsizetype lineCount)
{
    if (lineCount < TicketListHeadLines)
        return std::nullopt;
    // The limit is on all lines, the five head lines included: 15 lines give "10", while 16 lines,
    // which hold eleven tickets, already give ">15".
    if (lineCount > 15)
        return QStringLiteral(">15");
    return QString::number(lineCount - TicketListHeadLines);
}

QStringList ReportExcerpt(const QStringList &reportLines)
{
    QStringList excerpt;
    for (qsizetype i = 0; i < reportLines.size(); ++i) {
        const QString &line = reportLines.at(i);
        // A category marker on the very last line has nothing after it and is passed over.
        if (line == CategoryMarker && i + 1 < reportLines.size()) {
            excerpt.append(QStringLiteral("Category: ") + reportLines.at(i + 1));
        } else if (line == TextMarker) {
            excerpt.append(QStringLiteral("TEXT from User: "));
            // With the marker at index 20, j runs from 21 to 32, which is twelve lines. The outer
            // loop does not skip them, so a marker inside the user's text is handled again when
            // its turn comes.
            for (qsizetype j = i + 1; j < reportLines.size() && j <= i + ExcerptLines; ++j) {
                if (reportLines.at(j) == EndMarker)
                    break;
                excerpt.append(reportLines.at(j));
            }
        }
    }
    return excerpt;
}

// Rows count from zero over the whole list, so row 5 is the first ticket. Surrounding spaces are
// trimmed, as RemoveTicket() does when it compares.
QString TicketAt(const QStringList &listLines, int row)
{
    if (row < TicketListHeadLines || row >= listLines.size())
        return {};
    const QString ticket = listLines.at(row).trimmed();
    return support::isPlainFileName(ticket) ? ticket : QString();
}

net::ServerFileChange RemoveTicket(const QString &ticket)
{
    return [ticket](QStringList &lines) {
        // Going backwards keeps the indexes still to visit valid after a removal. Every line with
        // this name goes, duplicates too, and stopping at index 5 leaves the head alone even if it
        // contains the same text.
        for (qsizetype i = lines.size() - 1; i >= TicketListHeadLines; --i) {
            if (lines.at(i).trimmed() == ticket)
                lines.removeAt(i);
        }
    };
}

QString UserUploadsFolder(const core::AppContext &context)
{
    return support::makePathCaseInsensitive(context.DataDir, QStringLiteral("Admin/UserUploads"));
}

UserSupport::UserSupport(core::AppContext &context, QObject *parent)
    : ConsoleAction(context, parent)
{ }

UserSupport::~UserSupport()
{
    // The jobs capture this object and use its members, so the wait has to come before any part of
    // it is destroyed.
    waitUntilIdle();
}

// Joins the name as given, without a check; the actions here test it with isPlainFileName() first.
QString UserSupport::localFile(const QString &ticket, const QString &suffix) const
{
    return UserUploadsFolder(m_context) + QLatin1Char('/') + ticket + suffix;
}

void UserSupport::LoadList()
{
    const QString local = UserUploadsFolder(m_context) + QLatin1Char('/') + TicketListName;
    start(QStringLiteral("LoadTicketList"), [this, local](net::FtpConnection &ftp) {
        openServer();
        const std::optional<QStringList> lines = fetchTicketList(ftp, local);
        message(QStringLiteral("OK"));
        // Without a list on the server, the signal carries false and an empty list.
        return Report([this, lines] { emit listLoaded(lines.has_value(), lines.value_or(QStringList())); });
    });
}

void UserSupport::ChooseTicket(const QString &ticket)
{
    if (!support::isPlainFileName(ticket))
        return;
    const QString log = localFile(ticket, QStringLiteral(".log"));
    const QString screenshot = localFile(ticket, QStringLiteral(".bmp"));
    start(QStringLiteral("ChooseTicket"), [this, ticket, log, screenshot](net::FtpConnection &ftp) {
        openServer();
        // Old copies go first, because the existence of the screenshot file decides below whether
        // one is shown. A leftover from an earlier visit would otherwise appear as the current
        // one.
        QFile::remove(log);
        QFile::remove(screenshot);
        // The report is required: an error here leaves the job before ticketShown. A missing
        // screenshot is only logged, and the signal then carries an empty path.
        ftp.get(ticket + QStringLiteral(".log"), log, net::Download::text());
        try {
            ftp.get(ticket + QStringLiteral(".bmp"), screenshot, net::Download::file(-1));
        } catch (const support::Error &e) {
            logLine(QStringLiteral("ERROR: No screenshot for ") + ticket + QStringLiteral(": ") + e.text());
        }
        const QStringList excerpt = ReportExcerpt(support::TextFile::read(log).lines);
        const QString shown = QFileInfo(screenshot).isFile() ? screenshot : QString();
        return Report([this, ticket, excerpt, shown] { emit ticketShown(ticket, excerpt, shown); });
    });
}

void UserSupport::OpenZip(const QString &ticket)
{
    if (!support::isPlainFileName(ticket))
        return;
    const QString zip = localFile(ticket, QStringLiteral(".zip"));
    const bool started = start(QStringLiteral("OpenTicketZip"), [this, ticket, zip](net::FtpConnection &ftp) {
        openServer();
        ftp.get(ticket + QStringLiteral(".zip"), zip, net::Download::file(ftp.size(ticket + QStringLiteral(".zip"))));
        return Report([this, zip] { emit zipOpened(m_context.platform.shell->open(zip)); });
    });
    // When the job could not be started no Report will come, so the failure is signalled here. A
    // name rejected above gives no signal at all.
    if (!started)
        emit zipOpened(false);
}

void UserSupport::DeleteTicket(const QString &ticket)
{
    if (!support::isPlainFileName(ticket))
        return;
    const QString local = UserUploadsFolder(m_context) + QLatin1Char('/') + TicketListName;
    start(QStringLiteral("DeleteTicket"), [this, ticket, local](net::FtpConnection &ftp) {
        openServer();
        const net::PlayersFiles tickets(ftp); // the players' own: the signed index lists none of them
        for (const QString &suffix : {QStringLiteral(".log"), QStringLiteral(".bmp"), QStringLiteral(".zip")}) {
            // Each file has its own try, so one that cannot be removed does not keep the others on
            // the server.
            try {
                ftp.remove(ticket + suffix);
            } catch (const support::Error &) {
                // A ticket without screenshot or archive.
            }
        }
        // No list on the server: nothing to remove the ticket from, and none to create.
        if (ftp.size(TicketListName) <= 0)
            return Report([this] { emit listLoaded(false, {}); });
        const QStringList lines = net::updateServerFile(
            ftp, TicketListName, local, RemoveTicket(ticket), [this](const QString &line) { logLine(line); });
        return Report([this, lines] { emit listLoaded(true, lines); });
    });
}

ReportCounter::ReportCounter(core::AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{ }

ReportCounter::~ReportCounter()
{
    // m_running is cleared by the closure sent to the UI thread, not by the worker itself, so this
    // waits beyond the worker's end for that closure too.
    support::waitUntil([this] { return !m_running; }, 10);
}

// m_running is set here and cleared on the UI thread, so a plain bool is enough as long as Tick()
// is called on that thread. A skipped tick, or one whose path cannot be built, emits neither
// counterShown nor tickEnded.
void ReportCounter::Tick()
{
    if (m_running)
        return;
    QString local;
    try {
        local = UserUploadsFolder(m_context) + QLatin1Char('/') + TicketListName;
    } catch (const support::Error &) {
        m_context.log.LogLine(QStringLiteral("ERROR: (AutoBugCounter) AE"));
        return;
    }
    emit counterShown();
    m_running = true;
    core::CopyAccountForWorker(m_context, net::ConnectionId::SupportCounter);
    support::startWorker(QStringLiteral("AutoBugCounter"), [this, local] {
        core::AppContext &c = m_context;
        net::FtpConnection &ftp = c.connections.connection(net::ConnectionId::SupportCounter);
        // Empty means the list could not be read, and counted is not emitted. A result with an
        // empty label means the list was read but is too short: three lines leave the label
        // unchanged and still report the support function as on.
        std::optional<std::pair<std::optional<QString>, QStringList>> result; // label, lines
        bool on = false;
        bool showLog = false;
        // Only logs and asks for the log to be shown; it does not end the worker, so the callers
        // clear ready themselves.
        const auto stop = [&](const QString &line) {
            c.log.LogLine(line);
            showLog = true;
        };
        bool ready = true;
        // The directory is changed only after a fresh connect; a connection that is still open is
        // used as it stands.
        if (!ftp.isConnected()) {
            try {
                ftp.connect();
            } catch (const support::Error &e) {
                stop(QStringLiteral("Connection Error AutoBug Counter: ") + e.text() + QStringLiteral("    (Port: ")
                    + QString::number(ftp.settings().port) + QLatin1Char(')'));
                ready = false;
            }
            if (ready) {
                try {
                    ftp.changeDirectory(c.ServerRoot);
                } catch (const support::Error &) {
                    stop(QStringLiteral("ERROR: (AutoBugCounter) Read Server Directory...ERROR!"));
                    ready = false;
                }
            }
        }
        if (ready) {
            try {
                if (const std::optional<QStringList> lines = fetchTicketList(ftp, local)) {
                    on = true;
                    result.emplace(ReportCounterText(lines->size()), *lines);
                } else {
                    result.emplace(QStringLiteral("DIS"), QStringList());
                }
            } catch (const support::Error &) {
                c.log.LogLine(QStringLiteral("ERROR: (AutoBugCounter) AE"));
                // A failed read brings up the log only in admin mode, unlike the connection errors
                // above, which always do.
                showLog = c.flags.AdminMode;
            }
        }
        // Reached after success and after the errors caught above, so the connection is not kept
        // between ticks. A failure to disconnect does not affect the result already taken.
        try {
            ftp.disconnect();
        } catch (const support::Error &) { }
        support::runOnUiThread([this, result, on, showLog] {
            // Cleared before the signals, so a slot connected to them may call Tick() again at
            // once. tickEnded follows even when nothing was counted.
            m_running = false;
            if (showLog)
                m_context.log.requestShow();
            if (result)
                emit counted(result->first, on, result->second);
            emit tickEnded();
        });
    });
}

} // namespace admin
